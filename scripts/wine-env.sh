#!/usr/bin/env bash
# Runs one command with Wine made ready for it, then ends what it made:
#   scripts/wine-env.sh [--desktop WxH] [--dpi N] COMMAND [ARG...]
# The command gets DISPLAY (a private Xvfb, 1024x768x24 unless --desktop sizes it) and WINEPREFIX
# (a private 64-bit prefix with Wine's own fonts, so that GDI draws "MS Sans Serif" from its bitmap
# face, not a substitute).
# --desktop runs every window inside one Wine virtual desktop of that size, on a screen of the same
# size: a frame that is easy to capture without a window manager. --dpi N gives the prefix the
# system dpi N (96 to 480), as winecfg does: a dense screen. The options come in any order. The
# command's exit status is the script's.
#
# A fresh prefix takes about 30 s. With QUENLOW_WINE_TEMPLATE=DIR the first run makes a ready
# prefix there and every later run starts from a copy of it.
set -euo pipefail

bad() { echo "wine-env.sh: $1" >&2; exit 2; }
desktop=""
dpi=""
while [ $# -gt 0 ]; do
  case $1 in
    --desktop)
      desktop=${2:-}
      [[ $desktop =~ ^[0-9]+x[0-9]+$ ]] || bad "bad desktop size '$desktop' (e.g. 800x600)"
      shift 2
      ;;
    --dpi)
      dpi=${2:-}
      if ! [[ $dpi =~ ^[0-9]{2,3}$ ]] || ((10#$dpi < 96 || 10#$dpi > 480)); then
        bad "bad dpi '$dpi' (a whole number from 96 to 480)"
      fi
      dpi=$((10#$dpi))
      shift 2
      ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: wine-env.sh [--desktop WxH] [--dpi N] COMMAND [ARG...]" >&2; exit 2; }
for tool in wine wineserver Xvfb; do
  command -v "$tool" >/dev/null || { echo "wine-env.sh: $tool is not installed" >&2; exit 2; }
done

export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
xvfb_pid=""
export WINEPREFIX="$work/prefix"

cleanup() {
  # Only this prefix's server: other prefixes on the machine are left alone.
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    timeout 20 wineserver -w 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb picks a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 "${desktop:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  grep -q . "$work/display" 2>/dev/null && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
number=$(head -n 1 "$work/display" 2>/dev/null || true)
[ -n "$number" ] || { echo "wine-env.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

# A new prefix in $1, with Wine's own fonts in its Fonts folder.
make_prefix() {
  WINEPREFIX=$1 timeout 180 wineboot -i >/dev/null 2>&1 || { echo "wine-env.sh: wineboot failed" >&2; return 1; }
  WINEPREFIX=$1 timeout 60 wineserver -w
  cp /usr/share/wine/fonts/* "$1/drive_c/windows/Fonts/"
}

if [ -n "${QUENLOW_WINE_TEMPLATE:-}" ]; then
  mkdir -p "$QUENLOW_WINE_TEMPLATE"
  (
    flock 9
    if [ ! -f "$QUENLOW_WINE_TEMPLATE/ready" ]; then
      rm -rf "$QUENLOW_WINE_TEMPLATE/prefix"
      make_prefix "$QUENLOW_WINE_TEMPLATE/prefix"
      touch "$QUENLOW_WINE_TEMPLATE/ready"
    fi
    cp -a "$QUENLOW_WINE_TEMPLATE/prefix" "$WINEPREFIX"
  ) 9>"$QUENLOW_WINE_TEMPLATE/lock"
else
  make_prefix "$WINEPREFIX"
fi

# The classic colour scheme, which quenlow-render draws with on Linux, in place of Wine's light
# one: the program takes the system's colours, and the tests compare its window with the render.
scheme=(Scrollbar "192 192 192" Background "0 128 128" ActiveTitle "0 0 128" InactiveTitle "128 128 128"
  Menu "192 192 192" Window "255 255 255" WindowFrame "0 0 0" MenuText "0 0 0" WindowText "0 0 0"
  TitleText "255 255 255" ActiveBorder "192 192 192" InactiveBorder "192 192 192" AppWorkSpace "128 128 128"
  Hilight "0 0 128" HilightText "255 255 255" ButtonFace "192 192 192" ButtonShadow "128 128 128"
  GrayText "128 128 128" ButtonText "0 0 0" InactiveTitleText "192 192 192" ButtonHilight "255 255 255"
  ButtonDkShadow "0 0 0" ButtonLight "223 223 223" InfoText "0 0 0" InfoWindow "255 255 225"
  ButtonAlternateFace "0 0 0" HotTrackingColor "0 0 255" GradientActiveTitle "16 132 208"
  GradientInactiveTitle "181 181 181" MenuHilight "0 0 128" MenuBar "192 192 192")
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Colors]\r\n'
  for ((i = 0; i < ${#scheme[@]}; i += 2)); do printf '"%s"="%s"\r\n' "${scheme[i]}" "${scheme[i + 1]}"; done
} >"$work/colors.reg"
wine reg import "$(winepath -w "$work/colors.reg" 2>/dev/null)" >/dev/null 2>&1
if [ -n "$desktop" ]; then
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop" /f >/dev/null
fi
if [ -n "$dpi" ]; then
  # Where winecfg keeps the system dpi. Wine's next start sees it differ from the dpi its font
  # setup was made for (HKCU\Software\Wine\Fonts) and maps the font names for the new one.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
fi
timeout 60 wineserver -w

status=0
"$@" || status=$?
exit "$status"
