#!/bin/sh
# The options of the front end: a fighter's key set by pressing it is saved to the settings file at
# once (the player's own lines and comments kept), a key with work of its own is refused, Escape
# cancels, and the next match plays with the new key as the command line does with that file.
# Usage: menu_options.sh GAME
set -eu
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export HOME="$work/home" XDG_CONFIG_HOME=

# Scan codes: Return 28, Escape 1, Down 208, Right 205, J 36, F12 88.
. "$(dirname "$0")/key_taps.sh"
# Title, OPTIONS, FIGHTER 2 KEYS, LEFT: J. Then JUMP: F12 (refused) and RIGHT: Escape (cancelled);
# back to the main menu and into TWO PLAYERS' classic match.
options() {
    tap 10 28; tap 20 208; tap 24 208; tap 27 208; tap 30 28; tap 40 208; tap 46 28; tap 56 208; tap 62 28; tap 70 36
    tap 80 208; tap 84 208; tap 88 208; tap 92 208; tap 96 208; tap 100 28; tap 106 1
    tap 110 208; tap 114 28; tap 120 88
    tap 130 208; tap 134 28; tap 140 1
    tap 150 1; tap 160 1; tap 170 208; tap 176 28; tap 182 208; tap 188 28
}
printf '# my own comment\nscreen = window\n' > "$work/settings.ini"
options > "$work/menu.keys"
"$game" --headless --menu --settings "$work/settings.ini" --keys "$work/menu.keys" --frames 200 2>"$work/menu.err" \
    || fail "menu run: $(cat "$work/menu.err")"
test "$(cat "$work/settings.ini")" = "$(printf '# my own comment\nscreen = window\nfighter2.left = J')" \
    || fail "settings file: $(cat "$work/settings.ini")"
start=$(sed -nE 's/^tarnholme: match from the menu: at frame ([0-9]+)$/\1/p' "$work/menu.err")
test -n "$start" || fail "no match started: $(cat "$work/menu.err")"

# Fighter 2 walks left on J in the match that follows, as from the command line with that file.
walk() { printf 'frame %d: down 36\nframe %d: up 36\n' $(($1 + 240)) $(($1 + 280)); }
{ options; walk "$start"; } > "$work/walk.keys"
printf '# my own comment\nscreen = window\n' > "$work/fresh.ini"
"$game" --headless --menu --settings "$work/fresh.ini" --keys "$work/walk.keys" --frames $((start + 300)) \
    2>"$work/walk.err" || fail "menu walk"
walk 0 > "$work/cli.keys"
"$game" --headless --settings "$work/settings.ini" --keys "$work/cli.keys" --frames 300 2>"$work/cli.err" || fail "cli walk"
"$game" --headless --keys "$work/cli.keys" --frames 300 2>"$work/still.err" || fail "still"
state() { tail -n 1 "$1" | sed -E 's/^.*; state //'; }
test "$(state "$work/walk.err")" = "$(state "$work/cli.err")" || fail "the new key did not play as from the command line"
test "$(state "$work/walk.err")" != "$(state "$work/still.err")" || fail "J did nothing"
# SIZE (sixth in OPTIONS) goes round from LARGEST: right once is 1 x, saved at once.
{ tap 10 28; tap 20 208; tap 24 208; tap 27 208; tap 30 28; tap 40 208; tap 44 208; tap 48 208; tap 52 208
  tap 56 208; tap 60 205; tap 70 1; tap 80 1; } > "$work/size.keys"
printf 'scale = largest\n' > "$work/size.ini"
"$game" --headless --menu --settings "$work/size.ini" --keys "$work/size.keys" 2>"$work/size.err" || fail "size: $(cat "$work/size.err")"
test "$(cat "$work/size.ini")" = "scale = 1" || fail "size: $(cat "$work/size.ini")"
echo "menu options are saved and played"
