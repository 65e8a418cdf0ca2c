#!/bin/sh
# Keys from the settings file reach the fighters: fighter 2 walking left on J (remapped) shows the
# same frame as on A (the classic key), and A then does nothing. A bad line is named with its number
# and the run goes on; a headless run without --settings reads no settings file at all.
# Usage: settings_keys.sh GAME
set -eu
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export HOME="$work/home" XDG_CONFIG_HOME=
press() { printf 'frame 240: down %s\nframe 280: up %s\n' "$1" "$1" > "$work/$2.keys"; }
shot() { # NAME KEYS [OPTION...]
    name=$1 keys=$2
    shift 2
    "$game" --headless --keys "$work/$keys.keys" --frames 300 --screenshot "300:$work/$name.bmp" "$@" 2>"$work/$name.err" \
        || fail "$name: exit $?: $(cat "$work/$name.err")"
}
press 30 a
press 36 j
printf 'frame 1: down 57\nframe 2: up 57\n' > "$work/none.keys"
printf '# fighter 2 without W A S D\nfighter2.left = J\nfighter2.right = Keypad 10\n' > "$work/remap.ini"

shot classic a
shot still none
shot remapped j --settings "$work/remap.ini"
shot old_key a --settings "$work/remap.ini"
cmp -s "$work/classic.bmp" "$work/still.bmp" && fail "fighter 2 did not walk on A"
cmp -s "$work/classic.bmp" "$work/remapped.bmp" || fail "J as fighter 2's left key did not walk as A does"
cmp -s "$work/still.bmp" "$work/old_key.bmp" || fail "A still walks after fighter 2's left became J"
grep -q "^tarnholme: $work/remap.ini line 3: no key is called 'Keypad 10'; the default is used\$" "$work/remapped.err" \
    || fail "bad line not named: $(cat "$work/remapped.err")"

# The player's own file is not read by a headless run, nor written.
mkdir -p "$HOME/.config/tarnholme"
cp "$work/remap.ini" "$HOME/.config/tarnholme/settings.ini"
shot own_file a
cmp -s "$work/classic.bmp" "$work/own_file.bmp" || fail "a headless run read the player's settings"
rm "$HOME/.config/tarnholme/settings.ini"
shot no_file a
test ! -e "$HOME/.config/tarnholme/settings.ini" || fail "a headless run wrote the player's settings"

# A missing file named with --settings is written with the defaults, which play the classic keys.
shot first_start a --settings "$work/new/settings.ini"
grep -q '^fighter2.left = A$' "$work/new/settings.ini" || fail "defaults not written"
cmp -s "$work/classic.bmp" "$work/first_start.bmp" || fail "the default settings changed the match"
echo "settings keys reach the fighters"
