# shellcheck shell=bash disable=SC2154  # $logs and $suite_timeout are the sourcing script's
# Sourced by the scripts that run the test programs under Wine (scripts/test-windows.sh on the
# null driver, scripts/test-windows-display.sh on an X server), after the prefix's script.
# Needs: $logs, $suite_timeout, and the counters $passed and $failed, which run_suite adds to.

# Runs one suite under Wine and judges it by GoogleTest's closing lines:
# "[  PASSED  ] N tests." (N > 0) and no "[  FAILED  ]". A suite that printed neither, or ran no
# test, did not run. Arguments after the locale go to the program.
run_suite() {
  local program=$1 label=$2 locale=$3
  shift 3
  local out="$logs/$label.out"
  local status=0
  LC_ALL=$locale timeout "$suite_timeout" wine "$program" "$@" >"$out.raw" 2>&1 </dev/null ||
    status=$?
  # Wine's programs end their lines with CR LF.
  tr -d '\r' <"$out.raw" >"$out"
  if grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$out" && ! grep -qF '[  FAILED  ]' "$out" &&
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
      echo "$label: did not run (exit code $status, no GoogleTest result line with a test)"
    fi
    failed=$((failed + 1))
  fi
}
