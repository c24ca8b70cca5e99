#!/usr/bin/env bash
# Builds the Windows programs and runs the Windows benchmarks under Wine, in the build's own
# headless prefix: windows_bench.exe (the agent's building blocks), then window_bench.exe (the
# agent window and the message box beside bare Win32 dialogs, painted by Wine's null graphics
# driver into the windows' own surfaces). Arguments go to both programs
# (--benchmark_filter=REGEX, --benchmark_min_time=SECONDS, --benchmark_repetitions=N,
# --benchmark_enable_random_interleaving=true). Wine is an emulation: its figures are for
# comparison with the Linux ones (build/bin/*_bench), not a measure of a real Windows machine.
# Each program is stopped after JANTREL_BENCH_TIMEOUT seconds (900 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

build=$PWD/build-windows
logs=$build/wine-logs/bench
rm -rf "$logs"
mkdir -p "$logs"
source scripts/wine-prefix.sh

# A run that does not end within the limit is stopped and fails; the first failure is the
# script's status.
bench_timeout=${JANTREL_BENCH_TIMEOUT:-900}
status=0
for program in windows_bench window_bench; do
  result=0
  timeout "$bench_timeout" wine "$build/bin/$program.exe" "$@" >"$logs/$program.out" 2>&1 \
    </dev/null || result=$?
  tr -d '\r' <"$logs/$program.out"
  if [ "$result" = 124 ]; then
    echo "$program did not end within $bench_timeout s (JANTREL_BENCH_TIMEOUT)" >&2
  fi
  if [ "$status" = 0 ]; then status=$result; fi
done
exit "$status"
