#!/usr/bin/env bash
# sm2chart against the npm package simfile-parser on the same step-chart files, side by side in one run:
# sm2chart converts every file in one process, simfile-parser parses every file in one node process. Prints the
# median wall time of each and the ratio.
#
#   bench/sm2chart-vs-simfile-parser.sh [FOLDER] [RUNS]
#     FOLDER  a folder of step-chart files (*.sm); default: the shared step charts beside the clone
#     RUNS    runs of each (default 15); the first of each is a warm-up and not counted
#   SM2CHART=<path> picks the tool (default: build/release/tools/sm2chart of this tree).
#
# simfile-parser is installed into a temporary folder that is removed at the end; node and npm come from Debian
# (installed with apt when missing).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="${1:-}"
runs="${2:-15}"
if [[ -z "$folder" ]]; then
  for d in "$here/../shared/data/stepcharts" "$here/../../shared/data/stepcharts"; do
    [[ -d "$d" ]] && folder="$d" && break
  done
fi
if [[ -z "$folder" || ! -d "$folder" ]]; then
  echo "usage: $0 [FOLDER] [RUNS]  (no folder of step charts found)" >&2
  exit 2
fi
folder="$(realpath "$folder")"
sm2chart="${SM2CHART:-$here/build/release/tools/sm2chart}"
if [[ ! -x "$sm2chart" ]]; then
  echo "$0: no $sm2chart; build it with: cmake --build --preset release --target sm2chart" >&2
  exit 2
fi

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$folder" -maxdepth 1 -type f -name '*.sm' -print0 | sort -z)
if ((${#files[@]} == 0)); then
  echo "$0: no *.sm files in $folder" >&2
  exit 2
fi

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "installing Debian's nodejs and npm" >&2
  sudo=""
  [[ "$(id -u)" != 0 ]] && sudo="sudo"
  $sudo apt-get install -y nodejs npm >&2
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
npm install --prefix "$tmp/npm" --no-audit --no-fund --silent simfile-parser >&2

# simfile-parser reads a pack: one folder per song, each holding its step chart.
mkdir -p "$tmp/pack" "$tmp/out"
for f in "${files[@]}"; do
  name="$(basename "$f")"
  mkdir -p "$tmp/pack/${name%.*}"
  ln -s "$(realpath "$f")" "$tmp/pack/${name%.*}/$name"
done
cat >"$tmp/npm/parse.mjs" <<'EOF'
import { parsePack } from "simfile-parser";
const pack = parsePack(process.argv[2]);
let charts = 0;
for (const s of pack.simfiles) charts += Object.keys(s.charts).length;
console.log(`${pack.simfiles.length} ${charts}`);
EOF

# Wall time of one command in microseconds, without a process of its own for the clock.
elapsed() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null
  local t1=$EPOCHREALTIME
  echo $((${t1/./} - ${t0/./}))
}
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ms() { awk -v us="$1" 'BEGIN {printf "%.2f ms", us / 1000}'; }

read -r parsed charts < <(node "$tmp/npm/parse.mjs" "$tmp/pack")
if ((parsed != ${#files[@]})); then
  echo "$0: simfile-parser read $parsed of ${#files[@]} files" >&2
  exit 1
fi
"$sm2chart" --out "$tmp/out" "${files[@]}"

# Each run of sm2chart writes into a folder of its own, as a first conversion of a pack does (rewriting files
# in place adds the file system's flush of the replaced blocks, which is not conversion work).
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  mkdir "$tmp/out$i"
  a=$(elapsed "$sm2chart" --out "$tmp/out$i" "${files[@]}")
  b=$(elapsed node "$tmp/npm/parse.mjs" "$tmp/pack")
  ((i == 0)) && continue
  ours+=("$a")
  theirs+=("$b")
done
m_ours=$(median "${ours[@]}")
m_theirs=$(median "${theirs[@]}")
bytes=$(cat "${files[@]}" | wc -c)
echo "${#files[@]} step-chart files ($((bytes / 1024)) KB, $charts charts) from $folder; median of $((runs - 1)) runs each"
echo "  sm2chart, one process:            $(ms "$m_ours")"
echo "  simfile-parser, one node process: $(ms "$m_theirs")"
awk -v a="$m_ours" -v b="$m_theirs" 'BEGIN {printf "  sm2chart is %.1f times as fast\n", b / a}'
