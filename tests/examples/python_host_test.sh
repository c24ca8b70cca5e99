#!/usr/bin/env bash
# Runs the Python host of examples/python-host against the agent's server (`jantrel`, started
# by a private bus from its registration) and compares what it records with what jantrel-host
# records with the agent in process for the same positions: the instructions, the exit status,
# the commands, completions and aborts of the trace, and the information file. Sessions: a move,
# an incremental seek, Cancel pressed through the UI-automation service, and a failed capture
# whose message box the Python host answers through that service.
#
#   python_host_test.sh EXAMPLE_FOLDER JANTREL_HOST JANTREL FIXTURES
set -u
example=$(cd "$1" && pwd)
host=$(realpath "$2")
server=$(realpath "$3")
fixtures=$(cd "$4" && pwd)
python=/usr/bin/python3

if ! "$python" -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null; then
  echo "$python cannot import dbus and gi: Debian's python3-dbus and python3-gi are needed" \
    "(scripts/install-deps.sh installs them)"
  exit 1
fi
if ! command -v dbus-daemon >/dev/null; then
  echo "dbus-daemon is not installed (scripts/install-deps.sh installs it)"
  exit 1
fi

work=$(mktemp -d)
bus_pid=
trap '[ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/bus/services"
bash "$(dirname "$0")/../../scripts/private-bus-config.sh" "$work/bus" "$work/bus/services" \
  >"$work/bus/bus.conf"
dbus-daemon --config-file="$work/bus/bus.conf" --fork --print-address=1 --print-pid=1 \
  >"$work/bus/started" || { echo "the private bus does not start"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus/started")
bus_pid=$(sed -n 2p "$work/bus/started")

# The windows are drawn offscreen on the tests' fixed screen; every session runs in the C
# locale with a registry store of its own.
while IFS= read -r v; do unset "$v"; done < <(compgen -e | grep -E '^(LANG|LANGUAGE|LC_[A-Z]+)$')
export QT_QPA_PLATFORM="offscreen:configfile=$fixtures/offscreen-1024x768.json"
export QT_ENABLE_HIGHDPI_SCALING=0
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export JANTREL_REGISTRY="$work/registry.reg"
# The example folder is part of the checkout: no byte code is written into it.
export PYTHONDONTWRITEBYTECODE=1
if ! "$server" --regserver --services "$work/bus/services" >"$work/regserver" 2>&1; then
  echo "the agent's server cannot be registered: $(cat "$work/regserver")"
  exit 1
fi

# The lines of a trace that both hosts must share: what the agent posted, and what came of it.
shared_trace() {
  grep -E '^(initialize|post|complete|abort|accumulate|agent-complete|terminate)( |$)' "$1"
}

failed=0
# session NAME STATUS SCRIPT PYTHON_ARGS...: the same session in both hosts. A "seek" in NAME
# seeds part.ini with the counter 41; the message box line that the Python host must trace
# comes in $expected_box (empty: none).
session() {
  local name=$1 status=$2 script=$3
  shift 3
  local run=$work/$name ok=1
  mkdir -p "$run/in" "$run/py"
  printf '%s\n' "$script" >"$run/script"
  for side in in py; do printf '[LastSeqUsed]\nMeasurePoint=41\n' >"$run/$side/part.ini"; done
  local command=RECORD
  [[ $name == *seek* ]] && command=TeachSeek
  (cd "$run/in" && timeout 60 "$host" --in-process --trace --command "$command" \
    --script "$run/script" >out 2>err)
  local in_status=$?
  (cd "$run/py" && timeout 60 "$python" "$example/jantrel_python_host.py" --trace \
    --command "$command" "$@" >out 2>err)
  local py_status=$?
  if [ "$in_status" != "$status" ] || [ "$py_status" != "$status" ]; then
    echo "$name: exit status $py_status (python), $in_status (jantrel-host), expected $status"
    ok=0
  fi
  if ! diff -u "$run/in/out" "$run/py/out"; then
    echo "$name: the instructions differ (jantrel-host, then python)"; ok=0
  fi
  if ! diff -u <(shared_trace "$run/in/err") <(shared_trace "$run/py/err"); then
    echo "$name: the traces differ (jantrel-host, then python)"; ok=0
  fi
  if ! diff -u "$run/in/part.ini" "$run/py/part.ini"; then
    echo "$name: the information files differ"; ok=0
  fi
  if [ -n "$expected_box" ] && ! grep -qxF "$expected_box" "$run/py/err"; then
    echo "$name: the Python host did not trace '$expected_box'"; ok=0
  fi
  if [ ! -s "$run/in/out" ]; then
    echo "$name: jantrel-host recorded nothing"; ok=0
  fi
  if [ $ok = 0 ]; then
    echo "--- $name: the Python host's standard error"; cat "$run/py/err"
    failed=$((failed + 1))
  fi
}

expected_box=
session move 0 $'answer\nat 12.5 -0.25 3\nanswer\nat 1234.5678 0.00000004 -10' \
  --at 12.5 -0.25 3 --at 1234.5678 0.00000004 -10
session seek-incremental 0 \
  $'start 10 20 30\nselect incremental\nanswer\nat 12.5 19.75 30\nanswer\nat 12.5 29.75 25.5' \
  --start 10 20 30 --incremental --at 12.5 19.75 30 --at 12.5 29.75 25.5
session cancel 0 $'answer\nat 1 2 3\ncancel' --at 1 2 3 --end cancel
expected_box='message-box PythonHost.Context|The probe is not ready'
session message-box 1 $'answer\nat 1 2 3\nanswer\nfail The probe is not ready' \
  --at 1 2 3 --end fail --fail-text 'The probe is not ready' --answer-boxes

echo "python-host sessions: $failed failed"
[ $failed = 0 ]
