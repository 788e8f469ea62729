#!/usr/bin/env bash
# Builds the Windows program on this machine: installs what is missing, builds Qt's qtbase for
# mingw-w64 from Debian's source package once (kept in a cache folder outside the work tree),
# then tessaly.exe with its data folder and its tests, and last the program as a user gets it:
# the folder Tessaly/ in the build folder and the same folder zipped beside it
# (Tessaly-<version>-windows-x64.zip). With --test it also runs the tests under wine on a
# virtual display (scripts/windows-tests.sh).
#
#   scripts/build-windows.sh [--test]
#
# TESSALY_WINDOWS_BUILD_DIR   the project's build folder (build-windows)
# TESSALY_WINDOWS_CACHE       where Qt and the other sources for Windows are kept
#                             (${XDG_CACHE_HOME:-~/.cache}/tessaly)
# TESSALY_JOBS                parallel jobs (all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

run_tests=0
[ "${1:-}" = "--test" ] && run_tests=1

windows_packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64 libz-mingw-w64-dev
  wine wine64 dpkg-dev librsvg2-bin icoutils xvfb xauth
  # The Windows tests: a local HTTPS server and its test certificates.
  python3 openssl
)
bash scripts/setup.sh "${windows_packages[@]}"

jobs=${TESSALY_JOBS:-$(nproc)}
cache=${TESSALY_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaly}
qt_version=6.4.2
qt_package=qt6-base=6.4.2+dfsg-10
pugixml_package=pugixml
qt=$cache/qt-$qt_version-mingw
sources=$cache/sources
build=${TESSALY_WINDOWS_BUILD_DIR:-build-windows}
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
mkdir -p "$cache" "$sources"

seconds() { date +%s; }
report() { echo "build-windows: $1 took $(( $(seconds) - $2 )) s"; }

# Fetches a Debian source package into $sources/<name>. apt checks the archive's signature and
# the files' hashes; the deb-src lines exist only in a temporary folder of our own, made from
# the machine's own package sources, so the user's apt configuration is left as it was.
fetch_source() {
  local package=$1 name=${1%%=*} tmp
  [ -d "$sources/$name" ] && return 0
  tmp=$(mktemp -d)
  mkdir -p "$tmp/parts" "$tmp/lists/partial" "$tmp/cache/archives/partial" "$tmp/unpack"
  # apt downloads as its own user where there is one.
  chmod 755 "$tmp"
  if [ "$(id -u)" = 0 ] && id _apt >/dev/null 2>&1; then chown -R _apt "$tmp"; fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" >"$tmp/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >>"$tmp/parts/system.list"
  done
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$tmp/parts"
              -o Dir::State::Lists="$tmp/lists" -o Dir::Cache="$tmp/cache")
  apt-get "${opts[@]}" -qq update
  (cd "$tmp/unpack" && apt-get "${opts[@]}" -qq --download-only source "$package")
  local dsc
  dsc=$(ls "$tmp/unpack"/*.dsc | head -1)
  # apt has checked the files against the archive's signed index.
  (cd "$tmp/unpack" && dpkg-source --no-check -x "$dsc" "$sources/$name.partial" >/dev/null 2>&1)
  mv "$sources/$name.partial" "$sources/$name"
  rm -rf "$tmp" "$sources"/*.orig.tar.*
}

# qtbase for Windows with Debian's own Qt host tools (moc, rcc, uic of the same version).
# Only what the program and its tests use: Core, Gui (with OpenGL), Widgets, Network,
# PrintSupport, Concurrent, Test.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_dbus=OFF -DFEATURE_openssl=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_sql=OFF -DFEATURE_xml=OFF
  -DFEATURE_opengl=ON -DFEATURE_printsupport=ON -DFEATURE_concurrent=ON -DFEATURE_testlib=ON
)
qt_stamp="$qt_version ${qt_options[*]}"
if [ ! -f "$qt/.tessaly-built" ] || [ "$(cat "$qt/.tessaly-built")" != "$qt_stamp" ]; then
  start=$(seconds)
  fetch_source "$qt_package"
  report "fetching the qtbase source" "$start"
  start=$(seconds)
  rm -rf "$qt" "$cache/qt-build"
  cmake -S "$sources/qt6-base" -B "$cache/qt-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt" "${qt_options[@]}" \
    >"$cache/qt-configure.log"
  cmake --build "$cache/qt-build" --parallel "$jobs" >"$cache/qt-build.log"
  cmake --install "$cache/qt-build" >/dev/null
  echo "$qt_stamp" >"$qt/.tessaly-built"
  rm -rf "$cache/qt-build"
  report "building qtbase for Windows" "$start"
fi

fetch_source "$pugixml_package"
# Qt's own texts in the interface languages: platform-independent, from Debian's package.
mkdir -p "$qt/translations"
cp -u /usr/share/qt6/translations/qtbase_*.qm "$qt/translations/"

start=$(seconds)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_BUILD_TESTS=ON -DTESSALY_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DTESSALY_PUGIXML_SOURCE="$sources/pugixml" -DTESSALY_QT_SOURCE="$sources/qt6-base" >/dev/null
cmake --build "$build" --parallel "$jobs"
report "building Tessaly for Windows" "$start"

# The program as a user gets it, without debug information, and zipped.
start=$(seconds)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
delivered=$build/Tessaly
zip=Tessaly-$version-windows-x64.zip
rm -rf "$delivered" "$build"/Tessaly-*-windows-x64.zip
cmake --install "$build" --prefix "$delivered" >/dev/null
find "$delivered" -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.so' \) \
  -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
(cd "$build" && cmake -E tar cf "$zip" --format=zip Tessaly)
echo "build-windows: $delivered ($(du -sh "$delivered" | cut -f1)), $build/$zip ($(du -h "$build/$zip" | cut -f1))"
report "making the delivered folder and its zip" "$start"

if [ "$run_tests" = 1 ]; then
  start=$(seconds)
  bash scripts/windows-tests.sh "$build"
  report "the Windows tests under wine" "$start"
fi
