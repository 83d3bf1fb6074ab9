#!/usr/bin/env bash
# Installs what is missing, builds the sanitized debug build and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug
