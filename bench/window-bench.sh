#!/usr/bin/env bash
# The game in its window under a virtual display (Xvfb), measured from outside the process:
#   start    exec to the first frame shown (median of 5 starts; the loading scene's timed steps come later)
#   welcome  the first start's screen left idle: CPU of the process over N s
#   menu     the main menu left idle: CPU over N s (and the CPU a frame shown, for a screen that cannot keep up)
#   song     a duel's song playing: CPU over N s, frames shown a second, p50/p95/max time between frames
#   songs    ten songs in a row in one process, each left after 8 s: resident memory back on the main menu
#            after each one, against the first
# and for every run the peak resident memory (VmHWM).
#
#   bench/window-bench.sh [-r RENDERER] [-n SECONDS] [-k DIR] [-p DIR] [-g RIFFDUEL] [-s RIFFDUEL_SERVER] [SCENARIO...]
#     -r  the renderer asked of SDL (SDL_RENDER_DRIVER: opengl, opengles2, software); default: SDL's choice
#     -n  seconds measured on each screen (default 15)
#     -p  records a profile of each measured screen with perf into DIR/<screen>.perf
#     -k  keeps the runs' logs, frame times and pictures in DIR, and the profile made on the way
#         (RIFFDUEL_DRAW_STATS=1 adds the game's own figures of drawing to its log)
#     -g, -s  the programs (default: build/release of this tree)
#
# Frame times come from a small library preloaded into the game (bench/window/present-log.c) that notes when
# each frame is shown, so any build of the game is measured alike. Needs Xvfb, sqlite3 and a C compiler. The account
# service listens on its fixed port: the runs have a network of their own (unshare) where the system allows
# one, else they take the gallery's lock.
set -uo pipefail
if [ -z "${RD_BENCH_OWN_NET:-}" ] && unshare -rn true 2>/dev/null; then
  exec env RD_BENCH_OWN_NET=1 unshare -rn bash "$0" "$@"
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
renderer="" seconds=15 keep="" profile_dir=""
game="$root/build/release/app/riffduel"
server_bin="$root/build/release/server/riffduel-server"
usage() {
  sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}
while getopts "r:n:k:p:g:s:h" o; do
  case $o in
    p) profile_dir=$(mkdir -p "$OPTARG" && cd "$OPTARG" && pwd) ;;
    r) renderer=$OPTARG ;;
    k) keep=$OPTARG ;;
    n) seconds=$OPTARG ;;
    g) game=$OPTARG ;;
    s) server_bin=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
scenarios=("$@")
((${#scenarios[@]})) || scenarios=(start welcome menu song songs)
for b in "$game" "$server_bin"; do [ -x "$b" ] || { echo "window-bench: no program $b (build it first)" >&2; exit 2; }; done
command -v Xvfb >/dev/null || { echo "window-bench: no Xvfb" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid="" server_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if [ -n "$keep" ]; then
    mkdir -p "$keep" && cp -r "$work"/*.log "$work"/*.frames "$work"/*.shots "$work"/base.data "$keep"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -shared -fPIC -o "$work/present-log.so" "$here/window/present-log.c" -ldl ||
  { echo "window-bench: cannot build the frame logger" >&2; exit 2; }

display=""
for n in $(seq 201 260); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "window-bench: no free X display number" >&2; exit 2; }
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
[ -n "$renderer" ] && export SDL_RENDER_DRIVER="$renderer"

if [ -n "${RD_BENCH_OWN_NET:-}" ]; then
  ip link set lo up
else
  exec 9>"${TMPDIR:-/tmp}/riffduel-gallery.lock"
  flock 9
fi
services="$work/services"
mkdir -p "$services"
"$server_bin" --data "$services" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$services/certs/ca.pem" ] && (exec 3<>/dev/tcp/127.0.0.1/48443) 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "window-bench: the account service did not start" >&2; exit 1; }
  sleep 0.1
done

tick=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
status() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status" 2>/dev/null; }
now() { date +%s%N; }

# launch NAME PROFILE [ARGS...]: the game on a copy of PROFILE (a folder, or "" for a fresh install).
launch() {
  local name=$1 profile=$2
  shift 2
  rm -rf "$work/$name.data"
  if [ -n "$profile" ]; then cp -r "$profile" "$work/$name.data"; else mkdir -p "$work/$name.data"; fi
  mkdir -p "$work/$name.shots"
  (
    now >"$work/$name.exec"
    RIFFDUEL_DATA_DIR="$work/$name.data" RIFFDUEL_CA_BUNDLE="$services/certs/ca.pem" \
      RD_PRESENT_LOG="$work/$name.frames" LD_PRELOAD="$work/present-log.so" exec "$game" "$@"
  ) >"$work/$name.log" 2>&1 &
  game_pid=$!
}
# The game's tour of steps (JSON objects, one per argument), its pictures in NAME.shots.
tour() {
  local name=$1
  shift
  local IFS=,
  echo "{\"steps\": [$*]}" >"$work/$name.json"
}
# Waits for a picture of the tour; false when the game ended or 120 s passed first.
await() {
  for _ in $(seq 2400); do
    [ -e "$1" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
finish() {
  wait "$game_pid" 2>/dev/null
  game_pid=""
}
fail() {
  echo "window-bench: $1 (log: $2)" >&2
  tail -5 "$2" >&2
  kill "$game_pid" 2>/dev/null
  finish
}
# Frame statistics between two wall-clock times (ns): frames a second, p50, p95 and max interval in ms.
frames() {
  awk -v a="$2" -v b="$3" '$1 >= a && $1 <= b { if (n) d[n] = ($1 - p) / 1e6; p = $1; n++ }
    END { m = n - 1; if (m < 1) { print "no frames"; exit }
          for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (d[j] < d[i]) { t = d[i]; d[i] = d[j]; d[j] = t }
          printf "%.1f frames/s, p50 %.1f ms, p95 %.1f ms, max %.1f ms", n / ((b - a) / 1e9), d[int(m * 0.5) + 1],
            d[int(m * 0.95) + 1], d[m] }' "$1"
}

step() { echo "{\"wait\": \"$1\"${2:+, \"tap\": \"$2\"}${3:+, $3}}"; }
back_to_menu=("$(step "Canvas GUI/uiWelcomeBack" "Canvas GUI/uiWelcomeBack/btnLetsRock" '"settle": 2.5')")
menu_to_song=(
  "$(step "Canvas GUI/uiBandEquipToPlay" "Canvas GUI/uiBandEquipToPlay/btnContinue")"
  "$(step "Canvas GUI/uiWorldMap" "Canvas GUI/uiWorldMap/pins/pin0")"
  "$(step "Canvas GUI/uiLocationDuelTour/chooseNbPlayers" "Canvas GUI/uiLocationDuelTour/chooseNbPlayers/btnDuel")"
  "$(step "Canvas GUI/uiLocationDuelTour/songsForDuel" "Canvas GUI/uiLocationDuelTour/songsForDuel/songsList/gridWithElements/song10/unlockObjs/btnSelect")"
  "$(step "Canvas GUI/uiSongInfo" "Canvas GUI/uiSongInfo/btnGoPlay")"
  "$(step "Canvas GUI/uiWearLuckyCharm" "Canvas GUI/uiWearLuckyCharm/btnNotNow")"
)
song_to_menu=(
  "$(step "Canvas GUI/uiPauseGame/btnContinue" "Canvas GUI/uiPauseGame/btnQuit")"
  "$(step "Canvas GUI/uiPauseGame/panelQuestionQuit" "Canvas GUI/uiPauseGame/panelQuestionQuit/btnYes")"
)
hold="$(step "" "" "\"settle\": $((seconds + 3))")"

# A profile that has been through the welcome: later starts open on the welcome back.
launch base "" --tour "$root/tools/desktop/gallery/welcome.json" "$work/base.shots"
finish
[ -s "$work/base.data/prefs.sqlite" ] || { echo "window-bench: the welcome road failed" >&2; tail "$work/base.log" >&2; exit 1; }
profile="$work/base.data"
# Each duel costs an entry fee and a use of each rented contract ("entry,level,2,uses"): the account gets
# enough of both for the songs in a row, in the service's own store.
uses="cash = 100000"
for col in guitars:, basses:, drums:, band_members:?; do
  c=${col%%:*} s=${col#*:}
  uses+=", $c = replace(replace($c, '${s}2${s}4', '${s}2${s}99'), '${s}2${s}9', '${s}2${s}99')"
done
sqlite3 "$services/accounts.sqlite" "UPDATE accounts SET $uses" ||
  { echo "window-bench: cannot give the account its cash" >&2; exit 1; }

echo "window-bench: renderer ${renderer:-(SDL picks)}, $seconds s a screen, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
idle() {  # idle NAME PROFILE STEPS...: the CPU of the screen the steps lead to, over N s
  local name=$1 prof=$2
  shift 2
  tour "$name" "$@" "$hold"
  launch "$name" "$prof" --tour "$work/$name.json" "$work/$name.shots"
  await "$work/$name.shots/mark.png" || { fail "$name: the screen was not reached" "$work/$name.log"; return; }
  local c0 t0 c1 t1
  c0=$(cpu "$game_pid") t0=$(now)
  if [ -n "$profile_dir" ]; then
    perf record -q -g -p "$game_pid" -o "$profile_dir/$name.perf" -- sleep "$seconds" >/dev/null 2>&1
  else
    sleep "$seconds"
  fi
  c1=$(cpu "$game_pid") t1=$(now)
  local hwm
  hwm=$(status "$game_pid" VmHWM)
  finish
  # A screen that cannot keep up shows fewer frames: the CPU a frame shown compares runs at other rates.
  local shown
  shown=$(awk -v a="$t0" -v b="$t1" '$1 >= a && $1 <= b { n++ } END { print n + 0 }' "$work/$name.frames")
  printf "%-8s CPU %5.1f %% of a core (%s a frame shown); %s; peak RSS %.1f MB\n" "$name" \
    "$(echo "($c1 - $c0) * 100 / $tick / (($t1 - $t0) / 1000000000)" | bc -l)" \
    "$( ((shown > 0)) && printf "%.1f ms" "$(echo "($c1 - $c0) * 1000 / $tick / $shown" | bc -l)" || echo "none")" \
    "$(frames "$work/$name.frames" "$t0" "$t1")" "$(echo "$hwm / 1024" | bc -l)"
}

for s in "${scenarios[@]}"; do
  case $s in
    start)
      times=()
      for i in 1 2 3 4 5; do
        launch "start$i" "$profile" --frames 3
        finish
        first=$(head -1 "$work/start$i.frames" 2>/dev/null)
        [ -n "$first" ] && times+=("$(((first - $(cat "$work/start$i.exec")) / 1000000))")
      done
      ((${#times[@]})) || { echo "start    no frame shown (log: $work/start1.log)"; continue; }
      sorted=$(printf "%s\n" "${times[@]}" | sort -n | tr '\n' ' ')
      echo "start    exec to the first frame shown: median $(printf "%s\n" "${times[@]}" | sort -n |
        sed -n "$(((${#times[@]} + 1) / 2))p") ms (runs: $sorted)"
      ;;
    welcome)
      idle welcome "" "$(step "Canvas GUI/uiWelcomeNewPlayer" "" '"settle": 2.5, "shot": "mark"')"
      ;;
    menu)
      idle menu "$profile" "${back_to_menu[@]}" "$(step "Canvas GUI/uiMainMenu" "" '"settle": 2, "shot": "mark"')"
      ;;
    song)
      idle song "$profile" "${back_to_menu[@]}" \
        "$(step "Canvas GUI/uiMainMenu" "Canvas GUI/uiMainMenu/btnPlay" '"settle": 1.5')" "${menu_to_song[@]}" \
        "$(step "Canvas GUI/uiInGame/btnPause" "" '"settle": 3, "shot": "mark"')"
      ;;
    songs)
      steps=("${back_to_menu[@]}")
      for k in $(seq 0 10); do
        steps+=("$(step "Canvas GUI/uiMainMenu" "Canvas GUI/uiMainMenu/btnPlay" "\"settle\": 2, \"shot\": \"menu$k\"")")
        ((k == 10)) && break
        steps+=("${menu_to_song[@]}" "$(step "Canvas GUI/uiInGame/btnPause" "Canvas GUI/uiInGame/btnPause" '"settle": 8')"
          "${song_to_menu[@]}")
      done
      tour songs "${steps[@]}" "$(step "" "" '"settle": 3')"
      launch songs "$profile" --tour "$work/songs.json" "$work/songs.shots"
      rss=() hwm=0
      for k in $(seq 0 10); do
        await "$work/songs.shots/menu$k.png" || { fail "songs: no main menu after song $k" "$work/songs.log"; break; }
        rss+=("$(status "$game_pid" VmRSS)")
        hwm=$(status "$game_pid" VmHWM)
      done
      kill "$game_pid" 2>/dev/null
      finish
      ((${#rss[@]} > 1)) || continue
      line=""
      for k in $(seq 1 $((${#rss[@]} - 1))); do line+=" $(echo "${rss[$k]} / 1024" | bc -l | xargs printf "%.1f")"; done
      printf "songs    RSS on the main menu before any song %.1f MB, after each song:%s MB; last - first %+.1f MB; peak %.1f MB\n" \
        "$(echo "${rss[0]} / 1024" | bc -l)" "$line" "$(echo "(${rss[-1]} - ${rss[1]}) / 1024" | bc -l)" \
        "$(echo "$hwm / 1024" | bc -l)"
      ;;
    *) echo "window-bench: unknown scenario $s" >&2 ;;
  esac
done
