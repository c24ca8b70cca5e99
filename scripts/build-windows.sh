#!/usr/bin/env bash
# Installs what is missing, then configures and builds the Windows programs into ./build-windows
# with mingw-w64 (cmake/mingw-w64-x86_64.cmake): the portable libraries, the test programs that
# need no Win32 back end and the language libraries, all in build-windows/bin. The toolchain file
# counts only when build-windows is first configured, hence --no-warn-unused-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DJANTREL_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake --no-warn-unused-cli
cmake --build build-windows
