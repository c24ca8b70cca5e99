#!/usr/bin/env bash
# Installs what is missing, builds, runs every test headless, then builds the Windows programs
# and runs their suites under Wine (scripts/test-windows.sh; JANTREL_WINDOWS_TESTS=0 skips
# them), then runs each fuzz target briefly (JANTREL_FUZZ_SECONDS, 10 by default; 0 skips them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 300 "$@"
if [ "${JANTREL_WINDOWS_TESTS:-1}" != 0 ]; then
  bash scripts/test-windows.sh
fi
seconds=${JANTREL_FUZZ_SECONDS:-10}
if [ "$seconds" != 0 ]; then
  bash scripts/fuzz.sh "$seconds"
fi
