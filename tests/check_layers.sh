#!/usr/bin/env bash
# Fails when a folder of the system's own code includes a Qt, POSIX or D-Bus header, or a
# header of a folder above it. The folders, from the bottom up:
#
#   platform <- automation <- settings <- strings <- util <- ui <- window <- agent <- host
#
# bus/ (the D-Bus bridge) sits on automation and platform; only host/ may use it.
set -u
src=$1
status=0

pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q[A-Za-z]*|Qt[A-Za-z]*/.*|unistd\.h|fcntl\.h|sys/.*|dbus/.*|pthread\.h|dlfcn\.h|signal\.h)>'
hits=$(grep -rnE "$pattern" "$src" --include='*.h' --include='*.cpp' \
        | grep -vE "^$src/(platform|bus)/" || true)
if [ -n "$hits" ]; then
  echo "Qt, POSIX or D-Bus headers outside platform/ and bus/:"
  echo "$hits"
  status=1
fi

# The folders each folder may include, besides itself.
declare -A below=(
  [platform]=""
  [automation]="platform"
  [bus]="automation platform"
  [settings]="automation platform"
  [strings]="settings automation platform"
  [util]="strings settings automation platform"
  [ui]="util strings settings automation platform"
  [window]="ui util strings settings automation platform"
  [agent]="window ui util strings settings automation platform"
  [host]="bus agent window ui util strings settings automation platform"
)

for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [ -z "${below[$folder]+known}" ]; then
    echo "src/$folder/ has no place in the layers: add it to $(basename "$0")"
    status=1
    continue
  fi
  allowed=" $folder ${below[$folder]} "
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    included=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${hit#*:*:}")
    if [[ "$allowed" != *" $included "* ]]; then
      echo "upward include: ${hit#"$src"/}"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir" \
             --include='*.h' --include='*.cpp' || true)
done

[ $status = 0 ] && echo "layers are kept"
exit $status
