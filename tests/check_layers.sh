#!/usr/bin/env bash
# Fails when a folder of the system's own code includes a Qt, POSIX or D-Bus header, or a
# header of a folder above it. The folders, from the bottom up:
#
#   platform <- automation <- settings <- strings <- util <- ui <- window <- agent <- host
#
# bus/ (the D-Bus bridge) sits on automation and platform; only host/ may use it. com/ (the COM
# bridge of the Windows build) sits there too.
# A file's layer is its first folder under src/: platform/forms/ and platform/system/ are
# platform/, whatever their back end.
# Every source file is read, whatever its extension; an include is read whether it names its
# header in quotes or in angle brackets, with comments or ".." in it.
set -u
# Letter ranges in the patterns below are ASCII ranges, whatever the caller's locale.
export LC_ALL=C
src=$(cd "$1" && pwd)
status=0

# The folders each folder may include, besides itself.
declare -A below=(
  [platform]=""
  [automation]="platform"
  [bus]="automation platform"
  [com]="automation platform"
  [settings]="automation platform"
  [strings]="settings automation platform"
  [util]="strings settings automation platform"
  [ui]="util strings settings automation platform"
  [window]="ui util strings settings automation platform"
  [agent]="window ui util strings settings automation platform"
  [host]="bus com agent window ui util strings settings automation platform"
)

# Headers that only platform/, bus/ and com/ may include: Qt (by class name, module folder or the
# lower-case file name), POSIX and the C library's locale, D-Bus, and Windows (the SDK's headers
# and the C runtime's system ones, in any letter case, as Windows' file names are).
system_only='^(Q[A-Za-z0-9_]*(\.h)?|Qt[A-Za-z0-9_]*/.*|q[a-z0-9_]*\.h|unistd\.h|fcntl\.h|sys/.*|dbus/.*|pthread\.h|dlfcn\.h|signal\.h|dirent\.h|pwd\.h|grp\.h|poll\.h|termios\.h|spawn\.h|sched\.h|semaphore\.h|syslog\.h|netdb\.h|netinet/.*|arpa/.*|locale\.h|clocale|xlocale\.h|langinfo\.h)$'

windows_only='^(windows|windowsx|winbase|windef|winnt|winuser|wingdi|winreg|winerror|winsock2?|ws2tcpip|wincon|winternl|winioctl|winnls|winver|wtypes|commctrl|commdlg|shellapi|shlobj|shlwapi|shobjidl|objbase|objidl|ole2|oleauto|olectl|oaidl|ocidl|unknwn|combaseapi|htmlhelp|tchar|io|direct|process|conio|share|lmcons|accctrl|aclapi|sddl|psapi|tlhelp32|dbghelp|mmsystem|synchapi|processthreadsapi|fileapi|handleapi|errhandlingapi|libloaderapi|sysinfoapi|winsvc|rpc|rpcndr|comdef|atlbase|comutil|wrl(/.*)?)\.h$'

# Sets `resolved` to the path a header names, with "." and ".." resolved (relative to the
# including file's folder when it begins with "." or ".."). No subshells: the check reads every
# include of the tree.
resolve() {
  local header=$1 folder=$2 part
  local -a parts=() out=()
  if [[ $header == ./* || $header == ../* ]]; then header="${folder#"$src"/}/$header"; fi
  IFS=/ read -r -a parts <<<"$header"
  for part in "${parts[@]}"; do
    case $part in
      ""|.) ;;
      ..) [ ${#out[@]} -gt 0 ] && unset 'out[${#out[@]}-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  local IFS=/
  resolved="${out[*]}"
}

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"]'

while IFS= read -r -d '' file; do
  relative=${file#"$src"/}
  folder=${relative%%/*}
  if [ "$folder" = "$relative" ]; then continue; fi  # a file at the top, such as CMakeLists
  if [ -z "${below[$folder]+known}" ]; then
    echo "src/$folder/ has no place in the layers: add it to $(basename "$0")"
    status=1
    continue
  fi
  allowed=" $folder ${below[$folder]} "
  number=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ $line == *"#"*include* ]] || continue
    # Drop /* ... */ comments, then take the name between the quotes or the angle brackets.
    text=$line
    while [[ $text == *"/*"*"*/"* ]]; do
      rest=${text#*"/*"}
      text="${text%%"/*"*} ${rest#*"*/"}"
    done
    [[ $text =~ $include_pattern ]] || continue
    header=${BASH_REMATCH[1]}
    if [[ $folder != platform && $folder != bus && $folder != com ]]; then
      if [[ $header =~ $system_only ]]; then
        echo "Qt, POSIX or D-Bus header outside platform/ and bus/: $relative:$number:$line"
        status=1
        continue
      fi
      lower=${header,,}
      if [[ $lower =~ $windows_only ]]; then
        echo "Windows header outside platform/ and com/: $relative:$number:$line"
        status=1
        continue
      fi
    fi
    resolve "$header" "${file%/*}"
    included=${resolved%%/*}
    if [ "$included" != "$resolved" ] && [ -n "${below[$included]+known}" ] &&
       [[ "$allowed" != *" $included "* ]]; then
      echo "upward include: $relative:$number:$line"
      status=1
    fi
  done <"$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' \
           -o -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.inc' -o -name '*.ipp' \
           -o -name '*.tpp' \) -print0 | sort -z)

[ $status = 0 ] && echo "layers are kept"
exit $status
