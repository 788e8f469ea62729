#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds Tessaly with its tests (warnings are errors)
# and runs every test, then builds and runs them all once more under AddressSanitizer and
# UndefinedBehaviorSanitizer; last builds the Windows program and runs its tests under wine
# (scripts/build-windows.sh, which builds Qt for Windows once into a cache folder).
#   TESSALY_JOBS        parallel jobs (default: every core)
#   TESSALY_BUILD_DIR   the build folder (default: build); the sanitizer build goes beside it (-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${TESSALY_BUILD_DIR:-build}
asan_build=${build}-asan
jobs=${TESSALY_JOBS:-$(nproc)}

step_start=$SECONDS
step() {
  echo "== $1"
  step_start=$SECONDS
}
step_done() { echo "== $1: $((SECONDS - step_start)) s"; }

step "Formatting (clang-format 14, .clang-format)"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
else
  mapfile -t sources < <(find app bench exchange host platform records sync tests ui \
    \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
fi
mapfile -t differ < <(printf '%s\0' "${sources[@]}" |
  xargs -0 -r -P "$jobs" -n 8 sh -c 'for f; do [ ! -f "$f" ] || clang-format-14 "$f" | cmp -s - "$f" || echo "$f"; done' _ |
  sort)
if [ ${#differ[@]} -gt 0 ]; then
  echo "These files differ from their clang-format-14 form (clang-format-14 -i FILE... formats them):"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
step_done "Formatting: ${#sources[@]} files"

export QT_QPA_PLATFORM=offscreen

step "Build ($build, warnings are errors)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_BUILD_TESTS=ON \
  -DTESSALY_WERROR=ON -DTESSALY_SANITIZE=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"
step_done "Build"

step "Tests"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300
step_done "Tests"

# Leaks are faults too; the suppressions name only leaks inside the libraries we use.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

step "Build under AddressSanitizer and UndefinedBehaviorSanitizer ($asan_build)"
cmake -S . -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_BUILD_TESTS=ON \
  -DTESSALY_SANITIZE=ON -DTESSALY_WERROR=OFF >/dev/null
cmake --build "$asan_build" --parallel "$jobs"
step_done "Sanitizer build"

step "Tests under the sanitizers"
ctest --test-dir "$asan_build" --output-on-failure --parallel "$jobs" --timeout 300
step_done "Sanitizer tests"

step "Windows build (mingw-w64)"
bash scripts/build-windows.sh
step_done "Windows build"

step "Windows tests under wine"
bash scripts/windows-tests.sh "${TESSALY_WINDOWS_BUILD_DIR:-build-windows}"
step_done "Windows tests"
