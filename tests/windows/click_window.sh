#!/usr/bin/env bash
# Runs an interactive jantrel-host.exe session under Wine on a real X server (Xvfb, Wine's
# virtual desktop: scripts/wine-display.sh) and works the agent window as a person does, with X
# input events, as tests/x11/click_window.sh does on Linux: a click on "Incremental", then, after
# the first point, a click on Cancel. The part program must hold an incremental move and the
# session must end as cancelled.
#
# Where to click: agent_window_point.exe (tests/windows/fixtures/AgentWindowPoint.cpp) asks the
# system where the window's client area is on Windows' screen and adds the middle of the button
# from the table of the window's parts (tests/window/AgentWindowLayout.h, which the window suites
# check on every system); this script adds where Wine's desktop window sits on the X screen.
#
# usage: click_window.sh [BUILD-WINDOWS]   (default: build-windows of the checkout)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build-windows}")
logs=$build/wine-logs/display
mkdir -p "$logs"
set -- "$build"
source "$root/scripts/wine-display.sh"

host=$build/bin/jantrel-host.exe
point=$build/bin/agent_window_point.exe
for program in "$host" "$point"; do
  [ -f "$program" ] || fail_loudly "$program is not built (scripts/build-windows.sh)"
done

work=$(mktemp -d)
pid=
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"; end_wineserver' EXIT

fail() {
  echo "click_window (Wine): $*" >&2
  echo "--- trace" >&2
  tr -d '\r' <"$work/err" >&2 || true
  exit 1
}

mkfifo "$work/in"
exec 3<>"$work/in"
# The standard handles of a Windows program under Wine are the files and the FIFO; Wine's lines
# end in CR LF.
# The session's registry is one of the test's own, empty at first (RegistryKeys_win.cpp takes the
# hives from under this key), never the prefix's hives.
export JANTREL_TEST_REGISTRY_KEY='Software\JantrelClickWindow'
timeout 60 wine reg delete "HKCU\\$JANTREL_TEST_REGISTRY_KEY" /f >"$work/reg.out" 2>&1 </dev/null ||
  true
# The trace exists before the session starts: wait_for follows it from its first line, and the
# session's own redirection may come after the first wait_for has begun.
: >"$work/err"
(cd "$work" && LC_ALL=C.UTF-8 exec wine "$host" --in-process --trace --language 1033 \
  --info 'part.ini') <&3 >"$work/out" 2>"$work/err" &
pid=$!

# Waits until the trace holds COUNT lines matching PATTERN (bounded, so that a broken session
# cannot hang the test).
wait_for() {
  local count=${2:-1}
  timeout 60 grep -m"$count" -- "$1" <(tail -n +1 -f "$work/err") >/dev/null ||
    fail "fewer than $count '$1' in the trace"
}

# The middle of a part of the agent window on the X screen.
screen_point() {
  local x y status=0
  LC_ALL=C.UTF-8 timeout 60 wine "$point" "Record Move" "$@" >"$work/point.out" \
    2>"$work/point.err" </dev/null || status=$?
  [ "$status" = 0 ] || fail "agent_window_point $*: $(tr -d '\r' <"$work/point.err")"
  read -r x y < <(tr -d '\r' <"$work/point.out")
  echo "$((x + desktop_x)) $((y + desktop_y))"
}

# The window appears once the machine has started; the X window that Wine gives it bears its
# caption.
wait_for "post G\\$"
timeout 60 xdotool search --sync --onlyvisible --name '^Record Move$' >"$work/window" ||
  fail "the agent window was not shown"
place=$(desktop_place)
read -r desktop_x desktop_y <<<"$place"

place=$(screen_point picButton 1)
read -r x y <<<"$place"
echo "Incremental at $x, $y of the X screen"
xdotool mousemove "$x" "$y" click 1
echo "" >&3 # answers the prompt
wait_for "post QP"
echo "1 2 3" >&3 # the position
wait_for "accumulate"
wait_for "post G\\$" 2

place=$(screen_point cmdCancel)
read -r x y <<<"$place"
echo "Cancel at $x, $y of the X screen"
xdotool mousemove "$x" "$y" click 1

status=0
timeout 60 tail --pid="$pid" -f /dev/null || fail "the session did not end after Cancel"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status, expected 0 (completed as cancelled)"
tr -d '\r' <"$work/err" >"$work/trace"
tr -d '\r' <"$work/out" >"$work/program"
grep -q '^agent-complete false$' "$work/trace" || fail "no 'agent-complete false'"
grep -q '^AM XI1,YI2,ZI3$' "$work/program" ||
  fail "the part program is '$(cat "$work/program")', not the incremental 'AM XI1,YI2,ZI3'"
echo "click_window (Wine): the window was clicked on a real X server: $(cat "$work/program")"
