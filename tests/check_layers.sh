#!/usr/bin/env bash
# Fails when a folder of the system's own code includes a Qt, POSIX or D-Bus header.
set -u
src=$1
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q[A-Za-z]*|Qt[A-Za-z]*/.*|unistd\.h|fcntl\.h|sys/.*|dbus/.*|pthread\.h|dlfcn\.h|signal\.h)>'
hits=$(grep -rnE "$pattern" "$src" --include='*.h' --include='*.cpp' \
        | grep -vE "^$src/(platform|bus)/" || true)
if [ -n "$hits" ]; then
  echo "Qt, POSIX or D-Bus headers outside platform/ and bus/:"
  echo "$hits"
  exit 1
fi
echo "layers are kept"
