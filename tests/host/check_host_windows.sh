#!/usr/bin/env bash
# Checks of jantrel-host.exe under Wine that the host's cases (run_cases.sh --wine) cannot make:
#
# --screenshot, as tests/apps/HostToolTest.cpp checks it on Linux: a session with one point
# writes agent-window.png and agent-window-disabled.png (the client area, 6180 twips = 412
# pixels wide at 96 dpi; the same size, other pixels: the picture buttons' captions turn grey)
# and no message-box.png; a seek session whose counter cannot be stored (a folder in part.ini's
# place) writes message-box.png, at least 3700 twips wide. Each picture must be a whole, valid
# PNG file: signature, chunks with right CRCs, an IHDR, image data that inflates to exactly the
# rows its header promises, and IEND at the end.
#
# A registration of Jantrel.RecordMove with a local server: without --in-process the agent cannot
# be started (exit 3), and the host says that out-of-process agents need the COM server; with
# --in-process the linked agent runs. (On Linux the same registration starts the agent through
# the session bus: tests/apps/AgentProcessTest.cpp.)
#
# usage: tests/host/check_host_windows.sh build-windows/bin/jantrel-host.exe
# (in the prefix of the build, made ready by scripts/wine-prefix.sh, whose wineserver ends with
# this script)
set -u
# Wine converts Unix names (the host's, the work folder's) with the Unix locale's encoding: in the
# C locale only ASCII names reach the program. The checks run in C.UTF-8, whatever the caller's.
export LC_ALL=C.UTF-8
host=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
build=$(cd "$(dirname "$host")/.." && pwd)
logs=$work/wine-logs
mkdir -p "$logs"
# shellcheck source=../../scripts/wine-prefix.sh
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
trap 'end_wineserver; rm -rf "$work"' EXIT

# The sessions' registry is one of the check's own, empty at first (the host's registry back end
# takes the hives from under this key, as for the host's cases), never the prefix's hives.
export JANTREL_TEST_REGISTRY_KEY='Software\JantrelHostCheck'
timeout 60 wine reg delete "HKCU\\$JANTREL_TEST_REGISTRY_KEY" /f >"$logs/reg.out" 2>&1 </dev/null

failures=0
fail() {
  echo "jantrel-host under Wine: $*"
  failures=$((failures + 1))
}

# "WIDTH HEIGHT" of a valid PNG file; a message and status 1 for any other file.
png_size() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
def bad(why):
    print(f"{sys.argv[1]}: not a valid PNG file: {why}")
    sys.exit(1)
if not data.startswith(b"\x89PNG\r\n\x1a\n"):
    bad("no PNG signature")
pos, chunks, idat = 8, [], b""
while pos < len(data):
    if pos + 12 > len(data):
        bad("a chunk is cut off")
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if len(body) != length or pos + 12 + length > len(data):
        bad(f"chunk {kind!r} is cut off")
    (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
    if zlib.crc32(kind + body) != crc:
        bad(f"chunk {kind!r} has a wrong CRC")
    chunks.append(kind)
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    if kind == b"IDAT":
        idat += body
    pos += 12 + length
if not chunks or chunks[0] != b"IHDR" or chunks[-1] != b"IEND" or b"IDAT" not in chunks:
    bad(f"chunks {chunks}")
channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
if channels is None or depth != 8:
    bad(f"colour type {colour}, depth {depth}")
try:
    raw = zlib.decompress(idat)
except zlib.error as e:
    bad(f"image data: {e}")
if width == 0 or height == 0 or len(raw) != height * (1 + width * channels):
    bad(f"{len(raw)} bytes of image data for {width} x {height}")
print(width, height)
PY
}

# Runs a session in the folder $1 with the pictures going to $2; the rest are host arguments.
session() {
  local run=$1 shots=$2
  shift 2
  printf 'answer\nat 1 2 3\nanswer R\n' >"$work/script"
  (cd "$run" && timeout 60 wine "$host" --in-process --script 'Z:'"${work//\//\\}"'\script' \
    --screenshot "$shots" "$@" >"$run/out" 2>"$run/err" </dev/null)
}

mkdir -p "$work/move/shots"
session "$work/move" shots
status=$?
[ "$status" = 0 ] || fail "the move session ended with $status: $(cat "$work/move/err")"
shown=$(png_size "$work/move/shots/agent-window.png") || fail "$shown"
disabled=$(png_size "$work/move/shots/agent-window-disabled.png") || fail "$disabled"
[ "${shown% *}" = 412 ] || fail "agent-window.png is $shown pixels, not 412 wide"
[ "$shown" = "$disabled" ] || fail "agent-window.png is $shown, agent-window-disabled.png $disabled"
cmp -s "$work/move/shots/agent-window.png" "$work/move/shots/agent-window-disabled.png" &&
  fail "agent-window-disabled.png is agent-window.png: the captions do not turn grey"
[ -e "$work/move/shots/message-box.png" ] && fail "a message box picture without a message box"

mkdir -p "$work/seek/shots" "$work/seek/part.ini"
session "$work/seek" shots --command SEEK --info part.ini
status=$?
[ "$status" = 1 ] || fail "the seek session ended with $status, not 1: $(cat "$work/seek/err")"
box=$(png_size "$work/seek/shots/message-box.png") || fail "$box"
[ "${box% *}" -ge $((3700 / 15)) ] 2>/dev/null || fail "message-box.png is $box pixels"

# The registration of a local server.
classes="HKCU\\$JANTREL_TEST_REGISTRY_KEY\\HKEY_CLASSES_ROOT"
clsid='{4A1E0C52-7D3B-4F8E-9A61-2C5B8E0D7F13}'
timeout 60 wine reg add "$classes\\Jantrel.RecordMove\\Clsid" /ve /d "$clsid" /f \
  >>"$logs/reg.out" 2>&1 </dev/null &&
  timeout 60 wine reg add "$classes\\CLSID\\$clsid\\LocalServer32" /ve /d 'C:\jantrel.exe' /f \
    >>"$logs/reg.out" 2>&1 </dev/null ||
  fail "the registration cannot be made: $(tr -d '\r' <"$logs/reg.out")"
mkdir -p "$work/registered"
(cd "$work/registered" && timeout 60 wine "$host" --trace --script 'Z:'"${work//\//\\}"'\script' \
  >out 2>err </dev/null)
status=$?
reason="jantrel-host: the agent cannot be started: ActiveX component can't create object: Jantrel.RecordMove: it is registered with the local server 'C:\jantrel.exe', and out-of-process agents need the COM server, which this build does not have"
[ "$status" = 3 ] || fail "a registered local server: exit status $status, not 3"
grep -qxF "$reason" "$work/registered/err" ||
  fail "a registered local server: standard error does not say why: $(cat "$work/registered/err")"
(cd "$work/registered" && timeout 60 wine "$host" --in-process --script 'Z:'"${work//\//\\}"'\script' \
  >out 2>err </dev/null)
status=$?
[ "$status" = 0 ] && [ "$(cat "$work/registered/out")" = "AM X1,Y2,Z3" ] ||
  fail "a registered local server with --in-process: exit status $status, output '$(cat "$work/registered/out")'"
timeout 60 wine reg delete "HKCU\\$JANTREL_TEST_REGISTRY_KEY" /f >"$logs/reg.out" 2>&1 </dev/null

# A JANTREL_TEST_REGISTRY_KEY that names no key the system can make (empty, a level longer than
# 255 characters, a backslash first) leaves the session without a registry: standard error names
# the variable, the prefix's own hives stay untouched, and an agent that must store its settings
# (Italian, whose texts are missing: the missing-language case) cannot be started (exit 3). A
# backslash at the end is no problem: the key is made without it.
real_key='HKLM\SOFTWARE\Hollerstam'
timeout 60 wine reg query "$real_key" >"$logs/reg-real.out" 2>&1 </dev/null
real_before=$?
long_level=$(printf '%0300d' 0)
for key in '' "Software\\$long_level" '\Software\JantrelHostCheckLead'; do
  mkdir -p "$work/bad-key"
  (cd "$work/bad-key" && JANTREL_TEST_REGISTRY_KEY=$key timeout 60 wine "$host" --in-process \
    --language 1040 --script 'Z:'"${work//\//\\}"'\script' >out 2>err </dev/null)
  status=$?
  [ "$status" = 3 ] || fail "JANTREL_TEST_REGISTRY_KEY='$key': exit status $status, not 3"
  grep -qF "JANTREL_TEST_REGISTRY_KEY '$key' cannot be the registry of this process" \
    "$work/bad-key/err" ||
    fail "JANTREL_TEST_REGISTRY_KEY='$key': standard error does not say why:" \
      "$(cat "$work/bad-key/err")"
done
if [ "$real_before" != 0 ] &&
  timeout 60 wine reg query "$real_key" >"$logs/reg-real.out" 2>&1 </dev/null; then
  fail "a JANTREL_TEST_REGISTRY_KEY that cannot be made let the session write $real_key"
fi
(cd "$work/bad-key" && JANTREL_TEST_REGISTRY_KEY="$JANTREL_TEST_REGISTRY_KEY\\" timeout 60 \
  wine "$host" --in-process --language 1040 --script 'Z:'"${work//\//\\}"'\script' >out \
  2>err </dev/null)
status=$?
[ "$status" = 0 ] ||
  fail "JANTREL_TEST_REGISTRY_KEY with a backslash at the end: exit status $status:" \
    "$(cat "$work/bad-key/err")"
timeout 60 wine reg delete "HKCU\\$JANTREL_TEST_REGISTRY_KEY" /f >"$logs/reg.out" 2>&1 </dev/null

if [ "$failures" = 0 ]; then
  echo "jantrel-host checks under Wine: passed (agent window $shown, message box $box; a registered local server refused; registry keys that cannot be made refused)"
else
  echo "jantrel-host checks under Wine: $failures failed"
  exit 1
fi
