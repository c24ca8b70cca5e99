#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh), runs the build machine's checks of
# build-windows (ctest: system DLLs only, the language libraries the same as Linux's), then runs
# each test program of build-windows/bin under Wine, headless, in a prefix of the build's own
# (build-windows/wineprefix, never ~/.wine). The suites that depend on the locale run a second
# time in German (Wine takes the user's locale from LC_ALL).
#
# Wine's background services inherit the standard output of the first program of a prefix and
# keep it open until the wineserver ends: a pipe from a wine command would never close. Every
# wine command therefore writes into files, which are read afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

build=$PWD/build-windows
logs=$build/wine-logs
suite_timeout=300
boot_timeout=300
# The suites whose results must not follow the user's locale: case folding, number texts, the
# conversions, the locale itself, the language of the string tables and the helpers' texts.
locale_sensitive=(portable_tests automation_tests platform_tests strings_tests util_tests)
german=de_DE.UTF-8

export WINEPREFIX=$build/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
# No window system: Wine draws nothing (the null driver, set below for the prefix), and the first
# start neither installs Mono nor Gecko, which would ask through a window.
unset DISPLAY WAYLAND_DISPLAY
export WINEDLLOVERRIDES="mscoree,mshtml="

rm -rf "$logs"
mkdir -p "$logs"

fail_loudly() {
  echo "windows: $*" >&2
  echo "windows: Wine could not run the suites; nothing counts as passed" >&2
  exit 1
}

end_wineserver() {
  if command -v wineserver >/dev/null; then
    wineserver -k >"$logs/wineserver-end.out" 2>&1 || true
  fi
}
trap end_wineserver EXIT

for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || fail_loudly "$tool is not installed (scripts/install-deps.sh)"
done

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

# The prefix: made on first use (8 to 12 seconds), then headless with the null graphics driver.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  if ! timeout "$boot_timeout" wineboot -i >"$logs/wineboot.out" 2>&1 </dev/null; then
    cat "$logs/wineboot.out" >&2
    fail_loudly "wineboot -i failed for $WINEPREFIX"
  fi
fi
if ! timeout "$boot_timeout" wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
  >"$logs/reg-add.out" 2>&1 </dev/null; then
  cat "$logs/reg-add.out" >&2
  fail_loudly "wine reg add of the null graphics driver failed" \
    "(a broken prefix? remove $WINEPREFIX)"
fi

# Wine itself runs a program and hands back its output and exit code.
marker=jantrel-wine-runs
if ! timeout "$boot_timeout" wine cmd /c echo "$marker" >"$logs/probe.out" 2>&1 </dev/null ||
  ! grep -q "$marker" "$logs/probe.out"; then
  cat "$logs/probe.out" >&2
  fail_loudly "wine cannot start a program in $WINEPREFIX"
fi

# Runs one suite under Wine and judges it by GoogleTest's closing lines:
# "[  PASSED  ] N tests." and no "[  FAILED  ]". A suite that printed neither did not run.
run_suite() {
  local program=$1 label=$2 locale=$3
  local out="$logs/$label.out"
  local status=0
  LC_ALL=$locale timeout "$suite_timeout" wine "$program" >"$out.raw" 2>&1 </dev/null || status=$?
  # Wine's programs end their lines with CR LF.
  tr -d '\r' <"$out.raw" >"$out"
  if grep -qE '^\[  PASSED  \] [0-9]+ tests?\.' "$out" && ! grep -qF '[  FAILED  ]' "$out" &&
    [ "$status" = 0 ]; then
    echo "$label: $(grep -E '^\[  PASSED  \]' "$out")"
    passed=$((passed + 1))
  else
    cat "$out"
    if grep -qF '[  FAILED  ]' "$out"; then
      echo "$label: FAILED (exit code $status)"
    elif [ "$status" = 124 ]; then
      echo "$label: did not end within $suite_timeout s"
    else
      echo "$label: did not run (exit code $status, no GoogleTest result line)"
    fi
    failed=$((failed + 1))
  fi
}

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

echo "windows: $passed passed, $failed failed"
[ "$failed" = 0 ]
