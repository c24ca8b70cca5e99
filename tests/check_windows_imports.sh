#!/usr/bin/env bash
# Checks that every .exe in a folder imports system DLLs only: the C++ runtime, libgcc and
# winpthread are linked into the programs (-static), so a program runs from a folder that holds
# nothing but itself and the language libraries.
#   check_windows_imports.sh OBJDUMP FOLDER
# OBJDUMP is x86_64-w64-mingw32-objdump. A folder without programs is a failure: a check that
# looked at nothing proves nothing.
set -euo pipefail
# DLL names are ASCII and compared without regard to case in the C locale: in a Turkish one the
# lower case of "I" is no ASCII letter, and ADVAPI32.dll would be no system DLL.
export LC_ALL=C
objdump=$1 folder=$2

# The DLLs that come with every Windows (and with Wine), compared without regard to case.
system_dlls=(kernel32 msvcrt ucrtbase 'api-ms-win-[a-z0-9-]+' user32 advapi32 gdi32 shell32 ole32
  oleaut32 ws2_32 comctl32 comdlg32 shlwapi version winmm uxtheme imm32 rpcrt4 bcrypt crypt32
  secur32 userenv ntdll hhctrl)
system_dll="^($(IFS='|'; echo "${system_dlls[*]}"))\.(dll|ocx)\$"

shopt -s nullglob nocaseglob
programs=("$folder"/*.exe)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no .exe in $folder: nothing was checked" >&2
  exit 1
fi

bad=0
for program in "${programs[@]}"; do
  if ! dump=$("$objdump" -p "$program" 2>&1); then
    echo "cannot read the imports of $program: $dump" >&2
    bad=1
    continue
  fi
  names=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$dump" | tr -d '\r')
  if [ -z "$names" ]; then
    echo "$(basename "$program"): imports no DLL at all, which no Windows program does" >&2
    bad=1
    continue
  fi
  while IFS= read -r name; do
    lower=$(tr '[:upper:]' '[:lower:]' <<<"$name")
    if ! grep -qE "$system_dll" <<<"$lower"; then
      echo "not a system DLL: $(basename "$program") imports $name" >&2
      bad=1
    fi
  done <<<"$names"
done
if [ $bad = 0 ]; then
  echo "${#programs[@]} programs import system DLLs only"
fi
exit $bad
