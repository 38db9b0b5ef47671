#!/usr/bin/env bash
# Installs every Debian package the project needs; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libsqlcipher-dev sqlcipher
  libjpeg62-turbo-dev
  libgraphicsmagick++1-dev
  libopenjp2-7-dev
  libexif-dev libwebp-dev libheif-dev
  nettle-dev
  libfftw3-dev
  libpng-dev libtiff-dev libgif-dev
  libicu-dev
  libxcb1-dev libxcb-keysyms1-dev libxcb-xinput-dev
  fonts-noto-cjk libfontconfig-dev qt6-translations-l10n
  libbenchmark-dev
  xvfb xdotool xclip x11-utils python3 desktop-file-utils xdg-utils man-db dpkg-dev file lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
