#!/bin/sh
# A training session recorded with --record plays back the same from the recording alone: its
# match line names the mode, the dummy's first action and the refill; the dummy (the computer
# among its actions) plays again from the person's keys and the seed.
set -eu
game=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$game" --headless --training --dummy walk --level 3 --seed 7 --keys "$scripts/training.keys" --record "$work/s.rec" \
    --frames 700 --screenshot "700:$work/a.bmp" --audio-out "$work/a.wav" 2>"$work/a.err"
"$game" --headless --replay "$work/s.rec" --frames 700 --screenshot "700:$work/b.bmp" --audio-out "$work/b.wav" \
    2>"$work/b.err"
test "$(sed -n 2p "$work/s.rec")" = "match rounds 1 computer 0 0 level 3 3 seed 7 attract 0 training 3 refill 1"
cmp "$work/a.bmp" "$work/b.bmp"
cmp "$work/a.wav" "$work/b.wav"
test "$(tail -n 1 "$work/a.err")" = "$(tail -n 1 "$work/b.err")"
echo "training replay matches"
