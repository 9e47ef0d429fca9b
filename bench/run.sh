#!/usr/bin/env bash
# Builds lumo_bench in release mode and runs every case for both engines,
# printing one table. Arguments go to lumo_bench, for example
#   bench/run.sh --sizes=10000,100000        smaller sizes only
#   bench/run.sh --cases=list_month,pack     some cases only
# The stores are built under $LUMO_BENCH_DIR/lumo-bench (default: the
# system's temp directory) and removed at the end; the 1 000 000 size needs
# about 1 GB of room there.
set -eu
cd "$(dirname "$0")/.."
# The store cases run the sqlite3 program beside lumo; the bench stage of
# ensure-deps.sh installs it with the rest (as root; else it says what to run).
scripts/ensure-deps.sh bench
build="${LUMO_BENCH_BUILD:-build-bench}"
jobs=$(nproc)
# The machine is shared: at most four compile jobs.
[ "$jobs" -gt 4 ] && jobs=4
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMO_BENCH=ON >/dev/null
cmake --build "$build" --target lumo_bench lumo -j "$jobs"
exec "$build/bin/lumo_bench" --table "$@"
