#!/usr/bin/env bash
# Fails when a header of src/ uses, in its code, a name that the system's headers define as a
# macro (HKEY_CLASSES_ROOT, ERROR_SUCCESS, REG_SZ, WM_COMMAND, CreateDirectory, ...), unless
# platform/system/SystemNameMacros.h takes that macro away: such a name would be changed by the
# macro in a source that includes <windows.h> before our headers. Comments and string literals
# may name anything. Left out: the D-Bus bridge, the headers of the Qt back ends (Linux only),
# and the headers that include <windows.h> themselves (the _win.h headers of the Win32 back ends,
# the COM bridge's), which use the system's names as the system means them.
#   check_system_names.sh MINGW_CXX SRC_FOLDER
set -euo pipefail
export LC_ALL=C
compiler=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '#include <windows.h>\n#include <ole2.h>\n#include <oleauto.h>\n#include <htmlhelp.h>\n#include <shlobj.h>\n' \
  >"$work/system.cpp"
"$compiler" -dM -E "$work/system.cpp" |
  awk '$1 == "#define" && $2 ~ /^[A-Za-z_][A-Za-z0-9_]*$/ { print $2 }' | sort -u >"$work/macros"
grep -ohE '^#undef [A-Za-z_][A-Za-z0-9_]*' "$src/platform/system/SystemNameMacros.h" |
  cut -d' ' -f2 | sort -u >"$work/taken-away"

status=0
while IFS= read -r header; do
  grep -q '^#include <Q' "$header" && continue
  grep -q '^#include <windows.h>' "$header" && continue
  # The code's names: comments and string literals removed (a rough cut that is enough for our
  # headers: no raw strings, no /* */ across code).
  sed -e 's|//.*||' -e 's/"\([^"\\]\|\\.\)*"//g' "$header" |
    grep -ohwE '[A-Za-z_][A-Za-z0-9_]*' | sort -u >"$work/names"
  clashes=$(comm -12 "$work/macros" "$work/names" | comm -23 - "$work/taken-away" |
    grep -vx 'NOMINMAX' || true)
  if [ -n "$clashes" ]; then
    echo "${header#"$src"/}: names that <windows.h> defines as macros: $(echo $clashes)"
    status=1
  fi
done < <(find "$src" -name '*.h' ! -path "$src/bus/*" ! -name '*_win.h' | sort)
[ "$status" = 0 ] && echo "no header of src/ uses a name of the system's macros"
exit "$status"
