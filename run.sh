#!/usr/bin/env bash
# Builds the program and starts it on a demo data directory in the build
# tree (build/demo), filled with a sample office the first time, with the
# list of all its appointments open.
set -eu
cd "$(dirname "$0")"
scripts/ensure-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_CORE_ONLY=OFF -DLUMO_FUZZ=OFF >/dev/null
# Only what is started here: the two programs and their data, not the tests.
cmake --build build -j "$(nproc)" --target programs

demo=build/demo
mkdir -p "$demo"
cp -f build/bin/G_KAL.GK3 "$demo/"
[ -f build/bin/LumoRask.HLP ] && cp -f build/bin/LumoRask.HLP "$demo/"
if [ ! -f "$demo/LUMO.TER" ]; then
  build/bin/lumo --dir "$demo" demo
fi
export LUMORASK_DIR="$PWD/$demo"
if [ -x build/bin/lumorask ]; then
  # Without a graphical session lumorask says so itself and ends.
  exec build/bin/lumorask --liste
fi
exec build/bin/lumo info "$(date +%F)"
