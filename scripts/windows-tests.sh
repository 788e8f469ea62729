#!/usr/bin/env bash
# Runs the tests of the Windows build under wine, on a virtual display of its own, in a wine
# prefix of its own that is thrown away afterwards (nobody's registry, credentials or
# %APPDATA% is touched).
#
#   scripts/windows-tests.sh [BUILD_DIR] [ctest arguments...]
#
# Also used by scripts/windows-shots.sh through `source` for its set-up (wine_session_start).
set -euo pipefail

wine_session_start() {
  local qt=$1
  session=$(mktemp -d)
  export WINEPREFIX=$session/prefix WINEARCH=win64 WINEDEBUG=-all
  # Tests that change the prefix itself (its root store) run only in one of these.
  export TESSALY_WINE_SESSION=$session
  # Xvfb first: wine takes the size of its desktop from the display it finds at start.
  local display=99
  while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
  Xvfb :$display -screen 0 2560x1600x24 -nolisten tcp >"$session/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=:$display
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done
  # No Mono or Gecko installers: the tests need neither.
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
  # A crash ends the program at once with a failure, instead of waiting in wine's debugger
  # until the test's time-out: without a debugger named wine starts winedbg all the same, so one
  # that does not exist is named.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
    /d no-debugger.exe /f >/dev/null 2>&1
  # Windows that wine's X11 driver leaves unmanaged show at once (managed ones cost 2 s each).
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # The host's tests record the title bar's requests in a dwmapi.dll of their own.
  wine reg add 'HKCU\Software\Wine\AppDefaults\host_tests.exe\DllOverrides' /v dwmapi /d native /f \
    >/dev/null 2>&1
  wine_set_dpi 96
  local winpath=()
  for dir in "$qt/bin" "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll | xargs dirname)" \
             "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll | xargs dirname)"; do
    winpath+=("Z:$(realpath "$dir" | tr / '\\')")
  done
  WINEPATH=$(IFS=';'; echo "${winpath[*]}")
  export WINEPATH
}

wine_set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w
}

wine_session_end() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$session"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  cd "$(dirname "$0")/.."
  build=${1:-build-windows}
  shift || true
  qt=$(sed -n 's/^TESSALY_QT_BIN:INTERNAL=\(.*\)\/bin$/\1/p' "$build/CMakeCache.txt")
  wine_session_start "$qt"
  trap wine_session_end EXIT
  jobs=${TESSALY_JOBS:-$(nproc)}
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600 "$@"
  # The window at the DPI that wine reports, as a monitor at 125 % and 150 % would; and at 150 %
  # the confirmation's fonts, which Qt then sets otherwise.
  if [ $# -eq 0 ]; then
    for dpi in 120 144; do
      wine_set_dpi $dpi
      (cd "$build/tests/host" && TESSALY_EXPECTED_DPI=$dpi wine ./host_tests.exe \
        --gtest_filter='Win32WindowAtTheSystemsDpi.*' --gtest_brief=1)
      echo "host window at $dpi DPI: passed"
    done
    (cd "$build/tests/host" && wine ./windows_document_tests.exe -platform windows --gtest_brief=1)
    echo "the confirmation's fonts at 144 DPI: passed"
  fi
fi
