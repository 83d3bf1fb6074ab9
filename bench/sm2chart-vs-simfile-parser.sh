#!/usr/bin/env bash
# sm2chart against the npm package simfile-parser on the same step-chart files, side by side in one run, on two
# sets: the folder's files (sm2chart converts every file in one process, simfile-parser parses every file in one
# node process), and one large step chart of 47 MB made of the folder's files over and over. Prints the median
# wall time of each and the ratio, then the peak resident memory of each (one more run of each, under GNU time).
#
#   bench/sm2chart-vs-simfile-parser.sh [FOLDER] [RUNS] [LARGE_RUNS]
#     FOLDER      a folder of step-chart files (*.sm); default: the shared step charts beside the clone
#     RUNS        runs of each on the folder's files (default 15); the first of each is a warm-up, not counted
#     LARGE_RUNS  runs of each on the large chart (default 5), counted the same way
#   SM2CHART=<path> picks the tool (default: build/release/tools/sm2chart of this tree).
#
# simfile-parser is installed into a temporary folder that is removed at the end, with the large chart and every
# output; node, npm and GNU time come from Debian (installed with apt when missing).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="${1:-}"
runs="${2:-15}"
large_runs="${3:-5}"
if [[ -z "$folder" ]]; then
  for d in "$here/../shared/data/stepcharts" "$here/../../shared/data/stepcharts"; do
    [[ -d "$d" ]] && folder="$d" && break
  done
fi
if [[ -z "$folder" || ! -d "$folder" ]]; then
  echo "usage: $0 [FOLDER] [RUNS] [LARGE_RUNS]  (no folder of step charts found)" >&2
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

missing=()
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[[ -x /usr/bin/time ]] || missing+=(time)
if ((${#missing[@]})); then
  echo "installing Debian's ${missing[*]}" >&2
  sudo=""
  [[ "$(id -u)" != 0 ]] && sudo="sudo"
  $sudo apt-get install -y "${missing[@]}" >&2
fi

tmp="$(mktemp -d)"
trap 'rm -rf "${tmp:?}"' EXIT
npm install --prefix "$tmp/npm" --no-audit --no-fund --silent simfile-parser >&2

# simfile-parser reads a pack: one folder per song, each holding its step chart.
mkdir -p "$tmp/pack" "$tmp/out"
for f in "${files[@]}"; do
  name="$(basename "$f")"
  mkdir -p "$tmp/pack/${name%.*}"
  ln -s "$(realpath "$f")" "$tmp/pack/${name%.*}/$name"
done
# The large chart: the folder's files one after another, again and again, up to 47 MB; a pack of that one song.
large="$tmp/large/large/large.sm"
mkdir -p "$(dirname "$large")"
while (($(stat -c %s "$large" 2>/dev/null || echo 0) < 47 * 1024 * 1024)); do cat "${files[@]}" >>"$large"; done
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
# Peak resident memory of one command in KB.
peak() {
  /usr/bin/time -f %M -o "$tmp/peak" "$@" >/dev/null
  cat "$tmp/peak"
}
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ms() { awk -v us="$1" 'BEGIN {printf "%.2f ms", us / 1000}'; }
mb() { awk -v kb="$1" 'BEGIN {printf "%.1f MB", kb / 1024}'; }

read -r parsed charts < <(node "$tmp/npm/parse.mjs" "$tmp/pack")
if ((parsed != ${#files[@]})); then
  echo "$0: simfile-parser read $parsed of ${#files[@]} files" >&2
  exit 1
fi
read -r _ large_charts < <(node "$tmp/npm/parse.mjs" "$tmp/large")
"$sm2chart" --out "$tmp/out" "${files[@]}"

# One set side by side: the median wall times, then the peak memory of each tool. Each run of sm2chart writes
# into a folder of its own, as a first conversion of a pack does (rewriting files in place adds the file
# system's flush of the replaced blocks, which is not conversion work); the folder goes after the run, so that
# the large chart's outputs do not pile up.
side_by_side() {
  local title="$1" n="$2" pack="$3"
  shift 3
  local ours=() theirs=() i a b
  for ((i = 0; i < n; i++)); do
    mkdir "$tmp/run"
    a=$(elapsed "$sm2chart" --out "$tmp/run" "$@")
    rm -rf "${tmp:?}/run"
    b=$(elapsed node "$tmp/npm/parse.mjs" "$pack")
    ((i == 0)) && continue
    ours+=("$a")
    theirs+=("$b")
  done
  local m_ours m_theirs
  m_ours=$(median "${ours[@]}")
  m_theirs=$(median "${theirs[@]}")
  mkdir "$tmp/run"
  peak_ours=$(peak "$sm2chart" --out "$tmp/run" "$@")
  rm -rf "${tmp:?}/run"
  peak_theirs=$(peak node "$tmp/npm/parse.mjs" "$pack")
  echo "$title; median of $((n - 1)) runs each"
  echo "  sm2chart, one process:            $(ms "$m_ours")"
  echo "  simfile-parser, one node process: $(ms "$m_theirs")"
  awk -v a="$m_ours" -v b="$m_theirs" 'BEGIN {printf "  sm2chart is %.1f times as fast\n", b / a}'
  echo "  peak memory: sm2chart $(mb "$peak_ours"), simfile-parser $(mb "$peak_theirs")"
}

bytes=$(cat "${files[@]}" | wc -c)
side_by_side "${#files[@]} step-chart files ($((bytes / 1024)) KB, $charts charts) from $folder" "$runs" "$tmp/pack" \
  "${files[@]}"
large_bytes=$(stat -c %s "$large")
side_by_side "one step chart of $(mb $((large_bytes / 1024))) ($large_charts charts as simfile-parser keeps them)" \
  "$large_runs" "$tmp/large" "$large"
awk -v kb="$peak_ours" -v input="$large_bytes" \
  'BEGIN {printf "  sm2chart above the size of its input: %.1f MB (at most 64 MB)\n", (kb * 1024 - input) / 1048576}'
