#!/usr/bin/env bash
# Pictures of the calendar grid, a list window and a day overview in the
# Fusion style: light, dark, and light at a scale factor of 2, on a demo
# office. Usage: scripts/theme-screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$build/theme-screenshots}"
cmake --build "$build" --target theme_screenshots lumo calendar_definition >/dev/null
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp "$build/bin/G_KAL.GK3" "$build/bin/LumoRask.HLP" "$data/"
"$build/bin/lumo" --dir "$data" demo >/dev/null
export LUMORASK_DIR="$data" QT_QPA_PLATFORM=offscreen
"$build/bin/theme_screenshots" light "$out/fusion-light.png"
"$build/bin/theme_screenshots" dark "$out/fusion-dark.png"
QT_SCALE_FACTOR=2 "$build/bin/theme_screenshots" light "$out/fusion-light-scale2.png"
echo "screenshots written to $out"
