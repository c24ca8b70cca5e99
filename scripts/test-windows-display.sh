#!/usr/bin/env bash
# Runs the suites of the windows under Wine on a real X server (scripts/wine-display.sh: Xvfb,
# Wine's X11 driver and virtual desktop of 1024 x 768 pixels at 96 dpi, a prefix of its own),
# where the windows are drawn, placed and framed by the window system as a person sees them, and
# the click test of the agent window (tests/windows/click_window.sh).
# Needs the Windows build (scripts/test-windows.sh builds it and runs this script after the
# headless suites). Writes "PASSED FAILED" into build-windows/wine-logs/display/summary.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-windows
logs=$build/wine-logs/display
suite_timeout=300
mkdir -p "$logs"
rm -f "$logs/summary"
# Starts this script again under xvfb-run (by its name as given: before any change of folder).
source "$root/scripts/wine-display.sh"
source "$root/scripts/wine-suites.sh"
cd "$root"
for variable in "${!GTEST_@}" "${!TESTBRIDGE_@}"; do unset "$variable"; done
unset JANTREL_TEST_REGISTRY_KEY

passed=0
failed=0
run_suite "$build/bin/window_tests.exe" window_tests-display C.UTF-8
run_suite "$build/bin/toolkit_tests.exe" toolkit_tests-display C.UTF-8
# Left out here: the case that makes and unloads 1000 forms of 70 controls each. Each form is a
# window of the X server on a display, which takes about three minutes; what it checks (control
# identifiers are counted per form) does not depend on the window system, and the headless runs
# keep it.
run_suite "$build/bin/ui_tests.exe" ui_tests-display C.UTF-8 \
  --gtest_filter='-PostButtonClick.TheClickArrivesAfterSeventyThousandControlsOfFormsThatAreGone'

# The agent window of an interactive jantrel-host.exe session, clicked with X input events.
if timeout 300 bash tests/windows/click_window.sh "$build" >"$logs/click-window.out" 2>&1; then
  tail -n1 "$logs/click-window.out"
  passed=$((passed + 1))
else
  cat "$logs/click-window.out"
  echo "click_window (Wine): FAILED"
  failed=$((failed + 1))
fi

echo "$passed $failed" >"$logs/summary"
echo "windows on a display: $passed passed, $failed failed"
[ "$failed" = 0 ]
