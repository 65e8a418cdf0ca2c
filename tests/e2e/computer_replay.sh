#!/bin/sh
# A match against the computer, recorded, plays back the same from the recording alone: the
# recording names the match's rounds and seed and holds the computer's keys. Run twice with one
# seed, it is the same fight.
set -eu
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$game" --headless --cpu 2 --level 3 --seed 5 --record "$work/match.rec" --frames 1500 --screenshot "1500:$work/a.bmp" --audio-out "$work/a.wav"
"$game" --headless --cpu 2 --level 3 --seed 5 --frames 1500 --screenshot "1500:$work/c.bmp" --audio-out "$work/c.wav"
"$game" --headless --replay "$work/match.rec" --frames 1500 --screenshot "1500:$work/b.bmp" --audio-out "$work/b.wav"
test "$(sed -n 2p "$work/match.rec")" = "match rounds 3 computer 0 1 level 3 3 seed 5 attract 0"
cmp "$work/a.bmp" "$work/c.bmp"
cmp "$work/a.wav" "$work/c.wav"
cmp "$work/a.bmp" "$work/b.bmp"
cmp "$work/a.wav" "$work/b.wav"
echo "computer replay matches"
