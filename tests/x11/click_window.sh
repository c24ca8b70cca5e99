#!/usr/bin/env bash
# Runs an interactive jantrel-host session on a real X server (Xvfb) and works the agent window
# as a person does, with X input events: a click on "Incremental", then, after the first
# point, a click on Cancel. The part program must hold an incremental move and the session
# must end as cancelled.
#
# usage: click_window.sh JANTREL-HOST
set -euo pipefail

host=${1:?usage: click_window.sh JANTREL-HOST}
for tool in xvfb-run xdotool xauth; do
  if ! command -v "$tool" >/dev/null; then
    echo "click_window: '$tool' is missing; scripts/install-deps.sh installs it" >&2
    exit 1
  fi
done

if [ -z "${CLICK_WINDOW_INSIDE:-}" ]; then
  export CLICK_WINDOW_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash "$0" "$host"
fi

unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
export QT_ENABLE_HIGHDPI_SCALING=0 LC_ALL=C.UTF-8 LANG=C.UTF-8
work=$(mktemp -d)
pid=
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

mkfifo "$work/in"
exec 3<>"$work/in"
# The trace exists before the session starts: wait_for follows it from its first line.
: >"$work/err"
"$host" --trace --language 1033 --info "$work/part.ini" <&3 >"$work/out" 2>"$work/err" &
pid=$!

fail() {
  echo "click_window: $*" >&2
  echo "--- trace" >&2
  cat "$work/err" >&2
  exit 1
}

# Waits until the trace holds COUNT lines matching PATTERN (bounded, so that a broken session
# cannot hang the test).
wait_for() {
  local count=${2:-1}
  timeout 30 grep -m"$count" -- "$1" <(tail -n +1 -f "$work/err") >/dev/null ||
    fail "fewer than $count '$1' in the trace"
}

# The window appears once the machine has started; Xvfb runs no window manager, so the
# window's top left corner is its client area's.
wait_for "post G\\$"
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Record Move$' | head -n1) ||
  fail "the agent window was not shown"

# On a 1024-pixel screen at 15 twips per pixel (tests/window/AgentWindowLayout.h, which the
# window suites check): Incremental is the picture button at
# 3660, 870 twips (2400 x 1005): its middle is at pixel (324, 91).
xdotool mousemove --window "$wid" 324 91 click 1
echo "" >&3          # answers the prompt
wait_for "post QP"
echo "1 2 3" >&3     # the position
wait_for "accumulate"
wait_for "post G\\$" 2

# Cancel, placed at load beside Help under the separator: 3300, 2925 twips with the button
# size of a 1024-pixel screen (1320 x 864): its middle is at pixel (264, 224).
xdotool mousemove --window "$wid" 264 224 click 1

status=0
timeout 30 tail --pid="$pid" -f /dev/null || fail "the session did not end after Cancel"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status, expected 0 (completed as cancelled)"
grep -q '^agent-complete false$' "$work/err" || fail "no 'agent-complete false'"
grep -q '^AM XI1,YI2,ZI3$' "$work/out" || fail "the part program is '$(cat "$work/out")', not the incremental 'AM XI1,YI2,ZI3'"
echo "click_window: the window was clicked on a real X server: $(cat "$work/out")"
