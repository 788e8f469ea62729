#!/usr/bin/env bash
# Fuzzes one reader of outside input under AddressSanitizer and UBSan for a bounded time:
#   scripts/fuzz.sh import [seconds]   the import files (CSV and XLSX)
#   scripts/fuzz.sh sync [seconds]     the sync service's answers and the blobs
#   scripts/fuzz.sh backup [seconds]   backup files
# seconds: 120 when not given. Installs clang-14 and libclang-rt-14-dev when missing. Findings land
# in $build/<target>-fuzz-findings/; keep each one, once fixed, in the target's regressions folder
# below, named after what it found: the test command replays every kept input.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?"which reader: import, sync or backup"}
seconds=${2:-120}
build=${TESSALY_FUZZ_BUILD_DIR:-build-fuzz}
cxx=${TESSALY_FUZZ_CXX:-clang++-14}

case "$target" in
  import) seeds=tests/import/data/fuzz-seeds kept=tests/import/data/fuzz-regressions dict=tests/fuzz/import.dict ;;
  sync) seeds=tests/sync/data/fuzz-seeds kept=tests/sync/data/fuzz-regressions dict=tests/fuzz/sync.dict ;;
  backup) seeds=tests/records/data/backup-fuzz-seeds kept=tests/records/data/backup-fuzz-regressions dict= ;;
  *) echo "No fuzz target named $target (import, sync or backup)." >&2; exit 2 ;;
esac

bash scripts/setup.sh clang-14 libclang-rt-14-dev
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSALY_BUILD_FUZZ=ON -DTESSALY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "${target}_fuzz"

corpus="$build/$target-fuzz-corpus" # grows from run to run; not committed
findings="$build/$target-fuzz-findings"
mkdir -p "$corpus" "$findings"

jobs=${TESSALY_FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
# Leaks are findings (LeakSanitizer after every input), and so is any input that runs longer than
# 10 s or makes the reader take more than 2 GiB.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
"$build/tests/fuzz/${target}_fuzz" \
  -max_total_time="$seconds" -detect_leaks=1 -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  ${dict:+-dict="$dict"} -artifact_prefix="$findings/" \
  -fork="$jobs" -ignore_crashes=0 -print_final_stats=1 \
  "$corpus" "$seeds" "$kept"

if compgen -G "$findings/*" >/dev/null; then
  echo "Findings in $findings:" && ls -l "$findings"
  exit 1
fi
echo "No findings in ${seconds} s."
