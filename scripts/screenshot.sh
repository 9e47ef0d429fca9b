#!/usr/bin/env bash
# Takes a screenshot of the desktop program under Xvfb: the main frame with
# a calendar grid, an information and a calculator window open, arranged
# as they open. Usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT.png]
# Needs xvfb-run, xdotool and ImageMagick's import.
set -eu
cd "$(dirname "$0")/.."
scripts/ensure-deps.sh screenshot
build="${1:-build}"
out="${2:-$build/screenshot.png}"
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$build/bin/lumorask" ] || { echo "screenshot.sh: $build/bin/lumorask not built" >&2; exit 1; }

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp "$build/bin/G_KAL.GK3" "$data/"
if [ -f "$build/bin/LumoRask.HLP" ]; then cp "$build/bin/LumoRask.HLP" "$data/"; fi
if [ -x "$build/bin/lumo" ]; then "$build/bin/lumo" --dir "$data" demo >/dev/null 2>&1 || true; fi

inner=$(mktemp)
trap 'rm -rf "$data" "$inner"' EXIT
cat >"$inner" <<'INNER'
set -eu
program="$1"; out="$2"
LUMORASK_DIR="$3" "$program" &
pid=$!
for _ in $(seq 50); do
  window=$(xdotool search --name "LumoRask für Windows" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "screenshot.sh: the main window did not appear" >&2; kill "$pid"; exit 1; }
xdotool windowsize "$window" 1280 760 windowmove "$window" 0 0
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
for keys in F9 ctrl+F9 shift+F9; do
  xdotool key --window "$window" "$keys"
  sleep 0.4
done
sleep 0.8
import -window root -crop 1280x760+0+0 "$out"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
# A date with holidays and moon phases to look at would be nicer, but the
# windows show the calendar's current date: today.
xvfb-run -a -s "-screen 0 1280x760x24" bash "$inner" "$PWD/$build/bin/lumorask" "$out" "$data"
echo "screenshot written to $out"
