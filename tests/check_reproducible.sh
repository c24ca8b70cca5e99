#!/usr/bin/env bash
# Builds a language library again in a folder of its own and compares it with the build's:
# the same sources must give the same bytes.
set -euo pipefail
llvm_rc=$1 lld_link=$2 rc=$3 dll=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$dll" .DLL)
# Both tools take an argument that begins with "/" for an option, so inputs are named relatively.
cp "$rc" "$work/$name.rc"
(cd "$work" && "$llvm_rc" /C 65001 /FO "$work/$name.res" "./$name.rc" &&
  "$lld_link" /nologo /dll /noentry /machine:x64 /brepro /implib:"$work/$name.lib" \
    /out:"$work/$name.DLL" "$name.res")
cmp "$dll" "$work/$name.DLL"
echo "$name.DLL: reproducible"
