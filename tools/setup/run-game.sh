#!/usr/bin/env bash
# Installs what is missing, builds the release build, starts the local services on loopback and then the game.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

data="${RIFFDUEL_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/riffduel}"
services="$data/services"
mkdir -p "$services"
packs="build/release/generated/packs"
args=(--data "$services")
[ -d "$packs" ] && args+=(--packs "$packs")
build/release/server/riffduel-server "${args[@]}" >"$services/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
# The service makes its certificate authority on first start; the game trusts only that one.
for _ in $(seq 100); do
  [ -s "$services/certs/ca.pem" ] && (exec 3<>/dev/tcp/127.0.0.1/48443) 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { cat "$services/server.log" >&2; exit 1; }
  sleep 0.1
done
export RIFFDUEL_CA_BUNDLE="$services/certs/ca.pem"
build/release/app/riffduel "$@"
