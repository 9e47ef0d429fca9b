#!/usr/bin/env bash
# Builds and runs every test: the full build with the UI tests, the core
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of
# each fuzz target, built with the sanitizer build of the core. A failed run
# ends with what failed: each failed test with its first failure lines, each
# failed fuzz target, the failed install check.
set -eu
cd "$(dirname "$0")"
scripts/ensure-deps.sh test

jobs=$(nproc)
fuzz_seconds="${LUMO_FUZZ_SECONDS:-15}"
failures=()   # one line per failed stage or test, for the summary
details=()    # the first error lines belonging to each entry of failures

stage=""

# The summary at the end of a failed run. A step that stops the script (a
# failed configure or build) still gets it, with the stage it stopped in.
summary() {
  local rc=$?
  [ "$rc" -ne 0 ] || return 0
  echo
  echo "== what failed"
  [ -z "$stage" ] || echo "STOPPED in stage \"$stage\" (exit $rc)"
  local i
  for i in "${!failures[@]}"; do
    echo "FAILED: ${failures[$i]}"
    [ -z "${details[$i]}" ] || sed 's/^/    /' <<<"${details[$i]}"
  done
  echo "SOME TESTS FAILED"
}
trap summary EXIT

begin_stage() {
  stage="$1"
  echo "== $1"
}

failed() {
  failures+=("$1")
  details+=("$2")
}

# The first lines that say what went wrong in a test's output: the first
# GoogleTest or Qt Test failure or sanitizer report with a few lines after
# it; failing that, the first line that names an error; failing that, the
# output's last lines.
first_error_lines() {
  awk '
    { line[NR] = $0 }
    !strong && /: Failure$|^FAIL! |runtime error:|ERROR: [A-Za-z]*Sanitizer|Assertion .* failed|terminate called|Segmentation fault/ { strong = NR }
    !weak && /[Ee]rror|FAILED|Timeout/ { weak = NR }
    END {
      from = strong ? strong : weak
      if (!from) from = NR > 4 ? NR - 4 : 1
      for (i = from; i < from + 5 && i <= NR; i++) print line[i]
    }'
}

# Records every test the last ctest run in build folder $1 failed, with the
# first failure lines of its output.
collect_ctest_failures() {
  local dir="$1" list="$1/Testing/Temporary/LastTestsFailed.log" log="$1/Testing/Temporary/LastTest.log"
  if [ ! -s "$list" ]; then
    failed "ctest in $dir" "(no list of failed tests; see the output above)"
    return
  fi
  local name
  while IFS= read -r line; do
    name="${line#*:}"
    failed "test $name ($dir)" "$(awk -v name="$name" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " && substr($0, index($0, "Test: ") + 6) == name { mine = 1; next }
        mine && /^<end of output>$/ { exit }
        mine && out { print }
        mine && /^Output:$/ { getline; out = 1 }' "$log" | first_error_lines)"
  done <"$list"
}

run_ctest() {
  local dir="$1"
  shift
  (cd "$dir" && env "$@" ctest --output-on-failure -j "$jobs") || collect_ctest_failures "$dir"
}

begin_stage "build and test (release with debug info)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_CORE_ONLY=OFF -DLUMO_FUZZ=OFF \
  -DLUMO_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
run_ctest build

begin_stage "installed files and the Debian package"
install_log=build/check-install.log
if scripts/check-install.sh build >"$install_log" 2>&1; then
  cat "$install_log"
else
  cat "$install_log"
  failed "install check (log: $install_log)" "$(grep -m 3 '^check-install:' "$install_log" ||
    tail -n 5 "$install_log")"
fi

begin_stage "core under AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzz targets"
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
run_ctest build-asan ASAN_OPTIONS=detect_leaks=1

if ls fuzz/*_fuzz.cc >/dev/null 2>&1; then
  begin_stage "fuzz targets, ${fuzz_seconds}s each, side by side"
  # Each run starts from the shipped seeds alone with a fixed seed, so that
  # it is repeatable; what it finds new goes into the build folder, and so
  # does any crash file. Every target writes its own log, so that the runs
  # side by side do not mix their output.
  mkdir -p build-asan/fuzz-artifacts
  names=()
  pids=()
  for target in build-asan/bin/*_fuzz; do
    name=$(basename "$target")
    corpus="build-asan/fuzz-corpus/$name"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    seeds="fuzz/seeds/${name%_fuzz}"
    if [ ! -d "$seeds" ]; then
      echo "fuzz $name: no seeds in $seeds"
      failed "fuzz $name" "no seeds in $seeds"
      continue
    fi
    "$target" -seed=1 -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="build-asan/fuzz-artifacts/$name-" \
      "$corpus" "$seeds" >"build-asan/fuzz-$name.log" 2>&1 &
    names+=("$name")
    pids+=("$!")
  done
  for i in "${!pids[@]}"; do
    name="${names[$i]}"
    log="build-asan/fuzz-$name.log"
    if wait "${pids[$i]}"; then
      echo "fuzz $name: ok"
    else
      echo "fuzz $name: FAILED (log: $log)"
      tail -n 40 "$log"
      failed "fuzz $name (log: $log)" "$(grep -m 1 -A 4 'ERROR: \|runtime error:\|deadly signal\|Timeout\|out-of-memory' "$log" ||
        tail -n 5 "$log")"
    fi
  done
fi

stage=""
[ "${#failures[@]}" -eq 0 ] || exit 1
echo "ALL TESTS PASSED"
