#!/bin/sh
# damaged_bank.sh TARNHOLME DATA WORK -- fighter 2's bank with its frame table pointing past the
# file's end for frames 1 to 39: the game's start-up report gives the first reason and how many
# frames it costs, not a line for each.
set -e
tarnholme=$1 data=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
cp "$data"/* "$work/"
# 39 offsets of 0xFFFFFFFF after the first one (which also gives the table's length).
head -c 156 /dev/zero | tr '\0' '\377' | dd of="$work/GRUNDAB.SPR" bs=1 seek=4 conv=notrunc 2>/dev/null
"$tarnholme" --headless --data "$work" --frames 5 2>&1 | grep '^tarnholme: GRUNDAB.SPR'
