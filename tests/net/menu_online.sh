#!/bin/sh
# ONLINE in the front end: one game hosts from the menu (on the port of its settings), the other
# types the host's address and joins; both play the host's best of three until the joiner leaves
# with Escape, and each comes back to the ONLINE screen with how the match ended. A join where
# nobody hosts is refused in one line and comes back there too.
# Usage: menu_online.sh GAME PORT
set -eu
game=$1
port=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Scan codes: Return 28, Escape 1, Down 208, digits 1 = 2 ... 9 = 10, 0 = 11, '.' 52, ';' (a colon
# in an address) 39.
. "$(dirname "$0")/../e2e/key_taps.sh"
to_online() { tap 10 28; tap 20 208; tap 26 208; tap 32 28; }
# Types $1 from frame $2, one key every 4 frames.
type_address() {
    at=$2
    for c in $(echo "$1" | sed 's/./& /g'); do
        case $c in
        .) code=52 ;;
        :) code=39 ;;
        0) code=11 ;;
        *) code=$((c + 1)) ;;
        esac
        tap "$at" "$code"
        at=$((at + 4))
    done
    tap "$at" 28
}
{ to_online; tap 40 28; } > "$work/host.keys"
{ to_online; tap 40 208; tap 46 28; type_address "127.0.0.1:$port" 52; tap 400 1; } > "$work/join.keys"
{ to_online; tap 40 208; tap 46 28; type_address "127.0.0.1:$((port + 1))" 52; } > "$work/nobody.keys"

timeout 120 "$game" --headless --menu --keys "$work/nobody.keys" >"$work/nobody.err" 2>&1 &
nobody_pid=$!
printf 'online.port = %d\n' "$port" > "$work/host.ini"
timeout 120 "$game" --headless --menu --settings "$work/host.ini" --keys "$work/host.keys" >"$work/host.err" 2>&1 &
host_pid=$!
sleep 0.3
joiner_status=0
timeout 120 "$game" --headless --menu --keys "$work/join.keys" >"$work/join.err" 2>&1 || joiner_status=$?
host_status=0
wait "$host_pid" || host_status=$?
nobody_status=0
wait "$nobody_pid" || nobody_status=$?

test "$joiner_status" -eq 0 -a "$host_status" -eq 0 || fail "exit statuses $host_status / $joiner_status: $(cat "$work/host.err" "$work/join.err")"
grep -q "^tarnholme: match from the menu: --host $port --rounds 3 at frame" "$work/host.err" || fail "host: $(cat "$work/host.err")"
grep -q "^tarnholme: match from the menu: --join 127.0.0.1:$port at frame" "$work/join.err" || fail "joiner: $(cat "$work/join.err")"
grep -q "^tarnholme: connected; you are fighter 1, best of 3 rounds$" "$work/host.err" || fail "host: $(cat "$work/host.err")"
grep -q "^tarnholme: connected; you are fighter 2, best of 3 rounds$" "$work/join.err" || fail "joiner: $(cat "$work/join.err")"
grep -q "^tarnholme: the other player left" "$work/host.err" || fail "host was not told: $(cat "$work/host.err")"
test "$nobody_status" -eq 0 || fail "nobody: exit $nobody_status"
grep -q "^tarnholme: no game answered at 127.0.0.1:$((port + 1))$" "$work/nobody.err" || fail "nobody: $(cat "$work/nobody.err")"
echo "online from the menu plays"
