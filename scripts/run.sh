#!/usr/bin/env bash
# Installs what is missing, builds, and runs a scripted teach session through jantrel-host,
# printing the part program. Extra arguments go to jantrel-host (e.g. --trace).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/bin/jantrel-host --command SEEK --info "$work/part.ini" --script examples/teach.script "$@"
