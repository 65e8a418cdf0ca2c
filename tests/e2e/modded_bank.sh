#!/bin/sh
# modded_bank.sh TARNHOLME SPRTOOL DATA WORK -- a modder's round trip: unpack fighter 2's bank, leave
# two poses' frames out of the manifest, pack it into a copy of the data and play: the game names
# each missing frame at start-up, one line each.
set -e
tarnholme=$1 sprtool=$2 data=$3 work=$4
rm -rf "$work" && mkdir -p "$work/play"
cp "$data"/* "$work/play/"
"$sprtool" unpack "$work/play/GRUNDAB.SPR" "$work/art" >/dev/null
grep -v -e '^frame 13 ' -e '^frame 47 ' "$work/art/bank.txt" > "$work/art/fewer.txt"
"$sprtool" pack "$work/art/fewer.txt" "$work/play/GRUNDAB.SPR" >/dev/null
"$tarnholme" --headless --data "$work/play" --frames 5 2>&1 | grep '^tarnholme: GRUNDAB.SPR'
