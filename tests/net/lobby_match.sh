#!/bin/sh
# Two headless games meet through the lobby (the NATS server that scripts/lobby-server.sh started)
# and play a match over the path they find: once by room code, with a third player told the
# room is full while they play, and once by quick match. Both sides must end in the same state.
# A player who knows a room's public letters but not its secret ones is refused by the greeting.
# Then the failures, each one line and exit status 3: an unknown code, a host that died without
# closing its room, and a lobby that is not there (refused at once), and one that never answers
# (given up on within 5 s).
# Usage: lobby_match.sh GAME SCRIPTS_DIR LOBBY_URL BASE_PORT (BASE_PORT + 3: TCP for a lobby that
# never answers)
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
# wait_for FILE PATTERN: up to 10 s for a line to appear (the other game starts after it).
wait_for() {
    for _ in $(seq 100); do
        grep -q "$2" "$1" && return 0
        sleep 0.1
    done
    fail "'$2' never appeared in $(basename "$1"): $(tail -n 1 "$1")"
    return 1
}
# agree NAME: both sides of the match NAME ended with a knock-out, in the same state, with status 0.
agree() {
    first=$(summary_state "$work/$1.first")
    second=$(summary_state "$work/$1.second")
    [ "$first_status" -eq 0 ] && [ "$second_status" -eq 0 ] \
        || fail "$1: exit statuses $first_status and $second_status: $(tail -n 1 "$work/$1.first") / $(tail -n 1 "$work/$1.second")"
    grep -q "knocked out" "$work/$1.first" || fail "$1: no knock-out"
    if [ -z "$first" ] || [ "$first" != "$second" ]; then
        fail "$1: states differ: '$first' and '$second'"
    else
        echo "$1: both sides end in state $first"
    fi
}

# By room code; a third player comes while the two play.
timeout 300 "$game" --headless --lobby "$lobby" --create-room --keys "$scripts/host.keys" >"$work/code.first" 2>&1 &
first_pid=$!
pids="$first_pid"
if wait_for "$work/code.first" "room .* is open"; then
    code=$(sed -n 's/.*room \([A-Z0-9-]*\) is open.*/\1/p' "$work/code.first")
    timeout 300 "$game" --headless --lobby "$lobby" --room "$code" --keys "$scripts/joiner.keys" \
        >"$work/code.second" 2>&1 &
    second_pid=$!
    pids="$pids $second_pid"
    if wait_for "$work/code.second" "connected"; then
        third_status=0
        timeout 30 "$game" --headless --lobby "$lobby" --room "$code" >"$work/third" 2>&1 || third_status=$?
        [ "$third_status" -eq 3 ] && grep -q "room .* is full" "$work/third" \
            || fail "a third player: status $third_status, $(cat "$work/third")"
        echo "a third player: $(cat "$work/third")"
    fi
    second_status=0
    wait "$second_pid" || second_status=$?
fi
first_status=0
wait "$first_pid" || first_status=$?
agree code
# On one machine the two find each other directly, and say so with the ping and the delay chosen.
for side in first second; do
    grep -q "path direct, ping [0-9]* ms, 0 forged or repeated packets dropped" "$work/code.$side" \
        || fail "code: the $side side's figures: $(grep "online:" "$work/code.$side")"
    grep -q "input delay 1 frame, for a ping of" "$work/code.$side" \
        || fail "code: the $side side chose no input delay: $(cat "$work/code.$side")"
done

# A player who read the room in a list knows its public letters, not its secret ones: the seat may
# be taken, but the greeting refuses the match on both sides (status 4) and no frame is played.
timeout 60 "$game" --headless --lobby "$lobby" --create-room --keys "$scripts/host.keys" >"$work/secret.first" 2>&1 &
first_pid=$!
pids="$first_pid"
if wait_for "$work/secret.first" "room .* is open"; then
    code=$(sed -n 's/.*room \([A-Z0-9-]*\) is open.*/\1/p' "$work/secret.first")
    wrong=$(echo "$code" | sed 's/-.*//')-$(echo "$code" | sed 's/.*-//' | tr 23456789ABCDEFGHJKMNPQRSTVWXYZ 3456789ABCDEFGHJKMNPQRSTVWXYZ2)
    impostor_status=0
    timeout 60 "$game" --headless --lobby "$lobby" --room "$wrong" --keys "$scripts/joiner.keys" \
        >"$work/secret.second" 2>&1 || impostor_status=$?
    host_status=0
    wait "$first_pid" || host_status=$?
    if [ "$impostor_status" -ne 4 ] || [ "$host_status" -ne 4 ] || grep -q "connected" "$work/secret.first" \
        || ! grep -q "does not know the room's code" "$work/secret.first"; then
        fail "a wrong secret: statuses $host_status and $impostor_status: $(cat "$work/secret.first") / $(cat "$work/secret.second")"
    else
        echo "a wrong secret: $(tail -n 1 "$work/secret.first")"
    fi
fi

# By quick match: the first to ask waits and hosts, the second takes the seat.
timeout 300 "$game" --headless --lobby "$lobby" --quick-match --keys "$scripts/host.keys" >"$work/quick.first" 2>&1 &
first_pid=$!
pids="$first_pid"
second_status=1
if wait_for "$work/quick.first" "waiting in the lobby for a quick match"; then
    second_status=0
    timeout 300 "$game" --headless --lobby "$lobby" --quick-match --keys "$scripts/joiner.keys" \
        >"$work/quick.second" 2>&1 || second_status=$?
fi
first_status=0
wait "$first_pid" || first_status=$?
agree quick

# refused NAME EXPECTED ARGS...: a game that must stop at once with status 3 and the line EXPECTED.
refused() {
    name=$1
    expected=$2
    shift 2
    got=0
    timeout 6 "$game" --headless "$@" >"$work/$name" 2>&1 || got=$?
    if [ "$got" -ne 3 ] || ! grep -q "$expected" "$work/$name" || [ "$(wc -l <"$work/$name")" -ne 1 ]; then
        fail "$name: status $got, $(cat "$work/$name")"
    else
        echo "$name: $(cat "$work/$name")"
    fi
}
refused "an unknown code" "unknown or has expired" --lobby "$lobby" --room 2345-678
# A host that died without closing its room (killed outright): the entry still says open, but
# nobody answers the joiner.
"$game" --headless --lobby "$lobby" --create-room >"$work/gone" 2>&1 &
gone_pid=$!
pids="$pids $gone_pid"
if wait_for "$work/gone" "room .* is open"; then
    kill -9 "$gone_pid"
    wait "$gone_pid" 2>/dev/null || true
    refused "a host gone" "did not answer: it has left" --lobby "$lobby" \
        --room "$(sed -n 's/.*room \([A-Z0-9-]*\) is open.*/\1/p' "$work/gone")"
fi
refused "no lobby" "unreachable" --lobby nats://127.0.0.1:4398 --room 2345-678
# A lobby that takes the connection and never says a word (a server that is no NATS server, or
# one that has hung) is given up on within the 5 s too (6 s here is the bound, not the aim).
python3 -c '
import socket, sys, time
listener = socket.create_server(("127.0.0.1", int(sys.argv[1])))
listener.settimeout(0.5)
print("listening", flush=True)
held, start = [], time.time()
while time.time() - start < 30:
    try:
        held.append(listener.accept()[0])
    except socket.timeout:
        pass
' $((port + 3)) >"$work/silent" &
silent_pid=$!
pids="$pids $silent_pid"
wait_for "$work/silent" listening && refused "a silent lobby" "unreachable" --lobby "nats://127.0.0.1:$((port + 3))" --quick-match
kill "$silent_pid" 2>/dev/null || true

[ "$status" -eq 0 ] && echo "lobby matches agree"
exit $status
