#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the library beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target Morvane library
exec build/Morvane
