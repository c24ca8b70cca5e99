#!/usr/bin/env bash
# Installs what is missing, builds, and runs a scripted teach session, printing the part
# program. The agent runs as it does for real: the server `jantrel`, registered into a
# temporary registry store and services folder, started by a private D-Bus session bus when
# jantrel-host creates its RecordMove. Extra arguments go to jantrel-host (e.g. --trace;
# --in-process runs the agent linked into the host instead).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/services"
bash scripts/private-bus-config.sh "$work" "$work/services" >"$work/bus.conf"
# The registration goes into a copy of the registry store, so the user's own store is left as
# it is; the agent reads its settings from the copy.
store=${JANTREL_REGISTRY:-${XDG_CONFIG_HOME:-$HOME/.config}/hollerstam/registry.reg}
[ -f "$store" ] && cp "$store" "$work/registry.reg"
export JANTREL_REGISTRY="$work/registry.reg"
build/bin/jantrel --regserver --services "$work/services"
dbus-run-session --config-file="$work/bus.conf" -- \
  build/bin/jantrel-host --command SEEK --info "$work/part.ini" --script examples/teach.script "$@"
