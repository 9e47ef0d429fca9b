#!/usr/bin/env bash
# Builds and runs every test: the full build with the UI tests, the core
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of
# each fuzz target, built with the sanitizer build of the core.
set -eu
cd "$(dirname "$0")"
scripts/ensure-deps.sh test

jobs=$(nproc)
fuzz_seconds="${LUMO_FUZZ_SECONDS:-15}"
failed=0

echo "== build and test (release with debug info)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_CORE_ONLY=OFF -DLUMO_FUZZ=OFF \
  -DLUMO_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs") || failed=1

echo "== installed files and the Debian package"
scripts/check-install.sh build || failed=1

echo "== core under AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzz targets"
# One clang build serves both: the core tests run under the sanitizers, and
# the same instrumented core links the libFuzzer targets.
# A folder configured with another compiler is started afresh: CMake would
# wipe its cache on the compiler change and with it the options given here.
if [ -f build-asan/CMakeCache.txt ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMO_CORE_ONLY=ON -DLUMO_FUZZ=ON -DLUMO_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-O1 -fno-sanitize-recover=all" >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs") || failed=1

if ls fuzz/*_fuzz.cc >/dev/null 2>&1; then
  echo "== fuzz targets, ${fuzz_seconds}s each"
  # Each run starts from the shipped seeds alone with a fixed seed, so that
  # it is repeatable; what it finds new goes into the build folder, and so
  # does any crash file.
  mkdir -p build-asan/fuzz-artifacts
  for target in build-asan/bin/*_fuzz; do
    name=$(basename "$target")
    corpus="build-asan/fuzz-corpus/$name"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    seeds="fuzz/seeds/${name%_fuzz}"
    [ -d "$seeds" ] || { echo "fuzz $name: no seeds in $seeds"; failed=1; continue; }
    if "$target" -seed=1 -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build-asan/fuzz-artifacts/$name-" \
        "$corpus" "$seeds" >"build-asan/fuzz-$name.log" 2>&1; then
      echo "fuzz $name: ok"
    else
      echo "fuzz $name: FAILED"; tail -n 40 "build-asan/fuzz-$name.log"; failed=1
    fi
  done
fi

if [ "$failed" -ne 0 ]; then
  echo "SOME TESTS FAILED"
  exit 1
fi
echo "ALL TESTS PASSED"
