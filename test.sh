#!/usr/bin/env bash
# Installs what the project needs, builds it, runs the whole suite, drives the
# real window end to end under Xvfb, runs the suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer, and runs every fuzz target
# for a short bounded time. Exits non-zero on any failure.
#
# Builds the Debian package and checks it with lintian.
#
#   VELMO_QUICK=1 ./test.sh     only the plain build, its suite and the end-to-end run
#   VELMO_FUZZ_SECONDS=N        seconds per fuzz target (default 20)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

bash scripts/install-deps.sh

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== build and test (RelWithDebInfo)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$JOBS"
ctest --test-dir build/release --output-on-failure -j"$JOBS"

echo "== end to end: the window in a real X server (Xvfb), driven with xdotool"
bash tests/e2e/window-e2e.sh build/release

if [ "${VELMO_QUICK:-0}" = "1" ]; then
  exit 0
fi

echo "== the Debian package, checked by lintian"
bash scripts/check-package.sh build/release

echo "== build and test under ASan + UBSan"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON \
  -DVELMO_BENCH=OFF >/dev/null
cmake --build build/asan -j"$JOBS"
ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1" \
  ctest --test-dir build/asan --output-on-failure -j"$JOBS"

echo "== fuzz targets"
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMO_FUZZ=ON -DVELMO_APP=OFF -DVELMO_TESTS=OFF -DVELMO_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$JOBS" --target fuzzers
SECONDS_PER=${VELMO_FUZZ_SECONDS:-20}
while read -r f; do
  [ -n "$f" ] || continue
  bin=$(find build/fuzz -type f -name "$f" -perm -u+x | head -n1)
  work="build/fuzz/corpus/$f"
  mkdir -p "$work"
  if [ -d "fuzz/corpus/$f" ]; then cp -r "fuzz/corpus/$f/." "$work/"; fi
  echo "-- $f (${SECONDS_PER}s)"
  "$bin" -max_total_time="$SECONDS_PER" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
    -artifact_prefix=build/fuzz/ \
    "$work" 2>build/fuzz/"$f".log || { tail -n 60 build/fuzz/"$f".log; exit 1; }
done < build/fuzz/fuzzers.txt

echo "all test stages passed"
