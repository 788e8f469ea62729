#!/usr/bin/env bash
# Screenshots of tessaly.exe under wine, as a user sees it: the welcome screen, then the sample
# data in the light and in the dark apps theme of Windows. The program of the delivered folder
# (BUILD_DIR/Tessaly, made by scripts/build-windows.sh), in a wine prefix of its own.
#
#   scripts/windows-shots.sh [OUTPUT_DIR] [BUILD_DIR] [DPI]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-/tmp/tessaly-windows-shots}")
build=${2:-build-windows}
dpi=${3:-96}
mkdir -p "$out"
bash scripts/setup.sh imagemagick xdotool >/dev/null

source scripts/windows-tests.sh
qt=$(sed -n 's/^TESSALY_QT_BIN:INTERNAL=\(.*\)\/bin$/\1/p' "$build/CMakeCache.txt")
wine_session_start "$qt"
trap wine_session_end EXIT
# tessaly.exe finds Qt beside it, as on a user's machine.
unset WINEPATH
[ "$dpi" = 96 ] || wine_set_dpi "$dpi"
# A user whose profile folder is not ASCII: the data is saved in C:\users\Dąbrowski and read back.
profile='C:\users\Dąbrowski'
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' /v AppData \
  /t REG_EXPAND_SZ /d "$profile\AppData\Roaming" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v AppData \
  /d "$profile\AppData\Roaming" /f >/dev/null 2>&1

personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
scale=$(( dpi * 100 / 96 ))
at() { echo $(( ($1 + 10) * scale / 100 )) $(( ($2 + 10) * scale / 100 )); }

start_program() {
  (cd "$build/Tessaly" && wine ./tessaly.exe >"$out/tessaly.log" 2>&1 &)
  for _ in $(seq 100); do
    xdotool search --name '^Tessaly$' >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 3
}

stop_program() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w || true
}

shot() {
  local geometry
  geometry=$(xdotool search --name '^Tessaly$' getwindowgeometry --shell | tr '\n' ' ')
  eval "$geometry"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/$1"
  echo "saved $out/$1"
}

wine reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 1 /f >/dev/null 2>&1
start_program
shot welcome-light.png
# "Try with sample data" on the welcome screen.
xdotool mousemove $(at 877 330) click 1
sleep 3
shot dashboard-light.png
stop_program

wine reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 0 /f >/dev/null 2>&1
start_program
shot dashboard-dark.png
stop_program

# The sample data that the first run saved and the second read back.
data="$WINEPREFIX/drive_c/users/Dąbrowski/AppData/Roaming/Velmora/Tessaly/tessaly"
ls "$data" >"$out/data-folder.txt"
echo "the data folder, $data:"
cat "$out/data-folder.txt"
