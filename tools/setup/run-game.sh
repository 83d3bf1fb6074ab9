#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the game.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/app/riffduel "$@"
