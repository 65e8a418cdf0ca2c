#!/bin/sh
# The lobby's TURN relay is no open relay: an allocation with a wrong password is refused, and one
# with the credentials scripts/lobby-server.sh made is granted and relays packets (coturn's own
# test client, turnutils_uclient, against the relay's loopback port).
# Usage: lobby_relay.sh SERVER_DIR TURN_PORT
set -eu
dir=$1
port=$2
credentials=$(cat "$dir/turn-credentials")
user=${credentials%%:*}
password=${credentials#*:}
status=0
try() {
    timeout 20 turnutils_uclient -p "$port" -u "$user" -w "$1" -y -n 2 -c 127.0.0.1 2>&1 || true
}
if try "not-$password" | grep -q "Cannot complete Allocation"; then
    echo "a wrong password is refused"
else
    echo "FAIL: the relay granted an allocation to a wrong password"
    status=1
fi
if try "$password" | grep -q "Total lost packets 0"; then
    echo "the lobby's credentials relay packets"
else
    echo "FAIL: the relay refused its own credentials"
    status=1
fi
[ "$status" -eq 0 ] && echo "the relay asks for credentials"
exit $status
