#!/bin/sh
# A headless run is a function of its command line and data alone: the same key script, the same
# replay and the demo give the same frames (a hash per frame), the same sound and the same summary
# line on every run, while other processes keep every core busy, and once pinned to one core.
# Usage: determinism.sh GAME SCRIPTS_DIR [RUNS]
set -eu
game=$1
scripts=$2
# The sanitizer builds run fewer rounds (TARN_DETERMINISM_RUNS): the release build is the one that
# shows determinism under load; under a sanitizer each run is ten times slower.
runs=${3:-${TARN_DETERMINISM_RUNS:-20}}
work=$(mktemp -d)
load_pids=""
cleanup() {
    for pid in $load_pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The load: one busy process per core, each stopping by itself after five minutes at the latest.
cores=$(nproc 2>/dev/null || echo 2)
i=0
while [ "$i" -lt "$cores" ]; do
    timeout 300 sh -c 'while :; do :; done' &
    load_pids="$load_pids $!"
    i=$((i + 1))
done

# A knock-out by key script, cut by the frame limit during the wait after it.
cp "$scripts/knockout.keys" "$work/ko.keys"
# A recording of a walk, played back.
"$game" --headless --keys "$scripts/walk.keys" --frames 400 --record "$work/walk.rec" 2>/dev/null

# One run: the frame hashes, the sound and the summary line, as one fingerprint.
fingerprint() {
    name=$1
    shift
    "$@" --frame-hashes "$work/$name.hashes" --audio-out "$work/$name.wav" 2>"$work/$name.err" \
        || { echo "run failed: $*"; cat "$work/$name.err"; exit 1; }
    summary=$(tail -n 1 "$work/$name.err")
    echo "$(cksum < "$work/$name.hashes") $(cksum < "$work/$name.wav") $summary"
}

status=0
check() {
    label=$1
    shift
    first=$(fingerprint "$label" "$@")
    n=1
    while [ "$n" -lt "$runs" ]; do
        again=$(fingerprint "$label" "$@")
        if [ "$again" != "$first" ]; then
            echo "$label: run $((n + 1)) differs from run 1:"
            echo "  $first"
            echo "  $again"
            status=1
            return
        fi
        n=$((n + 1))
    done
    # Pinned to one core, the game, sound and main threads take turns on it.
    if command -v taskset >/dev/null; then
        pinned=$(fingerprint "$label" taskset -c 0 "$@")
        if [ "$pinned" != "$first" ]; then
            echo "$label: the run pinned to one core differs:"
            echo "  $first"
            echo "  $pinned"
            status=1
            return
        fi
    fi
    echo "$label: $runs runs under load and one pinned run agree: $first"
}

check "key script" "$game" --headless --keys "$work/ko.keys" --frames 1400
check "replay" "$game" --headless --replay "$work/walk.rec"
check "demo" "$game" --headless --demo
[ "$status" -eq 0 ] && echo "every run repeats exactly"
exit "$status"
