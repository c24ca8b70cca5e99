# Sourced by the scripts that run the Windows programs under Wine: a prefix of the build's own
# (build-windows/wineprefix, never ~/.wine), 64-bit, headless with the null graphics driver,
# without Mono and Gecko (which would ask through a window on first start), Wine's debugger off
# (a crashing program ends at once instead of waiting for it), and the prefix's wineserver ended
# when the sourcing script exits.
#
# Wine's background services inherit the standard output of the first program of a prefix and
# keep it open until the wineserver ends: a pipe from a wine command would never close. Every
# wine command therefore writes into files, which are read afterwards.
#
# Needs: $build (the Windows build folder) and $logs (a folder for the logs). Defines
# fail_loudly, stop_wineserver and end_wineserver, and makes the prefix ready.

boot_timeout=300

export WINEPREFIX=$build/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

fail_loudly() {
  echo "windows: $*" >&2
  echo "windows: Wine could not run the programs; nothing counts as passed" >&2
  exit 1
}

# Ends the prefix's wineserver and waits until it has gone, each step bounded: false when it
# does not end (a stopped or hung wineserver answers no request, and would hang every wine
# command). The output goes to the file $1.
stop_wineserver() {
  local status=0
  timeout 60 wineserver -k >>"$1" 2>&1 || status=$?
  [ "$status" != 124 ] && timeout 60 wineserver -w >>"$1" 2>&1
}

end_wineserver() {
  if command -v wineserver >/dev/null; then
    stop_wineserver "$logs/wineserver-end.out" || true
  fi
}
trap end_wineserver EXIT

for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || fail_loudly "$tool is not installed (scripts/install-deps.sh)"
done

# A wineserver left over from an earlier run (killed, or stopped) would serve this one: it ends
# first.
stop_wineserver "$logs/wineserver-leftover.out" ||
  fail_loudly "the wineserver of $WINEPREFIX does not end within 60 s (a stopped or hung" \
    "wineserver? end it by its process id)"

# The prefix: made on first use (8 to 12 seconds), then headless with the null graphics driver.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  if ! timeout "$boot_timeout" wineboot -i >"$logs/wineboot.out" 2>&1 </dev/null; then
    cat "$logs/wineboot.out" >&2
    fail_loudly "wineboot -i failed for $WINEPREFIX (remove it to start again)"
  fi
fi
if ! timeout "$boot_timeout" wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
  >"$logs/reg-add.out" 2>&1 </dev/null; then
  cat "$logs/reg-add.out" >&2
  fail_loudly "wine reg add of the null graphics driver failed" \
    "(a broken prefix? remove $WINEPREFIX)"
fi

# Texts in Japanese need a face with their glyphs behind the dialog faces. Wine links its dialog
# faces (Tahoma ...) to "MS UI Gothic" in every locale (and rewrites those links when the locale
# changes); IPAGothic (fonts-ipafont-gothic), when installed, stands in for that face.
if fc-list 2>/dev/null | grep -q "ipag.ttf"; then
  timeout "$boot_timeout" wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
    /v "MS UI Gothic" /d IPAGothic /f >"$logs/reg-add-font.out" 2>&1 </dev/null ||
    fail_loudly "wine reg add of the Japanese face failed"
fi
# The desktop of a new prefix may have started before the graphics driver was set: a new
# wineserver starts it again with the null driver.
stop_wineserver "$logs/wineserver-restart.out" ||
  fail_loudly "the wineserver of $WINEPREFIX does not end within 60 s"

# Wine itself runs a program and hands back its output and exit code.
marker=jantrel-wine-runs
if ! timeout "$boot_timeout" wine cmd /c echo "$marker" >"$logs/probe.out" 2>&1 </dev/null ||
  ! grep -q "$marker" "$logs/probe.out"; then
  cat "$logs/probe.out" >&2
  fail_loudly "wine cannot start a program in $WINEPREFIX"
fi
