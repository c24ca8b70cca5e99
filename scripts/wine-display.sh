# shellcheck shell=bash disable=SC2154  # $build and $logs are the sourcing script's
# Sourced by the scripts that run the Windows programs under Wine on a real X server: an Xvfb
# screen of 1024 x 768 pixels at 96 dpi (started by xvfb-run -a, which runs the sourcing script
# again inside it), and a prefix of its own beside the headless one (build-windows/wineprefix-x11;
# scripts/wine-prefix.sh keeps build-windows/wineprefix on the null driver): Wine's X11 graphics
# driver, every window in Wine's virtual desktop of 1024 x 768 pixels (Xvfb runs no window
# manager: the desktop draws the frames), 96 dots per inch, without Mono and Gecko, Wine's
# debugger off. The prefix's wineserver ends when the sourcing script exits, before Xvfb does.
#
# Every wine command writes into files, never into a pipe (scripts/wine-prefix.sh says why).
#
# Needs: $build (the Windows build folder) and $logs (a folder for the logs); source it before
# any change of folder, as it starts the script again (by its name as given) under xvfb-run with the
# same arguments. A script started by a script on the display shares its display and prefix. Defines
# fail_loudly, stop_wineserver, end_wineserver and desktop_place, and makes the prefix ready.

display_screen="-screen 0 1024x768x24 -dpi 96"
boot_timeout=300

fail_loudly() {
  echo "windows on a display: $*" >&2
  echo "windows on a display: Wine could not run the programs; nothing counts as passed" >&2
  exit 1
}

for tool in wine wineboot wineserver xvfb-run xauth xdotool; do
  command -v "$tool" >/dev/null || fail_loudly "$tool is not installed (scripts/install-deps.sh)"
done

# Once outside Xvfb: the script again, inside a new Xvfb server on a free display number. A
# script that a script on the display runs (JANTREL_WINE_DISPLAY=ready) uses that display and
# its prefix as they are.
if [ -z "${JANTREL_WINE_DISPLAY:-}" ]; then
  export JANTREL_WINE_DISPLAY=inside
  exec xvfb-run -a -s "$display_screen" bash "$0" "$@"
fi
unset WAYLAND_DISPLAY
[ -n "${DISPLAY:-}" ] || fail_loudly "xvfb-run gave no DISPLAY"

export WINEPREFIX=$build/wineprefix-x11
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# Prints the place of Wine's virtual desktop on the X screen ("X Y"), waiting for it up to 30 s.
# Without a window manager it sits at the screen's top left corner; Windows' screen coordinates
# are the desktop's own.
desktop_place() {
  local desktop
  desktop=$(timeout 30 xdotool search --sync --name ' - Wine desktop$' 2>/dev/null | head -n1) ||
    true
  [ -n "$desktop" ] || fail_loudly "Wine's virtual desktop did not appear on $DISPLAY"
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$desktop" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  if [ "$WIDTH" != 1024 ] || [ "$HEIGHT" != 768 ]; then
    fail_loudly "Wine's virtual desktop is ${WIDTH}x$HEIGHT pixels, not 1024x768"
  fi
  echo "$X $Y"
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
  stop_wineserver "$logs/wineserver-x11-end.out" || true
}

if [ "$JANTREL_WINE_DISPLAY" != ready ]; then
  trap end_wineserver EXIT
  # A wineserver left over from an earlier run (killed, or stopped) would serve this one, on
  # the display of that run: it ends first.
  stop_wineserver "$logs/wineserver-x11-leftover.out" ||
    fail_loudly "the wineserver of $WINEPREFIX does not end within 60 s (a stopped or hung" \
      "wineserver? end it by its process id)"

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "making the Wine prefix $WINEPREFIX"
    if ! timeout "$boot_timeout" wineboot -i >"$logs/wineboot-x11.out" 2>&1 </dev/null; then
      cat "$logs/wineboot-x11.out" >&2
      fail_loudly "wineboot -i failed for $WINEPREFIX (remove it to start again)"
    fi
  fi

  # The settings, each "key|value|type|data".
  settings=(
    'HKCU\Software\Wine\Drivers|Graphics|REG_SZ|x11'
    'HKCU\Software\Wine\Explorer|Desktop|REG_SZ|Default'
    'HKCU\Software\Wine\Explorer\Desktops|Default|REG_SZ|1024x768'
    'HKCU\Control Panel\Desktop|LogPixels|REG_DWORD|96'
  )
  for setting in "${settings[@]}"; do
    IFS='|' read -r key value type data <<<"$setting"
    if ! timeout "$boot_timeout" wine reg add "$key" /v "$value" /t "$type" /d "$data" /f \
      >"$logs/reg-add-x11.out" 2>&1 </dev/null; then
      cat "$logs/reg-add-x11.out" >&2
      fail_loudly "wine reg add '$key' $value failed (a broken prefix? remove $WINEPREFIX)"
    fi
  done
  # As scripts/wine-prefix.sh: IPAGothic for the Japanese texts, when installed. It then draws
  # the Latin texts of the dialog faces as well (a backslash as a yen sign): a script that shows
  # no Japanese text and wants Wine's own dialog face sets JANTREL_WINE_JAPANESE_FACE=0.
  if [ "${JANTREL_WINE_JAPANESE_FACE:-1}" = 0 ]; then
    timeout "$boot_timeout" wine reg delete 'HKCU\Software\Wine\Fonts\Replacements' \
      /v "MS UI Gothic" /f >"$logs/reg-add-font-x11.out" 2>&1 </dev/null || true
  elif fc-list 2>/dev/null | grep -q "ipag.ttf"; then
    timeout "$boot_timeout" wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
      /v "MS UI Gothic" /d IPAGothic /f >"$logs/reg-add-font-x11.out" 2>&1 </dev/null ||
      fail_loudly "wine reg add of the Japanese face failed"
  fi
  # The settings count from the next start of the wineserver: the desktop and the graphics
  # driver start anew with them, on this display.
  stop_wineserver "$logs/wineserver-x11-restart.out" ||
    fail_loudly "the wineserver of $WINEPREFIX does not end within 60 s"

  marker=jantrel-wine-runs-on-a-display
  if ! timeout "$boot_timeout" wine cmd /c echo "$marker" >"$logs/probe-x11.out" 2>&1 \
    </dev/null || ! grep -q "$marker" "$logs/probe-x11.out"; then
    cat "$logs/probe-x11.out" >&2
    fail_loudly "wine cannot start a program in $WINEPREFIX"
  fi
  desktop_place >/dev/null
  export JANTREL_WINE_DISPLAY=ready
fi
