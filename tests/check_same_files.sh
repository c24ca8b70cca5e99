#!/usr/bin/env bash
# Compares files of the same name in two folders byte for byte, e.g. the language libraries of the
# Windows build with the Linux build's:
#   check_same_files.sh FOLDER OTHER_FOLDER NAME...
# Exits 77 (skipped) when OTHER_FOLDER lacks one of them, which is the case until both builds
# exist; a file of FOLDER that is missing is a failure.
set -euo pipefail
folder=$1 other=$2
shift 2
for name in "$@"; do
  if [ ! -f "$other/$name" ]; then
    echo "skipped: $other/$name does not exist (build that folder first)"
    exit 77
  fi
done
bad=0
for name in "$@"; do
  if [ ! -f "$folder/$name" ]; then
    echo "missing: $folder/$name" >&2
    bad=1
  elif ! cmp -s "$folder/$name" "$other/$name"; then
    echo "differs: $folder/$name and $other/$name" >&2
    bad=1
  else
    echo "same: $name"
  fi
done
exit $bad
