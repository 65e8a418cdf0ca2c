#!/bin/sh
# Two headless games play a lobby match in real time while two headless viewers watch it: one from
# its start, one that joins late (at 30 frames a second of the wall clock, as a window would, so it
# catches up unseen and follows). After the end, a third viewer watches the finished match whole
# and records it, and the recording plays again. Everyone ends in the players' state.
# Then the refusals: a room with no match, and a lobby that is not there, each one line, status 3.
# Usage: watch_match.sh GAME SCRIPTS_DIR LOBBY_URL BASE_PORT (BASE_PORT: a TCP port nobody listens on)
set -eu
game=$1
scripts=$2
lobby=$3
port=$4
work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}
summary_state() { tail -n 1 "$1" | sed -n 's/.*; state \([0-9a-f]*\)$/\1/p'; }
wait_for() {
    for _ in $(seq 100); do
        grep -q "$2" "$1" && return 0
        sleep 0.1
    done
    fail "'$2' never appeared in $(basename "$1"): $(tail -n 1 "$1")"
    return 1
}
# watch NAME ARGS...: a headless viewer of the room; the host publishes the match's head just after
# the two connect, so a viewer that finds no match yet asks again (at most 5 s).
watch() {
    name=$1
    shift
    for _ in $(seq 25); do
        viewer_status=0
        timeout 300 "$game" --headless --lobby "$lobby" --watch "$room" "$@" >"$work/$name" 2>&1 || viewer_status=$?
        grep -q "no match of room" "$work/$name" || break
        sleep 0.2
    done
    echo "$viewer_status" >"$work/$name.status"
}

timeout 300 "$game" --headless --real-time --lobby "$lobby" --create-room --keys "$scripts/host.keys" \
    >"$work/host" 2>&1 &
host_pid=$!
pids="$host_pid"
wait_for "$work/host" "room .* is open" || exit 1
code=$(sed -n 's/.*room \([A-Z0-9-]*\) is open.*/\1/p' "$work/host")
room=${code%%-*}
timeout 300 "$game" --headless --real-time --lobby "$lobby" --room "$code" --keys "$scripts/joiner.keys" \
    >"$work/joiner" 2>&1 &
joiner_pid=$!
pids="$pids $joiner_pid"
wait_for "$work/host" "connected" || exit 1
watch early &
early_pid=$!
pids="$pids $early_pid"
# Ten seconds in, the match is well past where a viewer shows it from: this one catches up.
sleep 10
watch late --real-time &
late_pid=$!
pids="$pids $late_pid"
host_status=0
wait "$host_pid" || host_status=$?
joiner_status=0
wait "$joiner_pid" || joiner_status=$?
wait "$early_pid" || true
wait "$late_pid" || true
[ "$host_status" -eq 0 ] && [ "$joiner_status" -eq 0 ] || fail "players: statuses $host_status and $joiner_status"
grep -q "knocked out" "$work/host" || fail "no knock-out: $(tail -n 1 "$work/host")"
players=$(summary_state "$work/host")
[ -n "$players" ] && [ "$players" = "$(summary_state "$work/joiner")" ] \
    || fail "the players' states differ: $(tail -n 1 "$work/host") / $(tail -n 1 "$work/joiner")"
grep "watching" "$work/host" && fail "the host had trouble publishing the match"

# The finished match, watched whole and recorded; the recording plays the same match again.
watch whole --record "$work/recorded.txt"
replay_status=0
"$game" --headless --replay "$work/recorded.txt" >"$work/replay" 2>&1 || replay_status=$?
[ "$replay_status" -eq 0 ] || fail "the recording made while watching: status $replay_status, $(tail -n 2 "$work/replay")"

# WATCH in the front end's ONLINE screen (the lobby from the settings) lists the matches, newest
# first, and plays the chosen one. Other tests may be storing matches in the same lobby, so the
# newest is not always this one: its state is compared only when it is.
. "$(dirname "$0")/../e2e/key_taps.sh"
printf 'lobby = %s\n' "$lobby" >"$work/lobby.ini"
# Return 28, Down 208: ONLINE is the third line of the main menu, WATCH the seventh of ONLINE.
{ tap 10 28; tap 20 208; tap 26 208; tap 32 28; for at in 40 44 48 52 56 60; do tap "$at" 208; done; tap 64 28; tap 70 28; } \
    >"$work/menu.keys"
menu_status=0
timeout 300 "$game" --headless --menu --settings "$work/lobby.ini" --keys "$work/menu.keys" >"$work/menu" 2>&1 \
    || menu_status=$?
listed=$(sed -n 's/^tarnholme: match from the menu: --watch \([A-Z0-9]*\).*/\1/p' "$work/menu")
if [ "$menu_status" -ne 0 ] || [ -z "$listed" ] || ! grep -q "watching: \([0-9]*\) of \1 frames played" "$work/menu"; then
    fail "WATCH from the menu: status $menu_status: $(cat "$work/menu")"
elif [ "$listed" = "$room" ]; then
    grep -q "state $players" "$work/menu" || echo "WATCH from the menu: $(tail -n 1 "$work/menu")"
    echo "WATCH from the menu: $(grep "watching:" "$work/menu")"
else
    echo "WATCH from the menu watched room $listed, another test's: $(grep "watching:" "$work/menu")"
fi

for viewer in early late whole replay; do
    state=$(summary_state "$work/$viewer")
    [ "$(cat "$work/$viewer.status" 2>/dev/null || echo 0)" -eq 0 ] || fail "$viewer: status $(cat "$work/$viewer.status"): $(cat "$work/$viewer")"
    if [ "$state" = "$players" ]; then
        echo "$viewer: $(grep "watching:" "$work/$viewer" || echo "replayed"); state $state"
    else
        fail "$viewer ends in state '$state', the players in '$players': $(tail -n 3 "$work/$viewer")"
    fi
done

# refused NAME EXPECTED ARGS...: a viewer that must stop at once with status 3 and the line EXPECTED.
refused() {
    name=$1
    expected=$2
    shift 2
    refused_status=0
    timeout 30 "$game" --headless "$@" >"$work/$name" 2>&1 || refused_status=$?
    if [ "$refused_status" -ne 3 ] || ! grep -q "$expected" "$work/$name"; then
        fail "$name: status $refused_status: $(cat "$work/$name")"
    else
        echo "$name: $(tail -n 1 "$work/$name")"
    fi
}
refused "no match" "no match of room 2222 is kept in the lobby" --lobby "$lobby" --watch 2222
refused "no lobby" "lobby" --lobby "nats://127.0.0.1:$port" --watch 2222

[ "$status" -eq 0 ] && echo "watchers agree with the players"
exit "$status"
