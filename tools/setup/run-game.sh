#!/usr/bin/env bash
# Installs what is missing, builds the release build, starts the local services on loopback and then the game.
# When the services cannot start (a port taken, the server failing or not coming up) it says why and stops.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

data="${RIFFDUEL_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/riffduel}"
services="$data/services"
packs="build/release/generated/packs"
args=()
[ -d "$packs" ] && args+=(--packs "$packs")
. tools/setup/services.sh
trap rd_services_stop EXIT
# The service makes its certificate authority on first start; the game trusts only that one.
rd_services_start run-game build/release/server/riffduel-server "$services" "$services/server.log" "${args[@]}" ||
  exit 1
export RIFFDUEL_CA_BUNDLE="$services/certs/ca.pem"
build/release/app/riffduel "$@"
