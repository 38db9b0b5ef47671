#!/usr/bin/env bash
# Builds the Debian package (build-deb/morvane_*.deb) and checks what it holds: the programs, the
# desktop entry, the icons, the help file, the manual pages and the completion, the dependencies,
# lintian's verdict, and that the packaged morvane-cli runs from an unpacked copy. Install it with: sudo apt install ./build-deb/morvane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The package holds the programs only: installing must not build the tests and benchmarks first.
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-deb -j"$(nproc)" --target Morvane morvane-cli app-icons docs
(cd build-deb && cpack -G DEB >/dev/null)
deb=$(ls build-deb/morvane_*.deb)

contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/Morvane ./usr/bin/morvane-cli ./usr/share/applications/morvane.desktop \
            ./usr/share/icons/hicolor/256x256/apps/morvane.png ./usr/share/icons/hicolor/scalable/apps/morvane.svg \
            ./usr/share/doc/morvane/说明.txt ./usr/share/doc/morvane/copyright ./usr/share/doc/morvane/changelog.gz \
            ./usr/share/man/man1/Morvane.1.gz ./usr/share/man/man1/morvane-cli.1.gz \
            ./usr/share/bash-completion/completions/morvane-cli; do
    grep -qF "$path" <<<"$contents" || { echo "missing from the package: $path"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for need in libsqlcipher libqt6widgets6 libgraphicsmagick fonts-noto-cjk qt6-qpa-plugins; do
    grep -q "$need" <<<"$depends" || { echo "the package does not depend on $need: $depends"; exit 1; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
XDG_DATA_HOME=$root/data "$root/usr/bin/morvane-cli" init >/dev/null
XDG_DATA_HOME=$root/data "$root/usr/bin/morvane-cli" categories | grep -q '全部图片'
# Errors fail the build; the warnings left are overridden with their reasons in the package.
lintian --fail-on error "$deb"
echo "$deb: contents, dependencies, lintian and the unpacked morvane-cli check out"
