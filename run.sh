#!/usr/bin/env bash
# Builds the program and starts it on a demo data directory in the build tree.
set -eu
cd "$(dirname "$0")"
scripts/ensure-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
exec build/bin/lumo info "$(date +%F)"
