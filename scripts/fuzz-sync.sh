#!/usr/bin/env bash
# Fuzzes the sync client's reading of the service's answers and blobs under AddressSanitizer and
# UBSan for a bounded time.
#   scripts/fuzz-sync.sh [seconds]        default 120
# Installs clang-14 and libclang-rt-14-dev when missing. Findings land in $build/sync-fuzz-findings/;
# keep each one under tests/sync/data/fuzz-regressions/, named after what it found, once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${TESSALY_FUZZ_BUILD_DIR:-build-fuzz}
cxx=${TESSALY_FUZZ_CXX:-clang++-14}

bash scripts/setup.sh clang-14 libclang-rt-14-dev
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSALY_BUILD_FUZZ=ON -DTESSALY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target sync_fuzz

corpus="$build/sync-fuzz-corpus" # grows from run to run; not committed
findings="$build/sync-fuzz-findings"
mkdir -p "$corpus" "$findings"

jobs=${TESSALY_FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
"$build/tests/fuzz/sync_fuzz" \
  -max_total_time="$seconds" -detect_leaks=1 -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict=tests/fuzz/sync.dict -artifact_prefix="$findings/" \
  -fork="$jobs" -ignore_crashes=0 -print_final_stats=1 \
  "$corpus" tests/sync/data/fuzz-seeds tests/sync/data/fuzz-regressions

if compgen -G "$findings/*" >/dev/null; then
  echo "Findings in $findings:" && ls -l "$findings"
  exit 1
fi
echo "No findings in ${seconds} s."
