#!/bin/sh
# What a headless run promises beside the match: it ends by itself, stops exactly at --frames
# (also in the wait after a knock-out), writes every picture asked for, names what it could not
# write, and ends with one summary line.
# Usage: headless_run.sh GAME SCRIPTS_DIR
set -eu
game=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A knock-out ends a scripted run by itself once the script has run out.
"$game" --headless --keys "$scripts/knockout.keys" 2>"$work/ko.err" || fail "knock-out run exited $?"
tail -n 1 "$work/ko.err" | grep -Eq '^tarnholme: 1262 frames shown; fighter 2 knocked out at frame 1261; state [0-9a-f]{16}$' \
    || fail "knock-out summary: $(tail -n 1 "$work/ko.err")"

# The frame limit reaches into the wait after the knock-out; pictures of several frames, and of
# the last one, are all written.
cp "$scripts/knockout.keys" "$work/long.keys"
echo "frame 5000: up 210" >> "$work/long.keys"
"$game" --headless --keys "$work/long.keys" --frames 1300 --screenshot "10:$work/a.bmp" \
    --screenshot "1290:$work/b.bmp" --screenshot "last:$work/c.bmp" --record "$work/rec" 2>"$work/long.err" \
    || fail "limited run exited $?"
tail -n 1 "$work/long.err" | grep -q '^tarnholme: 1300 frames shown; fighter 2 knocked out at frame 1261; ' \
    || fail "limited summary: $(tail -n 1 "$work/long.err")"
for f in a b c; do test -s "$work/$f.bmp" || fail "$f.bmp not written"; done
cmp -s "$work/b.bmp" "$work/c.bmp" || fail "the held picture changed during the wait"
test "$(wc -l < "$work/rec")" -le 1301 || fail "the recording grew past the frames shown"

# A picture of a frame never reached is named, and the run fails.
if "$game" --headless --frames 5 --screenshot "9:$work/never.bmp" 2>"$work/never.err"; then
    fail "a picture never written was not reported"
fi
grep -q "frame 9 was never shown: '$work/never.bmp' not written" "$work/never.err" || fail "$(cat "$work/never.err")"

# Files that cannot be written to their end are named with the reason; exit status 1.
if [ -c /dev/full ]; then
    for option in "--record /dev/full" "--audio-out /dev/full" "--screenshot last:/dev/full" \
        "--frame-hashes /dev/full"; do
        status=0
        "$game" --headless --frames 100 $option 2>"$work/full.err" || status=$?
        test "$status" -eq 1 || fail "$option: exit status $status"
        grep -q "^tarnholme: cannot write '/dev/full': No space left on device$" "$work/full.err" \
            || fail "$option: $(cat "$work/full.err")"
    done
else
    echo "skipped the full-disk cases: /dev/full is not a character device here"
fi
echo "headless runs keep their promises"
