#!/usr/bin/env bash
# online-realtime.sh -- two headless games play one online match in real time (30 frames a second
# of the wall clock) through a UDP relay on loopback that delays every packet by 60 ms ± 10 ms
# and loses 3 % of them, and prints the rollback figures of both sides. Not a CI test: the
# figures depend on timing. Uses the release build (cmake --preset release && cmake --build
# --preset release).
# One minute of busy play (1800 frames); the first side to reach it stops, the other then reads
# that the other player left.
# Usage: scripts/online-realtime.sh [DELAY_MS] [JITTER_MS] [LOSS_PERCENT] [INPUT_DELAY]
set -euo pipefail
cd "$(dirname "$0")/.."
delay=${1:-60}
jitter=${2:-10}
loss=${3:-3}
input_delay=${4:-1}
game=build/release/app/tarnholme
relay=build/release/tests/net/impairing_relay
[ -x "$game" ] && [ -x "$relay" ] || { echo "build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
port=47700

# Busy players for a minute of play: fighter 1 walks in, then punches, kicks and steps back and
# forth; fighter 2 crouches, jumps and kicks. Every change is an input the other side predicts.
awk 'BEGIN { print "frame 100: down 77"; print "frame 200: up 77"
    for (f = 210; f < 1800; f += 45) { printf "frame %d: down 210\nframe %d: up 210\n", f, f + 3
        printf "frame %d: down 75\nframe %d: up 75\n", f + 20, f + 26
        printf "frame %d: down 77\nframe %d: up 77\n", f + 30, f + 36 } }' >"$work/host.keys"
awk 'BEGIN { for (f = 120; f < 1800; f += 37) { printf "frame %d: down 31\nframe %d: up 31\n", f, f + 8
        printf "frame %d: down 17\nframe %d: up 17\n", f + 15, f + 17
        printf "frame %d: down 58\nframe %d: up 58\n", f + 28, f + 30 } }' >"$work/joiner.keys"

"$relay" $((port + 1)) "$port" --seed "$RANDOM" --delay "$delay" --jitter "$jitter" --loss "$loss" \
    --lifetime 180 2>"$work/relay" &
relay_pid=$!
timeout 180 "$game" --headless --real-time --host "127.0.0.1:$port" --input-delay "$input_delay" \
    --frames 1800 --keys "$work/host.keys" >"$work/host" 2>&1 &
host_pid=$!
sleep 0.3
timeout 180 "$game" --headless --real-time --join "127.0.0.1:$((port + 1))" --input-delay "$input_delay" \
    --frames 1800 --keys "$work/joiner.keys" >"$work/joiner" 2>&1 || true
wait "$host_pid" || true
wait "$relay_pid" 2>/dev/null || true

echo "relay: ${delay} ms ± ${jitter} ms each way, ${loss} % loss; input delay ${input_delay}"
for side in host joiner; do
    line=$(grep "online:" "$work/$side" || true)
    summary=$(tail -n 1 "$work/$side")
    [ -n "$line" ] || { echo "$side: no figures"; cat "$work/$side"; continue; }
    # "online: P frames played, H held (S to keep in step); R rollbacks (X % of frames), mean M
    # frames, longest L; ..."
    read -r played held rollbacks share mean longest < <(echo "$line" | sed -E \
        's/.*online: ([0-9]+) frames played, ([0-9]+) held.*; ([0-9]+) rollbacks \(([0-9.]+) % of frames\), mean ([0-9.]+) frames, longest ([0-9]+).*/\1 \2 \3 \4 \5 \6/')
    # Every frame, played or held, takes 1/30 s: 1800 make a minute.
    stalls=$(awk -v p="$played" -v h="$held" 'BEGIN { print h / ((p + h) / 1800) }')
    replayed=$(awk -v r="$rollbacks" -v m="$mean" -v p="$played" 'BEGIN { printf "%.1f", 100 * r * m / p }')
    printf '%s: %d frames played, %s held; rollbacks on %s %% of frames, %s frames replayed per 100 played, mean %s frames, longest %s; %.1f stalls a minute\n' \
        "$side" "$played" "$held" "$share" "$replayed" "$mean" "$longest" "$stalls"
    echo "  $summary"
done
cat "$work/relay"
