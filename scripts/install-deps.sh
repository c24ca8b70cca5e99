#!/usr/bin/env bash
# Installs the Debian 12 packages that Jantrel needs to build, test and run.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  # qt6-base-dev brings QtDBus as well (Qt6DBus for CMake).
  qt6-base-dev qt6-base-dev-tools libgl-dev
  dbus-x11 fonts-dejavu-core
  # The agent's server on D-Bus: private buses for the tests and scripts/run.sh
  # (dbus-daemon, dbus-run-session), the tools that call and inspect it (dbus-send, gdbus,
  # busctl; Debian 12 has busctl only in systemd), and the headers of the fuzz target.
  dbus-daemon dbus-bin libglib2.0-bin systemd libdbus-1-dev
  # The Python host of examples/python-host and its test: D-Bus and the GLib main loop for
  # Debian's /usr/bin/python3.
  python3 python3-dbus python3-gi
  # A real X server for the window test, and X input events as a person gives them.
  xvfb xauth xdotool
  # Glyphs for the Japanese texts (DejaVu has none).
  fonts-ipafont-gothic
  libgtest-dev libgmock-dev libbenchmark-dev
  llvm lld
  clang libclang-rt-14-dev
  locales
  # The Windows build (scripts/build-windows.sh): mingw-w64 with POSIX threads, GoogleTest's
  # sources to compile with it, and Wine to run the programs (scripts/test-windows.sh).
  g++-mingw-w64-x86-64-posix mingw-w64-tools googletest
  wine wine64 fonts-wine
)

# The locales that the tests run in: comma decimal separators (German, French), a multi-byte
# language (Japanese) and a language whose letter case differs from ASCII (Turkish).
test_locales=(de_DE.UTF-8 fr_FR.UTF-8 ja_JP.UTF-8 tr_TR.UTF-8)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# `locale -a` lists "de_DE.utf8" for de_DE.UTF-8.
installed_locales=$(locale -a)
generate=0
for l in "${test_locales[@]}"; do
  listed="${l%%.*}.utf8"
  if ! grep -qxF "$listed" <<<"$installed_locales"; then
    # Enable the locale in /etc/locale.gen (commented out or missing) and generate it below.
    if grep -qE "^# *$l UTF-8\$" /etc/locale.gen; then
      $SUDO sed -i -E "s/^# *($l UTF-8)\$/\1/" /etc/locale.gen
    elif ! grep -qxF "$l UTF-8" /etc/locale.gen; then
      echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    generate=1
  fi
done
if [ $generate = 1 ]; then
  $SUDO locale-gen
fi
