#!/usr/bin/env bash
# Builds the Windows programs and runs the Windows benchmarks under Wine, in the build's own
# headless prefix; arguments go to the benchmark program (--benchmark_filter=REGEX,
# --benchmark_min_time=SECONDS). Wine is an emulation: its figures are for comparison with the
# Linux ones (build/bin/*_bench), not a measure of a real Windows machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

build=$PWD/build-windows
logs=$build/wine-logs/bench
rm -rf "$logs"
mkdir -p "$logs"
source scripts/wine-prefix.sh

status=0
wine "$build/bin/windows_bench.exe" "$@" >"$logs/windows_bench.out" 2>&1 </dev/null || status=$?
tr -d '\r' <"$logs/windows_bench.out"
exit "$status"
