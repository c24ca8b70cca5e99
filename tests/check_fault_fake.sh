#!/usr/bin/env bash
# Runs the fault campaign briefly against a broken program folder and passes when the campaign
# exits 1 naming the check that the folder breaks.
#
#   tests/check_fault_fake.sh FAULTS_SCRIPT REAL_BIN FAKE_BIN CHECK
set -uo pipefail
[ $# = 4 ] || { echo "usage: $0 FAULTS_SCRIPT REAL_BIN FAKE_BIN CHECK" >&2; exit 2; }
faults=$1 check=$4
JANTREL_REAL_BIN=$(cd "$2" && pwd) || exit 2
export JANTREL_REAL_BIN
output=$(bash "$faults" --duration 2 "$3" 2>&1)
status=$?
printf '%s\n' "$output"
if [ $status != 1 ]; then
  echo "check_fault_fake: the campaign exited $status, expected 1" >&2
  exit 1
fi
if ! grep -q "^faults: FAILED $check: " <<<"$output"; then
  echo "check_fault_fake: the campaign did not report the check $check" >&2
  exit 1
fi
echo "check_fault_fake: $check failed as expected"
