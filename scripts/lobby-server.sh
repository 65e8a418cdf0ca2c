#!/usr/bin/env bash
# lobby-server.sh -- starts, stops and reports the lobby's servers: Debian's nats-server (JetStream
# and a WebSocket listener on) and the coturn relay, from the configuration files in lobby/; once
# NATS answers, the watched matches' stream is made (or brought up to date) from
# lobby/watch-stream.json.
# Usage: scripts/lobby-server.sh start|stop|restart|status [--dir D] [--listen ADDR] [--nats-port P]
#            [--ws-port P] [--turn-port P]
#   --dir D        where the servers keep their state, logs and process ids
#                  (default: ${TMPDIR:-/tmp}/tarn-lobby); stop removes it
#   --listen ADDR  the address every listener binds (default 127.0.0.1: loopback only)
#   --nats-port P  NATS clients (default 4222); --ws-port P: WebSocket clients (default 4223)
#   --turn-port P  TURN (default 3478); the relay hands out ports P+1 .. P+40
# The relay's user and password come from TARN_TURN_USER and TARN_TURN_PASSWORD; without them a
# random password is made and written to D/turn-credentials (readable by its owner only).
# Exit status: 0 done (status: both running), 1 failed, 2 bad command line, 3 status: not running.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

usage() { sed -n '3,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
[ $# -ge 1 ] || usage
command=$1
shift
dir=${TMPDIR:-/tmp}/tarn-lobby
listen=127.0.0.1
natsPort=4222
wsPort=4223
turnPort=3478
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case $1 in
    --dir) dir=$2 ;;
    --listen) listen=$2 ;;
    --nats-port) natsPort=$2 ;;
    --ws-port) wsPort=$2 ;;
    --turn-port) turnPort=$2 ;;
    *) usage ;;
    esac
    shift 2
done
for port in "$natsPort" "$wsPort" "$turnPort"; do
    [[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65495 ] || { echo "lobby-server: bad port '$port'" >&2; exit 2; }
done

# running NAME: true when D/NAME.pid names a live process.
running() { [ -f "$dir/$1.pid" ] && kill -0 "$(cat "$dir/$1.pid")" 2>/dev/null; }

# port_open PORT: true once something accepts TCP connections there.
port_open() { (exec 3<>"/dev/tcp/$listen/$1") 2>/dev/null; }

# stop_one NAME: asks the process to end, then insists after five seconds.
stop_one() {
    running "$1" || return 0
    local pid
    pid=$(cat "$dir/$1.pid")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}

start() {
    if running nats || running turn; then
        echo "lobby-server: already running in $dir" >&2
        exit 1
    fi
    # Another server on one of the ports would answer in place of ours (and refuse our steward).
    for port in "$natsPort" "$wsPort"; do
        if port_open "$port"; then
            echo "lobby-server: something already listens on $listen:$port" >&2
            exit 1
        fi
    done
    mkdir -p "$dir"
    touch "$dir/.tarn-lobby"
    # The servers get no terminal and no pipe of ours: a test runner waiting for our output to end
    # must not wait for them too.
    # The steward makes the watched matches' stream; its password lives only in this run's
    # environment and the server's, so no player can learn it.
    local steward
    steward=$(head -c 18 /dev/urandom | base64 | tr '+/' '-_')
    TARN_LOBBY_WS_LISTEN="$listen:$wsPort" TARN_LOBBY_STEWARD_PASSWORD="$steward" \
        nats-server -c "$repo/lobby/nats-server.conf" -a "$listen" -p "$natsPort" \
        -js -sd "$dir/jetstream" -l "$dir/nats.log" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/nats.pid"

    local user=${TARN_TURN_USER:-tarn} password=${TARN_TURN_PASSWORD:-}
    if [ -z "$password" ]; then
        password=$(head -c 18 /dev/urandom | base64 | tr '+/' '-_')
        (umask 077 && echo "$user:$password" >"$dir/turn-credentials")
    fi
    local loopback=()
    case $listen in 127.* | ::1) loopback=(--allow-loopback-peers) ;; esac
    turnserver -c "$repo/lobby/turnserver.conf" --listening-ip "$listen" --relay-ip "$listen" \
        --listening-port "$turnPort" --min-port $((turnPort + 1)) --max-port $((turnPort + 40)) \
        --user "$user:$password" --userdb "$dir/turndb" --pidfile "$dir/turn.pid.coturn" \
        --log-file "$dir/turn.log" "${loopback[@]}" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/turn.pid"
    echo "listen=$listen natsPort=$natsPort wsPort=$wsPort turnPort=$turnPort" >"$dir/ports"

    for _ in $(seq 100); do
        if port_open "$natsPort" && port_open "$wsPort"; then
            if running turn && TARN_LOBBY_STEWARD_USER=steward TARN_LOBBY_STEWARD_PASSWORD="$steward" \
                python3 "$repo/scripts/lobby-stream.py" "$listen" "$natsPort" "$repo/lobby/watch-stream.json"; then
                echo "lobby-server: NATS at nats://$listen:$natsPort (WebSocket ws://$listen:$wsPort), TURN at $listen:$turnPort"
                return 0
            fi
            break
        fi
        running nats || break
        sleep 0.1
    done
    echo "lobby-server: the servers did not start (logs in $dir)" >&2
    tail -n 5 "$dir/nats.log" "$dir"/turn*.log 2>/dev/null >&2 || true
    stop
    exit 1
}

stop() {
    [ -d "$dir" ] || return 0
    stop_one nats
    stop_one turn
    # Only a folder this script made is removed.
    if [ -f "$dir/.tarn-lobby" ]; then
        rm -rf "$dir"
    fi
}

status() {
    local state=0
    local ports=""
    [ -f "$dir/ports" ] && ports=$(cat "$dir/ports")
    for name in nats turn; do
        if running "$name"; then
            echo "$name: running (pid $(cat "$dir/$name.pid")) $ports"
        else
            echo "$name: not running"
            state=3
        fi
    done
    return $state
}

case $command in
start) start ;;
stop) stop ;;
restart)
    # What an earlier run left behind (a test run killed half-way) goes first.
    stop
    start
    ;;
status) status ;;
*) usage ;;
esac
