#!/usr/bin/env bash
# lobby-scale.sh -- measures the lobby as a cluster: three NATS servers on loopback (the lobby's own
# configuration, joined by routes), and PLAYERS light players (tools/lobbyload, the lobby client
# without the game) asking for quick matches spread over the three. lobby-load checks that every
# player is paired exactly once and prints pairings per second and the slowest pairing. A second
# run stops the third server half-way: the players on the other two should still pair, except a
# host whose joiner was on the stopped server (it waits for nobody). The room bucket is one copy
# on one of the servers (see net/lobby/lobby_client.cpp for why): the run says so if that was the
# one stopped.
# Usage: scripts/lobby-scale.sh [PLAYERS] (300). Ports 4340-4359; not a test (it measures).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
players=${1:-300}
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
cmake --preset release >/dev/null
cmake --build --preset release --target lobby-load >/dev/null
load=build/release/tools/lobbyload/lobby-load
work=$(mktemp -d)
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# start_cluster: three servers, client ports 4340-4342, routes 4350-4352, WebSocket 4355-4357.
start_cluster() {
    local routes="nats-route://127.0.0.1:4350, nats-route://127.0.0.1:4351, nats-route://127.0.0.1:4352"
    for i in 0 1 2; do
        mkdir -p "$work/s$i"
        # An include is read relative to the including file.
        cp "$repo/lobby/nats-server.conf" "$work/s$i/"
        cat >"$work/s$i/cluster.conf" <<CONF
include "nats-server.conf"
server_name: lobby$i
cluster {
    name: tarn_lobby
    listen: 127.0.0.1:$((4350 + i))
    routes: [ $routes ]
}
CONF
        # The steward's password is needed by the configuration only; nothing here uses it.
        TARN_LOBBY_STEWARD_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr "+/" "-_") TARN_LOBBY_WS_LISTEN="127.0.0.1:$((4355 + i))" nats-server -c "$work/s$i/cluster.conf" -a 127.0.0.1 \
            -p $((4340 + i)) -js -sd "$work/s$i/js" -l "$work/s$i/log" </dev/null >/dev/null 2>&1 &
        pids+=($!)
    done
    # JetStream is ready once the three have chosen a leader.
    for _ in $(seq 300); do
        if grep -q "JetStream cluster new metadata leader\|Self is new JetStream cluster metadata leader" "$work"/s*/log 2>/dev/null; then
            sleep 1
            return 0
        fi
        sleep 0.1
    done
    echo "lobby-scale: the cluster did not form (logs in $work)" >&2
    tail -n 5 "$work"/s*/log >&2
    exit 1
}

urls=(nats://127.0.0.1:4340 nats://127.0.0.1:4341 nats://127.0.0.1:4342)
echo "== $players players asking at once, spread over three servers"
start_cluster
"$load" "$players" "${urls[@]}" || echo "(lobby-load found the failures above)"
stop_all
rm -rf "$work"/s*

echo "== the same, and the third server stopped half-way (its own players are lost with it)"
start_cluster
"$load" "$players" "${urls[@]}" --stop-midway "kill ${pids[2]}" || echo "(lobby-load found the failures above)"
