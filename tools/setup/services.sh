# shellcheck shell=bash
# Starts and stops the local services for the desktop scripts; source it, then
#   rd_services_start WHO SERVER_BIN DATA_DIR LOG [riffduel-server options]
#   rd_services_stop
# The ports are those of server/ports.env, which the game's build reads too. A port that something else holds,
# a server that exits or one that does not come up in RD_SERVICES_WAIT seconds (10) is reported in one line
# on stderr, prefixed by WHO, and rd_services_start returns 1 with no server left running.
rd_services_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck disable=SC1091
. "$rd_services_root/server/ports.env"
rd_services_pid=""

rd_port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

rd_services_start() {
  local who="$1" bin="$2" data="$3" log="$4"
  shift 4
  local port
  for port in "$RD_ACCOUNT_PORT" "$RD_MATCHMAKING_PORT" "$RD_PACK_PORT" "$RD_BATTLE_PORT"; do
    if rd_port_answers "$port"; then
      echo "$who: port $port is taken (another riffduel-server?): stop what holds it and try again" >&2
      return 1
    fi
  done
  if ! mkdir -p "$data" 2>/dev/null || ! : 2>/dev/null >>"$log"; then
    echo "$who: cannot write the services' folder $data" >&2
    return 1
  fi
  "$bin" --data "$data" --account-port "$RD_ACCOUNT_PORT" --matchmaking-port "$RD_MATCHMAKING_PORT" \
    --pack-port "$RD_PACK_PORT" --battle-port "$RD_BATTLE_PORT" "$@" >"$log" 2>&1 &
  rd_services_pid=$!
  # The server prints the account service's address once every port listens.
  local tenths=$((${RD_SERVICES_WAIT:-10} * 10))
  for _ in $(seq "$tenths"); do
    grep -q "^account service: " "$log" 2>/dev/null && return 0
    if ! kill -0 "$rd_services_pid" 2>/dev/null; then
      local rc=0 why
      wait "$rd_services_pid" 2>/dev/null || rc=$?
      rd_services_pid=""
      why="$(grep -v '^CA certificate: ' "$log" | tail -n 1)"
      echo "$who: the local services did not start: ${why:-riffduel-server exited with $rc}" >&2
      return 1
    fi
    sleep 0.1
  done
  rd_services_stop
  echo "$who: the local services did not come up within ${RD_SERVICES_WAIT:-10} s (log: $log)" >&2
  return 1
}

# A server that does not stop within 5 s of being asked is killed.
rd_services_stop() {
  [ -n "$rd_services_pid" ] || return 0
  kill "$rd_services_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$rd_services_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$rd_services_pid" 2>/dev/null || true
  wait "$rd_services_pid" 2>/dev/null || true
  rd_services_pid=""
}
