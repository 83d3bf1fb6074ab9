#!/usr/bin/env bash
# Starts the game in a virtual X display, waits for its first screen with a button, clicks that button with
# xdotool and checks that the screen changes. Exit 77 (skipped) while the game has no window to show.
#   tools/desktop/click-test.sh <riffduel binary> [folder for screenshots and the log]
set -uo pipefail
game="$1"
out="${2:-$(mktemp -d)}"
mkdir -p "$out"
log="$out/click-test.log"
: >"$log"

# A private display, so the test never moves the pointer of a real desktop.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"

RIFFDUEL_DATA_DIR="$out/data" "$game" --log-screen --frames 3600 >"$log" 2>&1 &
game_pid=$!

# The first screen that offers a button.
button=""
for _ in $(seq 300); do
  if grep -q "does not exist yet" "$log"; then echo "the game has no window to show yet" >&2; exit 77; fi
  button=$(grep -m1 "^button: " "$log" || true)
  [ -n "$button" ] && break
  kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
if [ -z "$button" ] && grep "^screen: " "$log" | tail -1 | grep -q "Canvas Loading/uiLoad"; then
  echo "the game waits behind its loading overlay for the account service: no screen with a button yet" >&2
  exit 77
fi
[ -n "$button" ] || { echo "no button was shown" >&2; exit 1; }
# Let the screen settle (a loading screen moves on by itself) before clicking.
first=$(grep "^screen: " "$log" | tail -1)
for _ in $(seq 100); do
  sleep 2
  now=$(grep "^screen: " "$log" | tail -1)
  [ "$now" = "$first" ] && break
  first="$now"
done
button=$(awk -v s="$first" '$0 == s { found = 1; next } found && /^screen: / { found = 0 } found && /^button: / { print; exit }' "$log")
[ -n "$button" ] || { echo "the settled screen '${first#screen: }' has no button" >&2; exit 1; }
read -r _ path x y <<<"$(echo "$button" | awk '{print $1, $(NF-2), $(NF-1), $NF}')"
echo "clicking ${button#button: } on '${first#screen: }'"
xdotool search --sync --name '^RiffDuel$' mousemove --window %1 "$x" "$y" click 1

for _ in $(seq 100); do
  now=$(grep "^screen: " "$log" | tail -1)
  if [ "$now" != "$first" ]; then
    echo "the screen changed to '${now#screen: }'"
    exit 0
  fi
  sleep 0.1
done
echo "the click did not change the screen" >&2
exit 1
