#!/bin/sh
# Two headless games play online through the impairing relay on loopback. For each relay setting:
# both sides end with a knock-out and the same state, both record the same merged inputs, and the
# recording played again on one machine ends in that state too; a best of three (the host's rounds
# hold for both) likewise. Then: Escape on one side ends the match on the other, a silent
# connection ends both after 5 s, and different data is refused; each side's exit status says
# which of these happened.
# Usage: online_match.sh GAME RELAY SCRIPTS_DIR BASE_PORT
set -eu
game=$1
relay=$2
scripts=$3
port=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}
summary_state() { tail -n 1 "$1" | sed -n 's/.*; state \([0-9a-f]*\)$/\1/p'; }

# play NAME RELAY_ARGS HOST_ARGS JOINER_ARGS: host on $port, relay on $port+1; every process is
# bounded by timeout and the relay ends by itself. The exit statuses are left in host_status and
# joiner_status.
play() {
    name=$1
    "$relay" $((port + 1)) "$port" --lifetime 280 $2 2>"$work/$name.relay" &
    relay_pid=$!
    timeout 300 "$game" --headless --host "127.0.0.1:$port" $3 >"$work/$name.host" 2>&1 &
    host_pid=$!
    sleep 0.3
    joiner_status=0
    timeout 300 "$game" --headless --join "127.0.0.1:$((port + 1))" $4 >"$work/$name.joiner" 2>&1 || joiner_status=$?
    host_status=0
    wait "$host_pid" || host_status=$?
    kill "$relay_pid" 2>/dev/null || true
    wait "$relay_pid" 2>/dev/null || true
    port=$((port + 2))
}
# statuses NAME HOST JOINER: the exit statuses expected of the last play (0 a finished match, 3 one
# the network ended, 4 a refusal).
statuses() {
    [ "$host_status" -eq "$2" ] && [ "$joiner_status" -eq "$3" ] \
        || fail "$1: exit statuses host $host_status, joiner $joiner_status; expected $2 and $3"
}

for relay_args in "--seed 1 --delay 5 --jitter 4 --loss 5 --duplicate 5 --reorder 5" \
    "--seed 7 --delay 30 --jitter 20 --loss 15 --duplicate 10 --reorder 10"; do
    play match "$relay_args" "--keys $scripts/host.keys --record $work/host.rec" \
        "--keys $scripts/joiner.keys --record $work/joiner.rec"
    host_state=$(summary_state "$work/match.host")
    joiner_state=$(summary_state "$work/match.joiner")
    "$game" --headless --replay "$work/host.rec" >"$work/replay" 2>&1 || fail "the replay failed"
    replay_state=$(summary_state "$work/replay")
    grep -q "fighter 2 knocked out" "$work/match.host" || fail "no knock-out on the host ($relay_args)"
    grep -q "fighter 2 knocked out" "$work/match.joiner" || fail "no knock-out on the joiner ($relay_args)"
    grep -q "fighter 2 knocked out" "$work/replay" || fail "no knock-out in the replay ($relay_args)"
    cmp -s "$work/host.rec" "$work/joiner.rec" || fail "the two recordings differ ($relay_args)"
    statuses "knock-out ($relay_args)" 0 0
    if [ -z "$host_state" ] || [ "$host_state" != "$joiner_state" ] || [ "$host_state" != "$replay_state" ]; then
        fail "states differ: host '$host_state', joiner '$joiner_state', replay '$replay_state' ($relay_args)"
    fi
    echo "relay $relay_args: both sides and the replay end in state $host_state"
    grep "online:" "$work/match.host" "$work/match.joiner"
    cat "$work/match.relay"
done

# Best of three: fighter 1 knocks fighter 2 out in the first round and punches out of reach through
# two drawn rounds. The joiner asks for no rounds; the host's rules hold. Each side leaves once the
# match is over and its keys have run out.
play rounds "--seed 5 --delay 5 --jitter 4 --loss 5 --duplicate 5 --reorder 5" \
    "--rounds 3 --keys $scripts/host.keys --record $work/rounds.rec" "--keys $scripts/joiner.keys"
"$game" --headless --replay "$work/rounds.rec" >"$work/rounds.replay" 2>&1 || fail "the rounds replay failed"
rounds="round 1 fighter 1 by knock-out, round 2 draw on time, round 3 draw on time; match fighter 1"
for side in host joiner replay; do
    grep -q "$rounds" "$work/rounds.$side" || fail "the $side did not play the best of three: $(tail -n 1 "$work/rounds.$side")"
done
host_state=$(summary_state "$work/rounds.host")
if [ -z "$host_state" ] || [ "$host_state" != "$(summary_state "$work/rounds.joiner")" ] \
    || [ "$host_state" != "$(summary_state "$work/rounds.replay")" ]; then
    fail "rounds: the states differ"
fi
statuses "best of three" 0 0
echo "best of three: both sides and the replay end in state $host_state"

play escape "--seed 3 --delay 5" "" "--keys $scripts/../e2e/escape.keys"
grep -q "the other player left" "$work/escape.host" || fail "Escape on the joiner did not end the host's match"
statuses "Escape on the joiner" 3 0

# In real time the match outlasts the relay, which goes quiet after 3 s.
play silence "--seed 3 --delay 5 --lifetime 3" "--real-time --keys $scripts/host.keys" "--real-time --keys $scripts/joiner.keys"
for side in host joiner; do
    grep -q "no packet from the other machine for 5 s" "$work/silence.$side" || fail "the $side did not time out"
done
statuses "silence" 3 3

mkdir "$work/data"
data=$(sed -n 's/^tarnholme: data folder //p' "$work/match.host" | head -n 1)
cp "$data"/* "$work/data/"
printf 'x' >>"$work/data/GRUNDAB.SPR"
play refused "--seed 3" "" "--data $work/data"
grep -q "data files differ" "$work/refused.host" || fail "the host did not refuse different data"
grep -q "data files differ" "$work/refused.joiner" || fail "the joiner did not refuse different data"
statuses "different data" 4 4

[ "$status" -eq 0 ] && echo "online matches agree"
exit "$status"
