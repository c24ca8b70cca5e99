#!/usr/bin/env bash
# Builds the Windows programs and runs the Windows benchmarks under Wine, in the build's own
# headless prefix; arguments go to the benchmark program (--benchmark_filter=REGEX,
# --benchmark_min_time=SECONDS). Wine is an emulation: its figures are for comparison with the
# Linux ones (build/bin/*_bench), not a measure of a real Windows machine. The run is stopped
# after JANTREL_BENCH_TIMEOUT seconds (900 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

build=$PWD/build-windows
logs=$build/wine-logs/bench
rm -rf "$logs"
mkdir -p "$logs"
source scripts/wine-prefix.sh

# A run that does not end within the limit is stopped and fails.
bench_timeout=${JANTREL_BENCH_TIMEOUT:-900}
status=0
timeout "$bench_timeout" wine "$build/bin/windows_bench.exe" "$@" >"$logs/windows_bench.out" 2>&1 \
  </dev/null || status=$?
tr -d '\r' <"$logs/windows_bench.out"
if [ "$status" = 124 ]; then
  echo "windows_bench did not end within $bench_timeout s (JANTREL_BENCH_TIMEOUT)" >&2
fi
exit "$status"
