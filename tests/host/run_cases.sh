#!/usr/bin/env bash
# Runs jantrel-host on each case folder and compares what it prints and how it exits.
# A case folder holds:
#   args             arguments, one per line (optional)
#   script           the operator script, passed with --script (optional)
#   stdin            what the operator types in an interactive session (optional)
#   env              VAR=VALUE lines set for the run (optional); a locale that LANG or an LC_
#                    variable names must be installed, else the case fails
#   info.ini         the information file before the session (optional)
#   info.kind        "folder" or "fifo": part.ini is made a folder or a FIFO instead;
#                    "read-only": info.ini is copied without write permission (optional)
#   folder.kind      "removed": the host runs in a folder (@RUN@/gone) that is removed before it
#                    starts (optional)
#   registry.reg     the registry store before the session (optional; each case has a store
#                    of its own, empty unless this file is given)
#   expected.out     standard output
#   expected.err     standard error (the trace, when args has --trace)
#                    (in both, @RUN@ stands for the case's run folder, the host's working folder:
#                    the host hands the agent absolute file names)
#   expected.status  the exit status
#   expected.ini     the information file after the session (optional)
#   info.name        the information file's name in the run folder when it is not part.ini
#                    (its bytes as they are, without a line end; optional)
#   expected.reg     the registry store after the session (optional; the class registrations
#                    of the agent's server are left out of the comparison)
#
# With a third argument, the path of the agent's server `jantrel`, every case runs out of
# process: on a private bus of the script's own, with the server registered into the case's
# store and a services folder of the bus, so that jantrel-host creates the agent through the
# bus and the bus starts it.
#
# With --wine first (run_cases.sh --wine build-windows/bin/jantrel-host.exe CASES), HOST is the
# Windows program and every case runs under Wine, with --in-process (the agent's server of
# Windows is not built yet), in the prefix of HOST's build (scripts/wine-prefix.sh, as
# scripts/test-windows.sh has it), with the same expected files:
#   - the host writes its output in binary mode: lines end in LF, as on Linux;
#   - names of the run folder are handed over in their Windows form (Z:\...), and the host's
#     output names it so: the run folder and the separator after it read as "@RUN@/";
#   - the registry is Wine's: each case's hives are keys of their own under
#     HKEY_CURRENT_USER\Software\JantrelHostCases (the host's registry back end takes them in
#     place of the hives when JANTREL_TEST_REGISTRY_KEY names them; empty unless registry.reg
#     is imported there), exported with `reg export` after the session for expected.reg;
#   - the cases of windows_skipped below, each with the reason, cannot arise on Windows;
#   - expected.out.win or expected.err.win, where a case has one, stands for expected.out or
#     expected.err: out-unwritable's and out-name-shown's messages end in the system's own
#     description of the error (FormatMessage: "Path not found", "Invalid name" under Wine) where
#     Linux has the C library's.
set -u
wine_mode=0
if [ "${1:-}" = --wine ]; then
  wine_mode=1
  shift
fi
host=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cases=$(cd "$2" && pwd)
server=${3:-}
passed=0
failed=0
skipped=0
work=$(mktemp -d)
bus_pid=
cleanup() {
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  [ "$wine_mode" = 1 ] && end_wineserver
  rm -rf "$work"
}
trap cleanup EXIT

# The cases that cannot arise on Windows, with the reason.
declare -A windows_skipped=(
  [removed-folder]="Windows cannot remove the working folder of a running process, so no host runs in a removed one (and Wine starts a program whose Unix folder is gone in another folder)"
  [info-not-utf8]="Windows file names are UTF-16 text: a name of bytes that are not UTF-8 has no Windows form (Wine converts the command line from the Unix locale's encoding)"
)

if [ "$wine_mode" = 1 ]; then
  # The prefix of the host's build, made ready; its wineserver ends with the script.
  build=$(cd "$(dirname "$host")/.." && pwd)
  logs=$work/wine-logs
  mkdir -p "$logs"
  # shellcheck source=../../scripts/wine-prefix.sh
  source "$(dirname "$0")/../../scripts/wine-prefix.sh"
  trap cleanup EXIT
  registry_parent='Software\JantrelHostCases'
  timeout 60 wine reg delete "HKCU\\$registry_parent" /f >"$logs/reg-delete.out" 2>&1 </dev/null
fi

# The Windows name of a Unix path, as Wine shows the root folder: drive Z:.
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

if [ -n "$server" ]; then
  if ! command -v dbus-daemon >/dev/null; then
    echo "dbus-daemon is not installed (scripts/install-deps.sh installs it)"
    exit 1
  fi
  mkdir -p "$work/bus/services"
  bash "$(dirname "$0")/../../scripts/private-bus-config.sh" "$work/bus" "$work/bus/services" \
    >"$work/bus/bus.conf"
  dbus-daemon --config-file="$work/bus/bus.conf" --fork --print-address=1 --print-pid=1 \
    >"$work/bus/started" || { echo "the private bus does not start"; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus/started")
  bus_pid=$(sed -n 2p "$work/bus/started")
fi

# Under Wine: imports a case's registry.reg (keys of the hives' names) into the case's own
# keys, as reg.exe reads a .reg file: in UTF-16 with CR LF line ends.
import_registry() {
  local key=${JANTREL_TEST_REGISTRY_KEY//\\/\\\\}
  { printf '\xff\xfe'
    sed -E "s/^\[(-?)HKEY_/[\1HKEY_CURRENT_USER\\\\$key\\\\HKEY_/; s/\$/\r/" "$1" |
      iconv -f UTF-8 -t UTF-16LE; } >"$2/import.reg"
  timeout 60 wine reg import "$(windows_path "$2/import.reg")" >"$2/reg-import.out" 2>&1 </dev/null
}

# Under Wine: the case's keys after the session as the store of Linux shows them
# ($1/registry.reg): UTF-8 with LF line ends, each key under its hive's name, no key for a
# hive itself.
export_registry() {
  local key=${JANTREL_TEST_REGISTRY_KEY//\\/\\\\}
  timeout 60 wine reg export "HKCU\\$JANTREL_TEST_REGISTRY_KEY" "$(windows_path "$1/export.reg")" \
    /y >"$1/reg-export.out" 2>&1 </dev/null
  iconv -f UTF-16 -t UTF-8 "$1/export.reg" | tr -d '\r' |
    sed -E "s/^\[HKEY_CURRENT_USER\\\\$key(\\\\|)/[/" |
    awk '/^\[/ { skip = ($0 !~ /\\/) } !skip' >"$1/registry.reg"
}

# The store without the class registrations of the agent's server.
without_classes() {
  awk '/^\[/ { skip = ($0 ~ /^\[HKEY_CLASSES_ROOT/) } !skip' "$1"
}

# A locale name as `locale -a` lists it: de_DE.UTF-8 -> de_DE.utf8.
normal_locale() {
  local name=$1
  case $name in
    *.*)
      local codeset=${name#*.}
      codeset=${codeset,,}
      echo "${name%%.*}.${codeset//[-_]/}"
      ;;
    *) echo "$name" ;;
  esac
}
# Every case runs in the C locale unless its env names another: the caller's locale must not
# change the decimal separator or the language of a case.
while IFS= read -r v; do unset "$v"; done < <(compgen -e | grep -E '^(LANG|LANGUAGE|LC_[A-Z]+)$')
# Wine converts Unix names (the host's, the run folder's) with the Unix locale's encoding: in
# the C locale only ASCII names reach the program, so under Wine the C locale is C.UTF-8.
[ "$wine_mode" = 1 ] && export LANG=C.UTF-8

installed_locales=$(locale -a | while IFS= read -r l; do normal_locale "$l"; done)

# The locales that the case's env names and this machine lacks.
missing_locales() {
  local setting value
  for setting in "$@"; do
    case $setting in
      LANG=* | LC_*=*) value=${setting#*=} ;;
      *) continue ;;
    esac
    case $value in
      "" | C | POSIX | C.*) ;;
      *) grep -qxF "$(normal_locale "$value")" <<<"$installed_locales" || echo "$value" ;;
    esac
  done
}

# The agent's window is drawn offscreen on the tests' fixed screen of 1024 x 768 pixels, and Qt
# gets a runtime folder of its own (without one it warns on standard error).
export QT_QPA_PLATFORM="offscreen:configfile=$(cd "$(dirname "$0")/.." && pwd)/fixtures/offscreen-1024x768.json"
export QT_ENABLE_HIGHDPI_SCALING=0
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

for dir in "$cases"/*/; do
  dir=${dir%/}
  name=$(basename "$dir")
  if [ "$wine_mode" = 1 ] && [ -n "${windows_skipped[$name]:-}" ]; then
    echo "$name: skipped on Windows: ${windows_skipped[$name]}"
    skipped=$((skipped + 1))
    continue
  fi
  run="$work/$name"
  mkdir -p "$run"
  # The run folder as the host names it.
  host_run=$run
  [ "$wine_mode" = 1 ] && host_run=$(windows_path "$run")
  args=()
  if [ -f "$dir/args" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      [ -n "$line" ] && args+=("${line//@RUN@/$host_run}")
    done < "$dir/args"
  fi
  if [ -f "$dir/script" ]; then
    if [ "$wine_mode" = 1 ]; then
      args+=(--script "$(windows_path "$dir/script")")
    else
      args+=(--script "$dir/script")
    fi
  fi
  [ -f "$dir/info.ini" ] && cp "$dir/info.ini" "$run/part.ini"
  if [ -f "$dir/info.kind" ]; then
    case $(cat "$dir/info.kind") in
      folder) mkdir "$run/part.ini" ;;
      fifo) mkfifo "$run/part.ini" ;;
      read-only) chmod a-w "$run/part.ini" ;;
    esac
  fi
  if [ "$wine_mode" = 1 ]; then
    export JANTREL_TEST_REGISTRY_KEY="$registry_parent\\$name"
    if [ -f "$dir/registry.reg" ] && ! import_registry "$dir/registry.reg" "$run"; then
      echo "$name: registry.reg cannot be imported: $(tr -d '\r' <"$run/reg-import.out")"
      failed=$((failed + 1))
      continue
    fi
  else
    [ -f "$dir/registry.reg" ] && cp "$dir/registry.reg" "$run/registry.reg"
    export JANTREL_REGISTRY="$run/registry.reg"
  fi
  if [ -n "$server" ] && ! "$server" --regserver --services "$work/bus/services" >"$run/regserver" 2>&1; then
    echo "$name: the agent's server cannot be registered: $(cat "$run/regserver")"
    failed=$((failed + 1))
    continue
  fi
  envs=()
  if [ -f "$dir/env" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      [ -n "$line" ] && envs+=("$line")
    done < "$dir/env"
  fi
  missing=$(missing_locales "${envs[@]}")
  if [ -n "$missing" ]; then
    echo "$name: the locale ${missing//$'\n'/ } is not installed (scripts/install-deps.sh generates the locales that the cases use)"
    failed=$((failed + 1))
    continue
  fi
  input=/dev/null
  [ -f "$dir/stdin" ] && input="$dir/stdin"
  # A session that hangs is ended after a minute and shows as status 124, so that one case
  # cannot stall the rest.
  workdir=$run
  if [ -f "$dir/folder.kind" ] && [ "$(cat "$dir/folder.kind")" = removed ]; then
    workdir=$run/gone
    mkdir "$workdir"
  fi
  launch=("$host")
  [ "$wine_mode" = 1 ] && launch=(wine "$host" --in-process)
  ( cd "$workdir" && { [ "$workdir" = "$run" ] || rmdir "$workdir"; } && timeout 60 env "${envs[@]}" "${launch[@]}" "${args[@]}" >"$run/out" 2>"$run/err" \
      <"$input" )
  status=$?
  [ "$status" = 124 ] && echo "$name: the session did not end within 60 seconds"
  # The run folder is a new one each time: the expected files name it @RUN@. Its Windows name
  # and the separator after it read as "@RUN@/".
  run_pattern=$(printf '%s' "$run" | sed 's/[][\\.*^$#]/\\&/g')
  sed -i "s#$run_pattern#@RUN@#g" "$run/out" "$run/err"
  if [ "$wine_mode" = 1 ]; then
    host_run_pattern=$(printf '%s' "$host_run" | sed 's/[][\\.*^$#]/\\&/g')
    sed -i -e "s#$host_run_pattern\\\\#@RUN@/#g" -e "s#$host_run_pattern#@RUN@#g" \
      "$run/out" "$run/err"
  fi
  ok=1
  if [ "$status" != "$(cat "$dir/expected.status")" ]; then
    echo "$name: exit status $status, expected $(cat "$dir/expected.status")"; ok=0
  fi
  for stream in out err; do
    expected=$dir/expected.$stream
    [ "$wine_mode" = 1 ] && [ -f "$expected.win" ] && expected=$expected.win
    if [ -f "$expected" ] && ! diff -u "$expected" "$run/$stream"; then
      echo "$name: standard $stream differs"; ok=0
    fi
  done
  info_file=$run/part.ini
  [ -f "$dir/info.name" ] && info_file=$run/$(cat "$dir/info.name")
  if [ -f "$dir/expected.ini" ] && ! diff -u "$dir/expected.ini" "$info_file"; then
    echo "$name: information file differs"; ok=0
  fi
  if [ -f "$dir/expected.reg" ]; then
    [ "$wine_mode" = 1 ] && export_registry "$run"
    if ! diff -u "$dir/expected.reg" <(without_classes "$run/registry.reg"); then
      echo "$name: registry store differs"; ok=0
    fi
  fi
  if [ -f "$dir/expected.file" ] && ! diff -u "$dir/expected.file" "$run/program.txt"; then
    echo "$name: part program file differs"; ok=0
  fi
  if [ $ok = 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
if [ "$wine_mode" = 1 ]; then
  timeout 60 wine reg delete "HKCU\\$registry_parent" /f >"$logs/reg-delete.out" 2>&1 </dev/null
  echo "host-cases under Wine: $passed passed, $failed failed, $skipped skipped"
else
  echo "host-cases: $passed passed, $failed failed"
fi
[ $failed = 0 ]
