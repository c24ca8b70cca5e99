#!/usr/bin/env bash
# Makes the README's pictures of the Win32 windows with `jantrel-host.exe --screenshot` under
# Wine, on Wine's virtual desktop of an X server (scripts/wine-display.sh: 1024 x 768 pixels at
# 96 dpi), as scripts/screenshots.sh makes the Linux ones: move mode, and seek mode after the
# first point with its message box, in English and German, into FOLDER/win-*.png (stored with a
# palette by scripts/png-palette.py, the same pixels).
#
# usage: scripts/screenshots-windows.sh [BUILD-WINDOWS] [FOLDER]
#        (defaults: build-windows, docs/images; scripts/build-windows.sh builds jantrel-host.exe)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build-windows}")
out=$(realpath -m "${2:-$root/docs/images}")
logs=$build/wine-logs/display
mkdir -p "$logs" "$out"
set -- "$build" "$out"
# The windows in Wine's own dialog face: the pictures show no Japanese text.
export JANTREL_WINE_JAPANESE_FACE=0
source "$root/scripts/wine-display.sh"

host=$build/bin/jantrel-host.exe
[ -f "$host" ] || fail_loudly "$host is not built (scripts/build-windows.sh)"

# The sessions run in C:\Jantrel of the prefix, the folder that the message box names.
work=$WINEPREFIX/drive_c/Jantrel
rm -rf "$work"
trap 'rm -rf "$work"; end_wineserver' EXIT
# The sessions' registry is one of the script's own, empty at first (RegistryKeys_win.cpp takes
# the hives from under this key), never the prefix's hives.
export JANTREL_TEST_REGISTRY_KEY='Software\JantrelScreenshots'

made=()
for language in en:1033 de:1031; do
  name=${language%%:*} lcid=${language##*:}
  for mode in move:RECORD seek:SEEK; do
    m=${mode%%:*} command=${mode##*:}
    run="$work/$name-$m"
    mkdir -p "$run/shots"
    printf 'answer\nat 1 2 3\nanswer R\n' >"$run/script"
    # Seek mode stores its point counter in the information file: a folder in its place makes
    # the counter fail, which the message box reports.
    [ "$m" = seek ] && mkdir "$run/part.ini"
    timeout 60 wine reg delete "HKCU\\$JANTREL_TEST_REGISTRY_KEY" /f >"$run/reg.out" 2>&1 \
      </dev/null || true
    (cd "$run" && LC_ALL=C.UTF-8 timeout 120 wine "$host" --in-process --command "$command" \
      --language "$lcid" --info part.ini --script script --screenshot shots \
      >"$run/out" 2>"$run/err" </dev/null) || true
    case $m in
      move) wanted=(agent-window) ;;
      seek) wanted=(agent-window-disabled message-box) ;;
    esac
    for picture in "${wanted[@]}"; do
      [ -f "$run/shots/$picture.png" ] ||
        fail_loudly "no $picture.png from the $name $m session: $(tr -d '\r' <"$run/err")"
      cp "$run/shots/$picture.png" "$out/win-$name-$m-$picture.png"
      made+=("win-$name-$m-$picture.png")
    done
  done
done
timeout 60 wine reg delete "HKCU\\$JANTREL_TEST_REGISTRY_KEY" /f >"$logs/reg-screenshots.out" \
  2>&1 </dev/null || true
# The same pixels with a palette: a few KB a picture.
(cd "$out" && python3 "$root/scripts/png-palette.py" "${made[@]}")
