#!/usr/bin/env bash
# Checks jantrel.exe /RegServer and /UnregServer under Wine, the program as a user runs it: from
# a folder whose path holds a space, in both places (HKEY_LOCAL_MACHINE\Software\Classes, and
# HKEY_CURRENT_USER\Software\Classes as for a user who may not write the machine's classes). After
# /RegServer `reg query` finds the ProgIDs and class keys with the quoted LocalServer32; after
# /UnregServer an export of the registry is what it was before. Then serving: registered in the
# prefix's classes, com_client.exe creates Jantrel.Application out of process and calls it, the
# server ends after the release, and /UnregServer leaves nothing; a server started with
# -Embedding that is asked for nothing ends by itself.
#
# usage: tests/apps/check_regserver_windows.sh build-windows/bin/jantrel.exe
# (in the prefix of the build, made ready by scripts/wine-prefix.sh, whose wineserver ends with
# this script)
set -u
server=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
build=$(cd "$(dirname "$server")/.." && pwd)
logs=$work/wine-logs
mkdir -p "$logs"
# shellcheck source=../../scripts/wine-prefix.sh
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
trap 'end_wineserver; rm -rf "$work"' EXIT

# The registry of the check's own (the program takes its hives from under this key), never the
# prefix's hives. The keys that a real system has are made first.
export JANTREL_TEST_REGISTRY_KEY='Software\JantrelRegServerCheck'
sandbox="HKCU\\$JANTREL_TEST_REGISTRY_KEY"
record_move_class='{86F0DC93-BFCC-40DF-A56E-1FECB785FDCB}'
application_class='{417CE64E-A4AE-4584-AB00-EFC5D6B34923}'

failures=0
fail() {
  echo "jantrel /RegServer under Wine: $*"
  failures=$((failures + 1))
}

# Runs wine with the output in a file of the logs (never a pipe); the exit code is kept.
run() {
  local log=$1
  shift
  timeout 120 wine "$@" >"$logs/$log" 2>&1 </dev/null
}

# The program in a folder with a space, as under "Program Files".
folder="$work/Program Files/Jantrel"
mkdir -p "$folder"
cp "$server" "$folder/jantrel.exe"
run winepath.out winepath -w "$folder/jantrel.exe"
windows_path=$(tr -d '\r' <"$logs/winepath.out" | tail -1)

# One place: the hive whose Software\Classes must hold the registration, the other that must not.
check_place() {
  local name=$1 hive=$2 other=$3
  run reg-delete.out reg delete "$sandbox" /f
  for key in 'HKEY_LOCAL_MACHINE\Software\Classes\CLSID' 'HKEY_CURRENT_USER\Software\Classes\CLSID' \
    'HKEY_CLASSES_ROOT\TypeLib' 'HKEY_CLASSES_ROOT\Interface'; do
    run reg-add.out reg add "$sandbox\\$key" /f || fail "$name: the key $key cannot be made"
  done
  run export-before.out reg export "$sandbox" "$(winepath_of "$work/before-$name.reg")" /y

  run "regserver-$name.out" "$folder/jantrel.exe" /RegServer ||
    fail "$name: /RegServer ended with exit code $?: $(tr -d '\r' <"$logs/regserver-$name.out")"
  local classes="$sandbox\\$hive\\Software\\Classes"
  for progid_class in "Jantrel.RecordMove $record_move_class" \
    "Jantrel.Application $application_class"; do
    set -- $progid_class
    run query.out reg query "$classes\\$1\\CLSID" /ve
    grep -qF "$2" "$logs/query.out" || fail "$name: $1\\CLSID is not $2"
    run query.out reg query "$classes\\CLSID\\$2\\LocalServer32" /ve
    grep -qF "\"$windows_path\"" "$logs/query.out" ||
      fail "$name: LocalServer32 of $1 is not \"$windows_path\": $(tr -d '\r' <"$logs/query.out")"
    for sub in ProgID TypeLib Version; do
      run query.out reg query "$classes\\CLSID\\$2\\$sub" /ve || fail "$name: $1 has no $sub key"
    done
    if run query.out reg query "$sandbox\\$other\\Software\\Classes\\$1"; then
      fail "$name: $1 is registered in $other too"
    fi
  done

  # Another spelling of the switch, as COM installers give it.
  run "unregserver-$name.out" "$folder/jantrel.exe" -unregserver ||
    fail "$name: -unregserver ended with exit code $?: $(tr -d '\r' <"$logs/unregserver-$name.out")"
  run export-after.out reg export "$sandbox" "$(winepath_of "$work/after-$name.reg")" /y
  cmp -s "$work/before-$name.reg" "$work/after-$name.reg" ||
    fail "$name: the registry after /UnregServer is not what it was before: $(diff \
      <(iconv -f UTF-16 -t UTF-8 "$work/before-$name.reg") \
      <(iconv -f UTF-16 -t UTF-8 "$work/after-$name.reg"))"
}

winepath_of() {
  run winepath.out winepath -w "$1"
  tr -d '\r' <"$logs/winepath.out" | tail -1
}

check_place machine HKEY_LOCAL_MACHINE HKEY_CURRENT_USER
JANTREL_TEST_PER_USER_CLASSES=1 check_place user HKEY_CURRENT_USER HKEY_LOCAL_MACHINE

run reg-delete.out reg delete "$sandbox" /f

# The jantrel.exe processes of this prefix (Wine's processes carry WINEPREFIX), zombies left out.
servers_of_prefix() {
  local pid
  for pid in $(pgrep -x jantrel.exe || true); do
    [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ] && continue
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      echo "$pid"
  done
  return 0
}

# Polls until no server of this prefix runs, for at most $1 tenths of a second; false if one
# still runs then.
servers_end_within() {
  local tenths=$1
  while [ -n "$(servers_of_prefix)" ]; do
    [ "$tenths" -le 0 ] && return 1
    tenths=$((tenths - 1))
    sleep 0.1
  done
}

# Serving to COM. Wine 8's COM reads HKEY_CLASSES_ROOT from HKEY_LOCAL_MACHINE\Software\Classes
# only (neither the sandbox of JANTREL_TEST_REGISTRY_KEY nor the per-user classes), so this
# check registers in the machine's classes of the build's own prefix and removes them after,
# checking that nothing is left.
classes_left() {
  local key
  for key in 'HKLM\Software\Classes\Jantrel.RecordMove' 'HKLM\Software\Classes\Jantrel.Application' \
    "HKLM\\Software\\Classes\\CLSID\\$record_move_class" \
    "HKLM\\Software\\Classes\\CLSID\\$application_class" \
    'HKLM\Software\Classes\TypeLib\{72DCC59E-CDD1-4301-B944-1A5ABEE4DD0E}'; do
    env -u JANTREL_TEST_REGISTRY_KEY timeout 120 wine reg query "$key" \
      >"$logs/left.out" 2>&1 </dev/null && echo "$key"
  done
  return 0
}
client=$(dirname "$server")/com_client.exe
left=$(classes_left)
[ -z "$left" ] || fail "serving: the prefix holds a registration before the check: $left"
if env -u JANTREL_TEST_REGISTRY_KEY timeout 120 wine "$folder/jantrel.exe" /RegServer \
  >"$logs/serve-regserver.out" 2>&1 </dev/null; then
  env -u JANTREL_TEST_REGISTRY_KEY timeout 120 wine "$client" >"$logs/client.out" 2>&1 </dev/null ||
    fail "serving: com_client ended with exit code $?: $(tr -d '\r' <"$logs/client.out")"
  tr -d '\r' <"$logs/client.out" >"$logs/client.txt"
  for line in 'Initialize: empty' 'Terminate: empty' \
    "NoSuchMember: error 438: Object doesn't support this property or method" 'Name: Jantrel' \
    'released'; do
    grep -qxF "$line" "$logs/client.txt" ||
      fail "serving: the client did not print '$line': $(cat "$logs/client.txt")"
  done
  # The servers (one per object: one creator per server) end when the client has released their
  # objects (a bounded poll, not a fixed wait).
  servers_end_within 100 ||
    fail "serving: jantrel.exe still runs 10 s after its last object was released"
  env -u JANTREL_TEST_REGISTRY_KEY timeout 120 wine "$folder/jantrel.exe" /UnregServer \
    >"$logs/serve-unregserver.out" 2>&1 </dev/null ||
    fail "serving: /UnregServer ended with exit code $?"
else
  fail "serving: /RegServer ended with exit code $?: $(tr -d '\r' <"$logs/serve-regserver.out")"
fi
left=$(classes_left)
[ -z "$left" ] || fail "serving: /UnregServer left: $left"

# A started server that is asked for no object ends by itself (after 30 s), with status 0.
embedding_status=0
timeout 120 wine "$folder/jantrel.exe" -Embedding >"$logs/embedding.out" 2>&1 </dev/null ||
  embedding_status=$?
[ "$embedding_status" = 0 ] ||
  fail "-Embedding without a creator: exit code $embedding_status, $(tr -d '\r' \
    <"$logs/embedding.out")"

if [ "$failures" = 0 ]; then
  echo "jantrel /RegServer under Wine: 2 places and serving passed, 0 failed"
  exit 0
fi
echo "jantrel /RegServer under Wine: $failures failures"
exit 1
