#!/bin/sh
# A match recorded with --record and played back with --replay shows the same frame and plays the
# same sound, byte for byte.
set -eu
game=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$game" --headless --keys "$scripts/walk.keys" --record "$work/match.rec" --frames 320 --screenshot "320:$work/a.bmp" --audio-out "$work/a.wav"
"$game" --headless --replay "$work/match.rec" --frames 320 --screenshot "320:$work/b.bmp" --audio-out "$work/b.wav"
test "$(head -n 1 "$work/match.rec")" = "tarnholme keys 1"
test "$(wc -l < "$work/match.rec")" -ge 60
grep -q '^77$' "$work/match.rec"
cmp "$work/a.bmp" "$work/b.bmp"
cmp "$work/a.wav" "$work/b.wav"
echo "replay matches"
