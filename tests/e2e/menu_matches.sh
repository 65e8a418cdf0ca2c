#!/bin/sh
# Matches started from the menus are the matches their command lines ask for: the front end names
# that command line, and running it gives the same rounds and the same final state. A person's keys
# reach the match as they do from the command line, a recording of a menu match replays exactly,
# a pause changes nothing in the match, and the results lead to a rematch or to other choices.
# Usage: menu_matches.sh GAME SCRIPTS_DIR
set -eu
game=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Scan codes: Return 28, Escape 1, Down 208, Right 205, Insert (fighter 1's first attack) 210.
. "$(dirname "$0")/key_taps.sh"
one_player() { tap 10 28; tap 20 28; tap 30 208; tap 34 208; tap 38 208; tap 44 28; }
two_players() { tap 10 28; tap 20 208; tap 26 28; tap 32 208; tap 38 28; }
# "... state X" and what the rounds came to, from a run's summary line.
outcome() { tail -n 1 "$1" | sed -E 's/^.*frames shown; //; s/(Escape|the match ended|stopped) at frame [0-9]+; //'; }
started_at() { sed -nE 's/^tarnholme: match from the menu:.* at frame ([0-9]+)$/\1/p' "$1" | head -n 1; }
words() { sed -nE 's/^tarnholme: match from the menu: ?(.*) at frame [0-9]+$/\1/p' "$1" | head -n 1; }
shifted() { awk -v by="$2" '/^frame/ { sub(":", "", $2); printf "frame %d: %s %s\n", $2 + by, $3, $4 }' "$1"; }

# One player against the computer: the command line the front end names is the same match.
one_player > "$work/one.keys"
"$game" --headless --menu --keys "$work/one.keys" --record "$work/one.rec" 2>"$work/one.err" || fail "menu run: $(cat "$work/one.err")"
test "$(words "$work/one.err")" = "--cpu 2 --level 2 --rounds 3 --seed 1" || fail "words: $(cat "$work/one.err")"
# shellcheck disable=SC2046
"$game" --headless $(words "$work/one.err") 2>"$work/cli.err" || fail "command line run"
test "$(outcome "$work/one.err")" = "$(outcome "$work/cli.err")" \
    || fail "menu: $(outcome "$work/one.err") / command line: $(outcome "$work/cli.err")"

# Its recording replays to the same end.
"$game" --headless --replay "$work/one.rec" 2>"$work/replay.err" || fail "replay: $(cat "$work/replay.err")"
test "$(outcome "$work/one.err")" = "$(outcome "$work/replay.err")" \
    || fail "menu: $(outcome "$work/one.err") / replay: $(outcome "$work/replay.err")"

# Paused after the intro (Escape, a move in the pause menu, Escape again), the match ends the same.
start=$(started_at "$work/one.err")
{ one_player; tap $((start + 400)) 1; tap $((start + 420)) 208; tap $((start + 440)) 1; } > "$work/pause.keys"
"$game" --headless --menu --keys "$work/pause.keys" 2>"$work/pause.err" || fail "paused run"
test "$(outcome "$work/pause.err")" = "$(outcome "$work/cli.err")" || fail "the pause changed the match: $(outcome "$work/pause.err")"

# Two players on one keyboard: the classic match, with fighter 1's keys as from the command line.
two_players > "$work/two.keys"
"$game" --headless --menu --keys "$work/two.keys" --frames 200 2>"$work/two.err" || fail "two-player menu run"
test "$(words "$work/two.err")" = "" || fail "two-player words: $(cat "$work/two.err")"
start=$(started_at "$work/two.err")
{ two_players; shifted "$scripts/knockout.keys" "$start"; } > "$work/ko.keys"
"$game" --headless --menu --keys "$work/ko.keys" 2>"$work/ko.err" || fail "knock-out menu run"
"$game" --headless --keys "$scripts/knockout.keys" 2>"$work/ko-cli.err" || fail "knock-out command line"
test "$(outcome "$work/ko.err")" = "$(outcome "$work/ko-cli.err")" \
    || fail "menu: $(outcome "$work/ko.err") / command line: $(outcome "$work/ko-cli.err")"

# The results: REMATCH plays the match again as the next one (the computer plays it anew), and
# CHANGE goes back to the one-player choices, kept, where HARD is chosen for a third match.
end=$(tail -n 1 "$work/one.err" | sed -E 's/^tarnholme: ([0-9]+) frames shown.*/\1/')
{ one_player; tap $((end + 10)) 28; } > "$work/rematch.keys"
"$game" --headless --menu --keys "$work/rematch.keys" 2>"$work/rematch.err" || fail "rematch run"
grep -q "^tarnholme: match from the menu: --cpu 2 --level 2 --rounds 3 --seed 1 (rematch 1) at frame" "$work/rematch.err" \
    || fail "no rematch: $(cat "$work/rematch.err")"
tail -n 1 "$work/rematch.err" | grep -q "match 1: round 1 .*match 2: round 1" || fail "summary: $(tail -n 1 "$work/rematch.err")"
{ one_player; tap $((end + 10)) 208; tap $((end + 14)) 28; tap $((end + 20)) 208; tap $((end + 24)) 205;
  tap $((end + 28)) 208; tap $((end + 32)) 208; tap $((end + 36)) 28; } > "$work/change.keys"
"$game" --headless --menu --keys "$work/change.keys" 2>"$work/change.err" || fail "change run"
grep -q "^tarnholme: match from the menu: --cpu 2 --level 3 --rounds 3 --seed 1 at frame" "$work/change.err" \
    || fail "no changed match: $(cat "$work/change.err")"
# TRAINING, fifth in the main menu (after ONLINE and OPTIONS), goes straight to the dummy: the
# same as --training.
{ tap 10 28; tap 20 208; tap 26 208; tap 32 208; tap 38 208; tap 44 28; } > "$work/training.keys"
"$game" --headless --menu --keys "$work/training.keys" --frames 400 2>"$work/training.err" || fail "training run"
grep -q "^tarnholme: match from the menu: --training at frame" "$work/training.err" \
    || fail "no training from the menu: $(cat "$work/training.err")"
echo "menu matches are their command lines"
