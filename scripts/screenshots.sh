#!/usr/bin/env bash
# Makes the README's pictures of the agent window and the message box with
# `jantrel-host --screenshot`, on the tests' fixed offscreen screen (1024 x 768, 96 dpi):
# move and seek mode, English and German.
#
# usage: scripts/screenshots.sh [JANTREL-HOST] [FOLDER]   (defaults: build/bin/jantrel-host, docs/images)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
host=$(realpath "${1:-$root/build/bin/jantrel-host}")
out=$(realpath -m "${2:-$root/docs/images}")
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM="offscreen:configfile=$root/tests/fixtures/offscreen-1024x768.json"
export QT_ENABLE_HIGHDPI_SCALING=0 XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
mkdir -m 700 "$XDG_RUNTIME_DIR"

printf 'answer\nat 1 2 3\nanswer R\n' >"$work/script"
for language in en:1033 de:1031; do
  name=${language%%:*} lcid=${language##*:}
  for mode in move:RECORD seek:SEEK; do
    m=${mode%%:*} command=${mode##*:}
    shots="$work/$name-$m"
    mkdir "$shots"
    # Seek mode stores its point counter in the information file: a folder in its place makes
    # the counter fail, which the message box reports.
    run="$work/run-$name-$m"
    mkdir "$run"
    [ "$m" = seek ] && mkdir "$run/part.ini"
    (cd "$run" && "$host" --command "$command" --language "$lcid" --info part.ini \
      --script "$work/script" --screenshot "$shots" >/dev/null 2>&1) || true
    for picture in "$shots"/*.png; do
      cp "$picture" "$out/$name-$m-$(basename "$picture")"
    done
  done
done
ls "$out"
