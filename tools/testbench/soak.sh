#!/usr/bin/env bash
# The by-hand soak run of the test bench: the local test game server kills a random player every 0.5 s and
# drops another's connection every 0.7 s, for all but the last 10 s, while the bench runs N players (100)
# for S seconds (60). The last 10 s leave the last replacement round (500 frames) time to come. Prints the
# bench's lines and the server's totals; the bench exits non-zero if a thread was left behind.
#   bash tools/testbench/soak.sh [PLAYERS] [SECONDS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
players=${1:-100}
seconds=${2:-60}
build=${3:-build/debug}
log=$(mktemp)
"$build/server/riffduel-gameserver" --port 0 --kill-every 0.5 --drop-every 0.7 --deaths-for $((seconds - 10)) >"$log" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q '^game server: ' "$log" && break; sleep 0.05; done
port=$(sed -n 's/^game server: .*:\([0-9]*\)$/\1/p' "$log")
rc=0
"$build/tools/testbench" --port "$port" --players "$players" --seconds "$seconds" --quiet || rc=$?
kill -TERM $server
wait $server || true
grep '^summary:' "$log"
exit $rc
