#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh), runs the build machine's checks of
# build-windows (ctest: system DLLs only, the language libraries the same as Linux's), then runs
# each test program of build-windows/bin under Wine, headless, in a prefix of the build's own
# (build-windows/wineprefix, never ~/.wine). The suites that depend on the locale run a second
# time in German (Wine takes the user's locale from LC_ALL). Last, the suites of the windows run
# again on a real X server (scripts/test-windows-display.sh, its own prefix).
# Every wine command writes into files, never into a pipe (scripts/wine-prefix.sh says why).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

build=$PWD/build-windows
logs=$build/wine-logs
suite_timeout=300
# The suites whose results must not follow the user's locale: case folding, number texts, the
# conversions, the locale itself, the language of the string tables, the helpers' texts and the
# texts and fonts of the windows, the texts that the COM bridge writes back: every suite.
locale_sensitive=(portable_tests automation_tests platform_tests settings_tests strings_tests
  util_tests toolkit_tests ui_tests window_tests com_tests)
german=de_DE.UTF-8

# Wine hands the environment on to the programs: a GTEST_FILTER left in the caller's shell would
# narrow every suite, and a JANTREL_TEST_REGISTRY_KEY would move the suites' hives (or, naming no
# key, take them away). The suites run whole, on the system's hives.
for variable in "${!GTEST_@}" "${!TESTBRIDGE_@}"; do unset "$variable"; done
unset JANTREL_TEST_REGISTRY_KEY

rm -rf "$logs"
mkdir -p "$logs"
# The build's own headless prefix, ended when this script exits; run_suite.
source scripts/wine-prefix.sh
source scripts/wine-suites.sh

# The build machine's checks of the Windows build.
passed=0
failed=0
if ctest --test-dir "$build" --output-on-failure >"$logs/checks.out" 2>&1; then
  echo "checks of build-windows (ctest): passed"
  passed=$((passed + 1))
else
  cat "$logs/checks.out"
  echo "checks of build-windows (ctest): FAILED"
  failed=$((failed + 1))
fi

# A crash ends the program at once and fails it, also after a result line that looks like a pass.
crash_status=0
timeout 60 wine "$build/fixtures/crash/crash_after_result.exe" >"$logs/crash.out" 2>&1 </dev/null ||
  crash_status=$?
if [ "$crash_status" = 0 ] || [ "$crash_status" = 124 ]; then
  cat "$logs/crash.out"
  echo "a crashing program under Wine: exit code $crash_status, not a prompt failure"
  failed=$((failed + 1))
fi

# Checks that Wine took the German locale from LC_ALL, so that the second run is a German one.
check_locale_taken() {
  local out="$logs/locale-$german.out"
  LC_ALL=$german timeout "$suite_timeout" wine reg query 'HKCU\Control Panel\International' \
    /v LocaleName >"$out" 2>&1 </dev/null || true
  if ! grep -q 'de-DE' "$out"; then
    cat "$out"
    echo "Wine did not take the locale $german from LC_ALL" \
      "(is it generated? scripts/install-deps.sh)"
    failed=$((failed + 1))
    return 1
  fi
}

shopt -s nullglob
programs=("$build"/bin/*_tests.exe)
if [ ${#programs[@]} -eq 0 ]; then
  fail_loudly "no test programs in $build/bin"
fi
# Checks that a German run's programs read the user's German decimal separator from the system
# (each test program prints its locale before the tests).
check_german_separator() {
  local out="$logs/$1.out"
  if ! grep -qF 'decimal separator ","' "$out"; then
    grep -F 'decimal separator' "$out" || true
    echo "$1: the system did not give the German decimal separator \",\""
    failed=$((failed + 1))
  fi
}

for program in "${programs[@]}"; do
  run_suite "$program" "$(basename "$program" .exe)" C.UTF-8
done
if check_locale_taken; then
  for name in "${locale_sensitive[@]}"; do
    run_suite "$build/bin/$name.exe" "$name-$german" "$german"
    check_german_separator "$name-$german"
  done
fi

# The host's cases (tests/host/cases) with jantrel-host.exe under Wine, the agent in process; the
# case runner says which cases Windows cannot have and why. One suite.
host_cases_status=0
timeout 1800 bash tests/host/run_cases.sh --wine "$build/bin/jantrel-host.exe" tests/host/cases \
  >"$logs/host-cases.out" 2>&1 || host_cases_status=$?
if [ "$host_cases_status" = 0 ] && grep -qE '^host-cases under Wine: [1-9][0-9]* passed, 0 failed' \
  "$logs/host-cases.out"; then
  echo "host cases: $(tail -1 "$logs/host-cases.out")"
  passed=$((passed + 1))
else
  cat "$logs/host-cases.out"
  echo "host cases: FAILED (exit code $host_cases_status)"
  failed=$((failed + 1))
fi

# jantrel-host.exe: its --screenshot pictures and a registered local server. One suite.
if timeout 600 bash tests/host/check_host_windows.sh "$build/bin/jantrel-host.exe" \
  >"$logs/host-checks.out" 2>&1; then
  tail -1 "$logs/host-checks.out"
  passed=$((passed + 1))
else
  cat "$logs/host-checks.out"
  echo "jantrel-host checks: FAILED"
  failed=$((failed + 1))
fi

# jantrel.exe /RegServer and /UnregServer from a folder with a space, in both places. One suite.
if timeout 600 bash tests/apps/check_regserver_windows.sh "$build/bin/jantrel.exe" \
  >"$logs/regserver-checks.out" 2>&1; then
  tail -1 "$logs/regserver-checks.out"
  passed=$((passed + 1))
else
  cat "$logs/regserver-checks.out"
  echo "jantrel /RegServer checks: FAILED"
  failed=$((failed + 1))
fi

# The windows on a real X server, in a prefix of their own (scripts/test-windows-display.sh):
# each of its runs counts here; a run that could not start counts as one failure.
display_status=0
bash scripts/test-windows-display.sh || display_status=$?
if [ -f "$logs/display/summary" ]; then
  read -r display_passed display_failed <"$logs/display/summary"
  passed=$((passed + display_passed))
  failed=$((failed + display_failed))
fi
if [ "$display_status" != 0 ] && [ "${display_failed:-0}" = 0 ]; then
  echo "the windows on a display: the run ended with exit code $display_status"
  failed=$((failed + 1))
fi

echo "windows: $passed passed, $failed failed"
[ "$failed" = 0 ]
