#!/usr/bin/env bash
# Pictures of the calendar grid, a list window and a day overview in the
# Fusion style: light, dark, and light at a scale factor of 2, and the help
# window in the dark theme, on a demo office.
# Usage: scripts/theme-screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
# (relative folders are taken from where the script is called)
set -eu
absolute() { case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac; }
root="$(cd "$(dirname "$0")/.." && pwd)"
build=$(absolute "${1:-$root/build}")
out=$(absolute "${2:-$build/theme-screenshots}")
[ -f "$build/CMakeCache.txt" ] || { echo "theme-screenshots: $build is no build folder" >&2; exit 1; }
cd "$root"
cmake --build "$build" --target theme_screenshots lumo calendar_definition >/dev/null
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp "$build/bin/G_KAL.GK3" "$build/bin/LumoRask.HLP" "$data/"
"$build/bin/lumo" --dir "$data" demo >/dev/null
export LUMORASK_DIR="$data" QT_QPA_PLATFORM=offscreen
"$build/bin/theme_screenshots" light "$out/fusion-light.png"
"$build/bin/theme_screenshots" dark "$out/fusion-dark.png" "$out/fusion-dark-help.png"
QT_SCALE_FACTOR=2 "$build/bin/theme_screenshots" light "$out/fusion-light-scale2.png"
echo "screenshots written to $out"
