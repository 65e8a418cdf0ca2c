#!/usr/bin/env bash
# watch-scale.sh -- measures how many viewers one watched lobby match can have: the project's lobby
# server on ports of its own, two headless games playing a lobby match in real time, and VIEWERS
# light viewers (tools/watchload: the follower and the match's checks in one process, without the
# game's loop) that start as soon as the players are connected. watch-load checks that every viewer
# ends in the players' state and prints how far behind the live moment the batches came; this
# script adds the NATS server's memory (VmRSS and VmHWM) before the viewers and at the end.
# Usage: scripts/watch-scale.sh [VIEWERS] (300). Ports: NATS 4360, WebSocket 4361, TURN 3760-3800.
# Not a test (it measures); everything it starts is stopped and its folder removed.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
viewers=${1:-300}
[[ $viewers =~ ^[0-9]+$ ]] && [ "$viewers" -ge 1 ] && [ "$viewers" -le 2000 ] \
    || { echo "usage: scripts/watch-scale.sh [VIEWERS] (1..2000, 300 by default)" >&2; exit 2; }
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
cmake --preset release >/dev/null
cmake --build --preset release --target tarnholme watch-load >/dev/null
game=$repo/build/release/app/tarnholme
load=$repo/build/release/tools/watchload/watch-load
# Each viewer holds a connection (a descriptor here and one in the server), and the server's
# descriptors are limited by the shell that starts it.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
[ "$(ulimit -n)" = unlimited ] || [ "$(ulimit -n)" -ge $((viewers + 200)) ] \
    || echo "watch-scale: open files limited to $(ulimit -n); $viewers viewers may run out" >&2

work=$(mktemp -d)
lobby_dir=$work/lobby
lobby_args=(--dir "$lobby_dir" --nats-port 4360 --ws-port 4361 --turn-port 3760)
url=nats://127.0.0.1:4360
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    "$repo/scripts/lobby-server.sh" stop "${lobby_args[@]}" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# wait_for FILE PATTERN: up to 10 s for PATTERN to appear in FILE.
wait_for() {
    for _ in $(seq 100); do
        grep -q "$2" "$1" && return 0
        sleep 0.1
    done
    echo "watch-scale: '$2' never appeared in $(basename "$1"): $(tail -n 2 "$1")" >&2
    exit 1
}
summary_state() { tail -n 1 "$1" | sed -n 's/.*; state \([0-9a-f]*\)$/\1/p'; }
# memory WHEN: the NATS server's resident memory now and at its highest so far, and the processor
# time it has used (user and system; the fields after the command's name in /proc/PID/stat).
memory() {
    local pid
    pid=$(cat "$lobby_dir/nats.pid")
    printf 'nats-server memory %s: VmRSS %s, VmHWM %s; processor time %s s\n' "$1" \
        "$(awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$pid/status")" \
        "$(awk '/^VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$pid/status")" \
        "$(sed 's/.*) //' "/proc/$pid/stat" | awk -v hz="$(getconf CLK_TCK)" '{ printf "%.1f", ($12 + $13) / hz }')"
}

echo "== $viewers viewers of one lobby match, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo);" \
    "$(nats-server --version 2>&1 | head -n 1); open files $(ulimit -n)"
"$repo/scripts/lobby-server.sh" restart "${lobby_args[@]}" >/dev/null
memory "with no match"

timeout 300 "$game" --headless --real-time --lobby "$url" --create-room --keys "$repo/tests/net/host.keys" \
    >"$work/host" 2>&1 &
host_pid=$!
pids+=("$host_pid")
wait_for "$work/host" "room .* is open"
code=$(sed -n 's/.*room \([A-Z0-9-]*\) is open.*/\1/p' "$work/host")
timeout 300 "$game" --headless --real-time --lobby "$url" --room "$code" --keys "$repo/tests/net/joiner.keys" \
    >"$work/joiner" 2>&1 &
joiner_pid=$!
pids+=("$joiner_pid")
wait_for "$work/host" "connected"
memory "before the viewers"

# The viewers start while the match is played; the players' state is known only at its end, so it
# reaches watch-load on its standard input once the host has printed its summary.
players_state() {
    for _ in $(seq 3000); do
        if grep -q "; state [0-9a-f]*$" "$work/host"; then
            summary_state "$work/host"
            return 0
        fi
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "none"
}
load_status=0
players_state | "$load" "$viewers" "$url" "${code%%-*}" - --wait 300 || load_status=$?
wait "$host_pid" || echo "watch-scale: the host ended with status $?: $(tail -n 1 "$work/host")"
wait "$joiner_pid" || echo "watch-scale: the joiner ended with status $?: $(tail -n 1 "$work/joiner")"
pids=()
memory "at the end"
echo "host:   $(tail -n 1 "$work/host")"
# How often the host held a frame to keep in step: each one puts the live moment 1/30 s later than
# the delays above count it.
echo "        $(grep -o "online: [0-9]* frames played, [0-9]* held" "$work/host" || echo "no online figures")"
echo "joiner: $(tail -n 1 "$work/joiner")"
[ "$(summary_state "$work/host")" = "$(summary_state "$work/joiner")" ] || echo "watch-scale: the players' states differ"
if grep "watching" "$work/host"; then echo "watch-scale: the host had trouble publishing the match"; fi
[ "$load_status" -eq 0 ] || echo "watch-scale: watch-load found the failures above (status $load_status)"
exit "$load_status"
