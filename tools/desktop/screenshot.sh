#!/usr/bin/env bash
# Runs the game in a virtual X display and writes a PNG of its window.
#   tools/desktop/screenshot.sh [riffduel binary] [out.png] [frames before the shot]
set -euo pipefail
cd "$(dirname "$0")/../.."
game="${1:-build/release/app/riffduel}"
out="${2:-build/screenshot.png}"
after="${3:-180}"
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1280x800x24" "$game" --screenshot "$out" --screenshot-after "$after" --frames "$((after + 2))"
[ -s "$out" ] || { echo "no screenshot was written" >&2; exit 1; }
echo "$out"
