#!/bin/sh
# The lobby from the front end's ONLINE screen: one game opens a room (CREATE A ROOM, the lobby
# from its settings), the other types the room's code (ROOM) and joins; both play the host's best
# of three until the joiner leaves with Escape. A code the lobby does not know is said on the
# ONLINE screen and the game carries on.
# Usage: menu_lobby.sh GAME LOBBY_URL
set -eu
game=$1
lobby=$2
work=$(mktemp -d)
pids=""
trap 'for pid in $pids; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Scan codes: Return 28, Escape 1, Down 208, '-' 12, digits 2 = 3 ... 9 = 10, and the letters.
. "$(dirname "$0")/../e2e/key_taps.sh"
to_online() { tap 10 28; tap 20 208; tap 26 208; tap 32 28; }
code_of() {
    case $1 in
    -) echo 12 ;;
    [2-9]) echo $(($1 + 1)) ;;
    *) echo "Q16 W17 E18 R19 T20 Y21 P25 A30 S31 D32 F33 G34 H35 J36 K37 Z44 X45 C46 V47 B48 N49 M50" \
        | tr ' ' '\n' | sed -n "s/^$1//p" ;;
    esac
}
# Moves to ROOM (the fifth line), chooses it and types the code $1, one key every 4 frames.
type_room() {
    tap 40 208; tap 44 208; tap 48 208; tap 52 208; tap 56 28
    at=62
    for c in $(echo "$1" | sed 's/./& /g'); do
        tap "$at" "$(code_of "$c")"
        at=$((at + 4))
    done
    tap "$at" 28
}
printf 'lobby = %s\n' "$lobby" > "$work/lobby.ini"

# CREATE A ROOM is the fourth line.
{ to_online; tap 40 208; tap 44 208; tap 48 208; tap 52 28; } > "$work/host.keys"
timeout 120 "$game" --headless --menu --settings "$work/lobby.ini" --keys "$work/host.keys" >"$work/host.err" 2>&1 &
host_pid=$!
pids=$host_pid
for _ in $(seq 100); do
    grep -q "room .* is open" "$work/host.err" && break
    sleep 0.1
done
code=$(sed -n 's/.*room \([A-Z0-9-]*\) is open.*/\1/p' "$work/host.err")
[ -n "$code" ] || fail "no room was opened: $(cat "$work/host.err")"
{ to_online; type_room "$code"; tap 600 1; } > "$work/join.keys"
joiner_status=0
timeout 120 "$game" --headless --menu --settings "$work/lobby.ini" --keys "$work/join.keys" >"$work/join.err" 2>&1 \
    || joiner_status=$?
host_status=0
wait "$host_pid" || host_status=$?

test "$joiner_status" -eq 0 -a "$host_status" -eq 0 || fail "exit statuses $host_status / $joiner_status: $(cat "$work/host.err" "$work/join.err")"
grep -q "^tarnholme: match from the menu: --create-room --rounds 3 at frame" "$work/host.err" || fail "host: $(cat "$work/host.err")"
grep -q "^tarnholme: match from the menu: --room $code at frame" "$work/join.err" || fail "joiner: $(cat "$work/join.err")"
grep -q "^tarnholme: connected; you are fighter 1, best of 3 rounds$" "$work/host.err" || fail "host: $(cat "$work/host.err")"
grep -q "^tarnholme: connected; you are fighter 2, best of 3 rounds$" "$work/join.err" || fail "joiner: $(cat "$work/join.err")"
grep -q "^tarnholme: the other player left" "$work/host.err" || fail "host was not told: $(cat "$work/host.err")"

# A code nobody opened: one line, and the menus carry on (the script ends there, status 0).
{ to_online; type_room "2345-678"; } > "$work/unknown.keys"
unknown_status=0
timeout 60 "$game" --headless --menu --settings "$work/lobby.ini" --keys "$work/unknown.keys" >"$work/unknown.err" 2>&1 \
    || unknown_status=$?
test "$unknown_status" -eq 0 || fail "unknown code: exit $unknown_status: $(cat "$work/unknown.err")"
grep -q "^tarnholme: no room 2345 in the lobby: the code is unknown or has expired$" "$work/unknown.err" \
    || fail "unknown code: $(cat "$work/unknown.err")"
echo "the lobby from the menu plays"
