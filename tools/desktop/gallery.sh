#!/usr/bin/env bash
# Walks the game's screens in a real window, as a player reaches them, and saves one PNG per screen, named by
# its panel template, into OUTDIR. Without a display it uses a virtual one (Xvfb). Each road starts from a
# fixed profile: a fresh install, the same device started again, the service down, a newer version out.
# OUTDIR/untidy.txt lists, one line each ("screen | label path | why"), the labels of those pictures that are
# untidy or hard to read; it is empty when every label is tidy.
#   tools/desktop/gallery.sh OUTDIR [riffduel binary] [riffduel-server binary] [onlineband binary]
# Exit 77 (skipped) when there is neither a display nor Xvfb. Later screens add their steps to the tours in
# tools/desktop/gallery/.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:?usage: gallery.sh OUTDIR [riffduel] [riffduel-server] [onlineband]}"
game="${2:-$root/build/release/app/riffduel}"
server_bin="${3:-$root/build/release/server/riffduel-server}"
band_bin="${4:-$root/build/release/tools/onlineband}"
tours="$here/gallery"
. "$root/tools/setup/services.sh"
for b in "$game" "$server_bin" "$band_bin"; do [ -x "$b" ] || { echo "gallery: no program $b (build it first)" >&2; exit 1; }; done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
: >"$out/untidy.txt"
work="$(mktemp -d)"
xvfb_pid="" bands_pid=""
cleanup() {
  [ -n "$bands_pid" ] && kill "$bands_pid" 2>/dev/null
  rd_services_stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "gallery: no display and no Xvfb" >&2; exit 77; }
  display=""
  for n in $(seq 90 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "gallery: no free X display number" >&2; exit 1; }
  Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  export DISPLAY="$display"
fi
# The sound goes nowhere, and a leak report of the sanitized build must not end a road.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The account service listens on its fixed port: galleries of other checkouts on this machine take turns.
exec 9>"${TMPDIR:-/tmp}/riffduel-gallery.lock"
flock 9

services="$work/services"
start_server() { rd_services_start gallery "$server_bin" "$services" "$work/server.log" "$@" || exit 1; }
stop_server() { rd_services_stop; }
# Edits of the stored data, each "database|SQL", in turn.
edit_dbs() {
  local db_edit
  for db_edit in "$@"; do
    sqlite3 "${db_edit%%|*}" "${db_edit#*|}" || { echo "gallery: cannot edit ${db_edit%%|*}" >&2; exit 1; }
  done
}
# One road: the game on a profile folder, walking one tour (the options after the tour's name go to the game).
road() {
  local profile="$1" tour="$2"
  shift 2
  RIFFDUEL_DATA_DIR="$work/$profile" RIFFDUEL_CA_BUNDLE="$services/certs/ca.pem" \
    "$game" "$@" --tour "$tours/$tour.json" "$out" >"$work/$tour.log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then
    echo "gallery: the $tour road failed ($rc)" >&2
    grep -E "^tour:|failed" "$work/$tour.log" >&2
    exit 1
  fi
}

start_server
road player first      # a fresh install through the welcome into its first duel
road player band       # the equipment and band members screens: rent, upgrade, too little cash, hire
road player shop       # the cash store from too little cash, the shop's tabs and video, the special pack
# The duel road on an account of its own, with the cash a new band starts with.
road duel welcome      # through the welcome, taking no pictures
cp -r "$work/duel" "$work/unseen"
cp -r "$work/duel" "$work/tour"
cp -r "$work/duel" "$work/damaged"
cp -r "$work/duel" "$work/kept"
road duel back         # the same device started again, on the duel road from the main menu
# A store of other bytes is set aside and the game starts as a new device; one whose key index is zeroed keeps
# its rows, so the band comes back.
for profile in damaged kept; do
  sqlite3 "$work/$profile/prefs.sqlite" "PRAGMA wal_checkpoint(TRUNCATE)" >/dev/null ||
    { echo "gallery: cannot write the profile's log into it" >&2; exit 1; }
done
yes "not a store" | head -c 12288 >"$work/damaged/prefs.sqlite"
road damaged damaged
page_size="$(sqlite3 "$work/kept/prefs.sqlite" "PRAGMA page_size")" &&
  index_page="$(sqlite3 "$work/kept/prefs.sqlite" "SELECT rootpage FROM sqlite_master WHERE type='index'")" &&
  dd if=/dev/zero of="$work/kept/prefs.sqlite" bs="$page_size" seek=$((index_page - 1)) count=1 conv=notrunc 2>/dev/null ||
  { echo "gallery: cannot damage the profile's index" >&2; exit 1; }
road kept damaged-kept
# A player whose first duel from a location is still to come: the how-to-play shows before it.
sqlite3 "$work/unseen/prefs.sqlite" "UPDATE prefs SET value='0' WHERE key='api-showed-tutorial'" ||
  { echo "gallery: cannot edit the profile (is sqlite3 installed?)" >&2; exit 1; }
road unseen tutorial
road tour tournament   # the tournament map and panel, then a tournament entered from a location's size button
# A duel played to its end without a note hit: the defeat, its hint and the consolation offer.
cp -r "$work/duel" "$work/played"
road played defeat
# A band whose contracts have all gone, without the cash to renew them: the line-up check offers a video.
cp -r "$work/played" "$work/lapsed"
unid="$(sqlite3 "$work/lapsed/prefs.sqlite" "SELECT value FROM prefs WHERE key='api-unid'")"
edit_dbs \
  "$work/lapsed/prefs.sqlite|UPDATE prefs SET value='' WHERE key IN ('api-guitars','api-basses','api-drums','api-band-members'); UPDATE prefs SET value='0' WHERE key='api-ccc'" \
  "$services/accounts.sqlite|UPDATE accounts SET cash=0, guitars='', basses='', drums='', band_members='' WHERE unid='$unid'"
road lapsed lineup
# After two bands have played, so the hall of fame has more than one row.
road player account    # the profile, a rename, an e-mail up to its code, the hall of fame
# A band whose e-mail is linked, recovered on another device up to the code.
unid=$(sqlite3 "$work/player/prefs.sqlite" "SELECT value FROM prefs WHERE key='api-unid'") &&
  sqlite3 "$services/accounts.sqlite" "UPDATE accounts SET email='band@example.com' WHERE unid='$unid'" ||
  { echo "gallery: cannot link the e-mail (is sqlite3 installed?)" >&2; exit 1; }
road recovery recover
# The career screens of a player with a gift due, a quest done, one to drop and one a rent meets (its account
# on the service).
quests='1,Win 2 duels.,200,2,-1,-1,-1,-1,0,-1,-1,-1,1,0,0,0'
quests+='|11,Get a precision of 70% or higher playing the song (any) as a Pro.,190,-1,-1,-1,-1,2,-1,-1,-1,-1,0,0,0,70'
quests+='|9,Rent a new guitar.,40,-1,-1,-1,-1,-1,-1,-1,1,-1,0,0,0,0'
sqlite3 "$services/accounts.sqlite" "UPDATE accounts SET won_battles=2, cash=3000, quests='$quests'" ||
  { echo "gallery: cannot edit the account (is sqlite3 installed?)" >&2; exit 1; }
road player career
# Online play, against bands of other installs that tools/onlineband plays through their own clients (they
# play worse than a player who taps nothing): a duel, then a tournament of four, each to its end. The
# tournament's bands come a while after the player, one by one, so that the bracket shows them as they come.
cp -r "$work/duel" "$work/online"
bands() {
  RIFFDUEL_DATA_DIR="$work/bands" RIFFDUEL_CA_BUNDLE="$services/certs/ca.pem" "$band_bin" "$@" >"$work/bands.log" 2>&1 &
  bands_pid=$!
}
bands --duel 10 0 1 --pause 25 --tournament 0 4 1 --stagger 8 --timeout 2400
road online online --online
wait "$bands_pid" || { echo "gallery: the other installs' bands failed" >&2; cat "$work/bands.log" >&2; exit 1; }
bands_pid=""
# The boxes that end online play: nobody to meet before the (short) wait is over; then a duel whose service
# restarts in the middle of the song, so the battle's results are lost.
stop_server
start_server --match-wait 20
road online online-stopped --online &
road_pid=$!
until grep -qs "online play stopped" "$work/online-stopped.log"; do
  kill -0 "$road_pid" 2>/dev/null || break
  sleep 0.5
done
bands --duel 10 0 1
until grep -qs "plays round" "$work/bands.log"; do
  kill -0 "$road_pid" 2>/dev/null || break
  sleep 0.5
done
stop_server
start_server --match-wait 20
wait "$road_pid" || exit 1
kill "$bands_pid" 2>/dev/null
bands_pid=""
# A band at the extremes: a name of 24 of the widest letters, seven-digit cash and points, four-digit note
# counts, and a hall of fame of such bands with seven-digit fame. It shares the duel road's account, so it
# comes after the online roads, which play that account too, and no road of that band follows. Its fame stays
# below the first location that needs a music pack, which the menu would wait for.
cp -r "$work/duel" "$work/extreme"
wide=WWWWWWWWWWWWWWWWWWWWWWWW
pref() { sqlite3 "$work/extreme/prefs.sqlite" "SELECT value FROM prefs WHERE key='$1'"; }
unid="$(pref api-unid)"
# The line-up road took the band's contracts on the service; this band keeps its own.
held="guitars='$(pref api-guitars)', basses='$(pref api-basses)', drums='$(pref api-drums)'"
held+=", band_members='$(pref api-band-members)'"
notes="9999|9999|9999"
edit_dbs \
  "$services/accounts.sqlite|UPDATE accounts SET $held, band_title='$wide', cash=9999999, fame=30, total_points=9999999, won_battles=9999 WHERE unid='$unid'; INSERT INTO accounts(unid, public_id, band_title, fame, total_points, created) VALUES ('extreme-1', 'extreme-1', 'MMMMMMMMMMMMMMMMMMMMMMMM', 9999998, 9999999, 0), ('extreme-2', 'extreme-2', '@@@@@@@@@@@@@@@@@@@@@@@@', 9999997, 9999998, 0)" \
  "$work/extreme/prefs.sqlite|UPDATE prefs SET value='$wide' WHERE key='api-band-name'; UPDATE prefs SET value='9999999' WHERE key IN ('api-ccc', 'api-tp'); UPDATE prefs SET value='30' WHERE key='api-fff'; INSERT OR REPLACE INTO prefs(key, value) SELECT 'api-notes-stats-' || g || '-' || d, '$notes' FROM (SELECT 'fair' g UNION SELECT 'good' UNION SELECT 'great' UNION SELECT 'perfect') JOIN (SELECT 'rookie' d UNION SELECT 'pro' UNION SELECT 'rockstar' UNION SELECT 'legend')"
road extreme extremes
stop_server
road fresh offline-first  # the very first start with the service down
road player offline    # a known player, the service down
start_server --latest-version 1.30
road player new-version
stop_server
ls "$out"/*.png
