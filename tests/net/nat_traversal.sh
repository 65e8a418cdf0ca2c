#!/usr/bin/env bash
# Lobby matches through real NATs: network namespaces make a small internet of their own, a public
# side holding the lobby's servers (NATS and the coturn STUN/TURN relay, as scripts/lobby-server.sh
# starts them) and two homes, each behind a router namespace that translates addresses with
# nftables like a home router. A router maps either endpoint-independently (a home's port keeps its
# outside port whatever the destination, so hole punching works) or symmetrically (a new random
# outside port per destination, so only the relay gets through). First a UDP check of our own
# shows that the routers behave so; then headless games meet through the lobby from the homes:
# both routers endpoint-independent play direct, both symmetric and one of each play relayed, and
# with the relay down both sides give up with exit status 3. Prints how long each joiner took from
# starting to the fight.
# Needs root, `ip netns` and nft (installed through scripts/deps.sh); skips (status 77) without.
# With TARN_NAT_REAL_TIME=1 (scripts/nat-figures.sh) both sides play at the wall clock's pace and
# each match prints the joiner's rollback figures through its path.
# Usage: nat_traversal.sh GAME SCRIPTS_DIR
set -eEu
game=$1
scripts=$2
repo=$(cd "$(dirname "$0")/../.." && pwd)

skip() {
    echo "SKIP: $*"
    exit 77
}
# Everything this run makes is named after its process id, so that two runs never meet.
prefix=tarn$$
pub=$prefix-pub
[ "$(id -u)" -eq 0 ] || skip "building network namespaces needs root"
if ! command -v ip >/dev/null || ! ip netns add "$prefix-probe" 2>/dev/null; then
    skip "'ip netns' is not available"
fi
ip netns del "$prefix-probe"
command -v nft >/dev/null || "$repo/scripts/deps.sh" nftables >/dev/null 2>&1 || true
command -v nft >/dev/null || skip "nft (nftables) is missing"
# Debian's own interpreter when there is one: a version manager's shim costs half a second a call.
python=$(command -v /usr/bin/python3 python3 | head -n 1)
[ -n "$python" ] || skip "python3 is missing"

work=$(mktemp -d)
status=0
fail() {
    echo "FAIL: $*"
    status=1
}
trap 'fail "line $LINENO: $BASH_COMMAND"' ERR
now_ms() { date +%s%3N; }
# wait_for FILE PATTERN PID: until a line matching PATTERN appears, the process PID that writes FILE
# ends, or 10 s have passed.
wait_for() {
    local deadline=$((SECONDS + 10))
    while [ $SECONDS -lt $deadline ] && kill -0 "$3" 2>/dev/null; do
        grep -qs "$2" "$1" && return 0
        sleep 0.05
    done
    grep -qs "$2" "$1" && return 0
    fail "'$2' never appeared in $(basename "$1"): $(tail -n 1 "$1")"
    return 1
}

# Every process started in our namespaces ends with them: asked first, then told.
cleanup() {
    set +eE
    trap - ERR
    local names
    names=$(ip netns list 2>/dev/null | awk -v p="$prefix-" 'index($1, p) == 1 { print $1 }')
    ours() { for ns in $names; do ip netns pids "$ns" 2>/dev/null; done; }
    for signal in TERM KILL; do
        [ -n "$(ours)" ] || break
        kill -s "$signal" $(ours) 2>/dev/null
        for _ in $(seq 20); do
            [ -n "$(ours)" ] || break
            sleep 0.1
        done
    done
    for ns in $names; do ip netns del "$ns" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The public side: the servers listen on 192.0.2.1; each router's outside link is a network of its
# own on this namespace (home A's on 198.51.100.0/24, home B's on 203.0.113.0/24). Everything else,
# the homes' private addresses among it, goes to "the rest of the internet": a gateway that takes
# every packet and answers none (a link whose far end accepts no frame). With no route at all the
# relay's own send to a private address would fail at once, and coturn ends the allocation that
# tried, which no relay on the internet sees.
server=192.0.2.1
lobby=nats://$server:4222
turn=$server:3478
reflector_ports="3600 3601"
export TARN_TURN_USER=tarn TARN_TURN_PASSWORD=nat-traversal-$$
ip netns add "$pub"
ip -n "$pub" link set lo up
ip -n "$pub" addr add "$server/32" dev lo
ip -n "$pub" link add world type veth peer name void
ip -n "$pub" addr add 192.0.2.253/30 dev world
ip -n "$pub" link set world up
ip -n "$pub" link set void up
ip -n "$pub" neigh add 192.0.2.254 lladdr 02:00:00:00:00:01 dev world nud permanent
ip -n "$pub" route add default via 192.0.2.254
ip netns exec "$pub" sysctl -qw net.ipv4.ip_forward=1

# side_addresses SIDE: sets outside_net (the router's outside /24 without its last number) and
# lan_net (the home's network, likewise) for side a or b.
side_addresses() {
    case $1 in
    a) outside_net=198.51.100 lan_net=10.0.1 ;;
    b) outside_net=203.0.113 lan_net=10.0.2 ;;
    esac
}

# router_rules NAMESPACE KIND: the home router's nftables. It masquerades what its home sends out,
# lets in from outside only what belongs to a connection its home started, and drops unsolicited
# packets addressed to itself in the input hook: a router that let them reach its own stack would
# record a connection for each (the drop comes before that entry is confirmed), and such an entry
# takes the outside port that the home's later packet to the same sender was to keep, so the
# mapping would change and hole punching fail for a reason no real router has. KIND: eim keeps the
# home's port for every destination (Linux's NAT keeps a source port unless it clashes); sym
# randomises it per destination; leaky is eim that accepts those packets (the check shows why not).
router_rules() {
    local masquerade=masquerade verdict=drop
    case $2 in
    sym) masquerade="masquerade random" ;;
    leaky) verdict=accept ;;
    esac
    ip netns exec "$1" nft -f - <<EOF
flush ruleset
table ip nat {
    chain postrouting {
        type nat hook postrouting priority srcnat; policy accept;
        oifname "out" $masquerade
    }
}
table inet filter {
    chain input {
        type filter hook input priority filter; policy accept;
        iifname "out" ct state established,related accept
        iifname "out" counter $verdict
    }
    chain forward {
        type filter hook forward priority filter; policy drop;
        iifname "in" oifname "out" accept
        iifname "out" oifname "in" ct state established,related accept
    }
}
EOF
}

# make_home CASE SIDE KIND: a home namespace (.2 on its network) behind a router namespace (.1
# inside, .2 outside) linked to the public side (.1); sets router and home to their names.
make_home() {
    side_addresses "$2"
    router=$prefix-$1-r$2
    home=$prefix-$1-h$2
    ip netns add "$router"
    ip netns add "$home"
    ip link add "$1$2" netns "$pub" type veth peer name out netns "$router"
    ip link add lan netns "$home" type veth peer name in netns "$router"
    ip -n "$pub" addr add "$outside_net.1/24" dev "$1$2"
    ip -n "$pub" link set "$1$2" up
    ip -n "$router" addr add "$outside_net.2/24" dev out
    ip -n "$router" addr add "$lan_net.1/24" dev in
    ip -n "$home" addr add "$lan_net.2/24" dev lan
    for ns in "$router" "$home"; do
        # IPv4 only: the homes' players should find each other through the routers, not by
        # link-local IPv6 addresses.
        ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
        ip -n "$ns" link set lo up
    done
    ip -n "$router" link set out up
    ip -n "$router" link set in up
    ip -n "$home" link set lan up
    ip -n "$router" route add default via "$outside_net.1"
    ip -n "$home" route add default via "$lan_net.1"
    ip netns exec "$router" sysctl -qw net.ipv4.ip_forward=1
    router_rules "$router" "$3"
}

# remove_homes CASE: both homes and routers of a case go, with their links and connections.
remove_homes() {
    local ns pids
    for ns in "$prefix-$1-ha" "$prefix-$1-hb" "$prefix-$1-ra" "$prefix-$1-rb"; do
        pids=$(ip netns pids "$ns" 2>/dev/null || true)
        [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
        ip netns del "$ns" 2>/dev/null || true
    done
    # The public ends go at once (a namespace's own may linger while the kernel tears it down).
    ip -n "$pub" link del "$1a" 2>/dev/null || true
    ip -n "$pub" link del "$1b" 2>/dev/null || true
}

# udp NAMESPACE MODE ARGS...: the UDP tool of the router check, in that namespace, bounded.
#   reflect ADDRESS PORT...           answer every datagram with its sender's address ("IP PORT")
#   learn LOCAL_PORT SERVER PORT...   print the outside address each reflector port sees
#   send LOCAL_PORT IP PORT           one datagram
#   punch LOCAL_PORT IP PORT SECONDS  send to IP:PORT and listen; status 0 once a datagram from IP
#                                     came through (sending on a while so the far side hears too)
udp() {
    local ns=$1
    shift
    ip netns exec "$ns" timeout 10 "$python" -c "$udp_tool" "$@"
}
udp_tool=$(
    cat <<'EOF'
import socket, sys, time

mode, args = sys.argv[1], sys.argv[2:]

def bound(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("0.0.0.0", int(port)))
    return sock

if mode == "reflect":
    import selectors
    selector = selectors.DefaultSelector()
    for port in args[1:]:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((args[0], int(port)))
        selector.register(sock, selectors.EVENT_READ)
    print("reflecting", flush=True)
    while True:
        for key, _ in selector.select():
            data, sender = key.fileobj.recvfrom(64)
            key.fileobj.sendto(f"{sender[0]} {sender[1]}".encode(), sender)
elif mode == "learn":
    sock = bound(args[0])
    sock.settimeout(0.2)
    seen = []
    for port in args[2:]:
        for _ in range(20):
            sock.sendto(b"?", (args[1], int(port)))
            try:
                seen.append(sock.recv(64).decode())
                break
            except socket.timeout:
                pass
        else:
            sys.exit(f"no answer from the reflector at {args[1]}:{port}")
    print(" ".join(seen))
elif mode == "send":
    bound(args[0]).sendto(b"punch", (args[1], int(args[2])))
elif mode == "punch":
    sock = bound(args[0])
    sock.settimeout(0.05)
    peer = (args[1], int(args[2]))
    deadline = time.monotonic() + float(args[3])
    heard = None
    while time.monotonic() < deadline:
        try:
            sock.sendto(b"punch", peer)
            data, sender = sock.recvfrom(64)
            if heard is None and data == b"punch" and sender[0] == peer[0]:
                heard = sender
                deadline = min(deadline, time.monotonic() + 1.0)
        except OSError:  # a timeout, or an ICMP error reported on the socket
            pass
    print(f"heard {heard[0]}:{heard[1]}" if heard else "heard nothing")
    sys.exit(0 if heard else 1)
EOF
)

# unsolicited_count ROUTER: packets its outside input rule has seen (dropped or, if leaky, let in).
unsolicited_count() {
    ip netns exec "$1" nft list chain inet filter input | sed -n 's/.*counter packets \([0-9]*\).*/\1/p'
}
conntrack_count() { ip netns exec "$1" cat /proc/sys/net/netfilter/nf_conntrack_count; }

# punch_check CASE KIND_A KIND_B EXPECT: each home learns its outside address from the reflector's
# two ports (the mapping kind shows in whether the port stays), home B sends one datagram to home
# A's outside address before home A has sent anything to B (and we wait until router A has seen it),
# then both punch. EXPECT is "opens" or "stays shut".
punch_check() {
    local name=$1 expect=$4 port=5000 a b a_ip a_port b_ip b_port before result
    make_home "$name" a "$2"
    local router_a=$router home_a=$home
    make_home "$name" b "$3"
    local home_b=$home
    a=$(udp "$home_a" learn $port $server $reflector_ports)
    b=$(udp "$home_b" learn $port $server $reflector_ports)
    check_mapping "$2" "$a"
    check_mapping "$3" "$b"
    read -r a_ip a_port _ <<<"$a"
    read -r b_ip b_port _ <<<"$b"
    before=$(conntrack_count "$router_a")
    udp "$home_b" send $port "$a_ip" "$a_port"
    for _ in $(seq 50); do
        [ "$(unsolicited_count "$router_a")" -ge 1 ] && break
        sleep 0.05
    done
    [ "$(unsolicited_count "$router_a")" -ge 1 ] || fail "$name: router A never saw home B's first datagram"
    local recorded=$(($(conntrack_count "$router_a") - before))
    if [ "$2" = leaky ]; then
        [ "$recorded" -eq 1 ] || fail "$name: the leaky router recorded $recorded connections for it, not 1"
    else
        [ "$recorded" -eq 0 ] || fail "$name: router A recorded $recorded connections for an unsolicited datagram"
    fi
    udp "$home_a" punch $port "$b_ip" "$b_port" 2 >"$work/$name.punch-a" &
    local pid_a=$!
    local status_b=0 status_a=0
    udp "$home_b" punch $port "$a_ip" "$a_port" 2 >"$work/$name.punch-b" || status_b=$?
    wait $pid_a || status_a=$?
    if [ $status_a -eq 0 ] && [ $status_b -eq 0 ]; then result=opens; else result="stays shut"; fi
    [ "$result" = "$expect" ] || fail "$name: the hole $result, expected it $expect (A: $(cat "$work/$name.punch-a"), B: $(cat "$work/$name.punch-b"))"
    echo "routers $2 and $3: home A is seen as $a_ip:$a_port, home B as $b_ip:$b_port; the hole $result (router A recorded $recorded connections for B's early datagram)"
    remove_homes "$name"
}

# check_mapping KIND "IP PORT IP PORT": endpoint-independent routers show both reflector ports the
# same outside port, symmetric ones different ports.
check_mapping() {
    local first second
    read -r _ first _ second <<<"$2"
    case $1 in
    sym) [ "$first" != "$second" ] || fail "a symmetric router kept port $first for two destinations" ;;
    *) [ "$first" = "$second" ] || fail "an endpoint-independent router mapped to ports $first and $second" ;;
    esac
}

# The routers first, with the UDP check alone: it must open between endpoint-independent routers
# even when the other side's datagram arrives first, stay shut when router A lets that datagram
# reach its own stack (showing why the routers drop it), and stay shut between symmetric routers
# and between one of each (the mixed case below follows from this).
check_routers() {
    # Started here rather than through udp, so that its process id is the one to stop.
    ip netns exec "$pub" timeout 120 "$python" -c "$udp_tool" reflect $server $reflector_ports >"$work/reflector" 2>&1 &
    local reflector_pid=$!
    wait_for "$work/reflector" reflecting $reflector_pid
    punch_check p1 eim eim opens
    punch_check p2 leaky eim "stays shut"
    punch_check p3 sym sym "stays shut"
    punch_check p4 eim sym "stays shut"
    kill $reflector_pid
    wait $reflector_pid || true
}

summary_state() { tail -n 1 "$1" | sed -n 's/.*; state \([0-9a-f]*\)$/\1/p'; }
# play CASE KIND_A KIND_B: home A hosts a private room, home B joins it by its code, each bounded.
# Leaves host_status, joiner_status, connected_ms (from starting the joiner to its "connected" line,
# empty if none; the 50 ms poll bounds its precision) and ended_ms (to the joiner's end).
play() {
    local name=$1 code start joiner_pid host_pid
    make_home "$name" a "$2"
    local home_a=$home
    make_home "$name" b "$3"
    local home_b=$home
    ip netns exec "$home_a" timeout "$bound" "$game" --headless $pace --lobby "$lobby" --create-room private \
        --turn "$turn" --keys "$scripts/host.keys" >"$work/$name.host" 2>&1 &
    host_pid=$!
    : >"$work/$name.joiner"
    joiner_status=1
    connected_ms=""
    ended_ms=""
    if wait_for "$work/$name.host" "room .* is open" $host_pid; then
        code=$(sed -n 's/.*room \([A-Z0-9-]*\) is open.*/\1/p' "$work/$name.host")
        start=$(now_ms)
        ip netns exec "$home_b" timeout "$bound" "$game" --headless $pace --lobby "$lobby" --room "$code" \
            --turn "$turn" --keys "$scripts/joiner.keys" >"$work/$name.joiner" 2>&1 &
        joiner_pid=$!
        while :; do
            if grep -q "^tarnholme: connected" "$work/$name.joiner"; then
                connected_ms=$(($(now_ms) - start))
                break
            fi
            kill -0 $joiner_pid 2>/dev/null || break
            sleep 0.05
        done
        joiner_status=0
        wait $joiner_pid || joiner_status=$?
        ended_ms=$(($(now_ms) - start))
    fi
    host_status=0
    wait $host_pid || host_status=$?
    remove_homes "$name"
}

# last_lines FILE: its last three lines on one, where the reason for a failure is found.
last_lines() { tail -n 3 "$1" | paste -s -d '|' -; }
# path_of FILE: "direct" or "relayed", from the online figures line; ping_of FILE: its ping.
path_of() { sed -n 's/.*path \(direct\|relayed\).*/\1/p' "$1" | head -n 1; }
ping_of() { sed -n 's/.*ping \([0-9]*\) ms.*/\1/p' "$1" | head -n 1; }

# match CASE KIND_A KIND_B PATH: a match that must run over PATH on both sides and end in the same
# state on both.
match() {
    local name=$1 expected=$4 host_state joiner_state
    play "$name" "$2" "$3"
    host_state=$(summary_state "$work/$name.host")
    joiner_state=$(summary_state "$work/$name.joiner")
    if [ "$host_status" -ne 0 ] || [ "$joiner_status" -ne 0 ]; then
        fail "$name: exit statuses $host_status and $joiner_status: $(last_lines "$work/$name.host") / $(last_lines "$work/$name.joiner")"
    elif ! grep -q "knocked out" "$work/$name.host"; then
        fail "$name: no knock-out: $(tail -n 1 "$work/$name.host")"
    elif [ -z "$host_state" ] || [ "$host_state" != "$joiner_state" ]; then
        fail "$name: states differ: '$host_state' and '$joiner_state'"
    elif [ "$(path_of "$work/$name.host")" != "$expected" ] || [ "$(path_of "$work/$name.joiner")" != "$expected" ]; then
        fail "$name: paths '$(path_of "$work/$name.host")' and '$(path_of "$work/$name.joiner")', expected $expected"
    else
        echo "$name ($2 host, $3 joiner): path $expected, ping $(ping_of "$work/$name.host") ms / $(ping_of "$work/$name.joiner") ms," \
            "connected ${connected_ms} ms after the joiner started, match over after ${ended_ms} ms; both end in state $host_state"
        [ -z "$pace" ] || echo "$name, the joiner's $(grep "^tarnholme: online:" "$work/$name.joiner" | sed 's/^tarnholme: //')"
    fi
}

# relay_down CASE: between symmetric routers with the relay (and its STUN) stopped nothing gets
# through; both sides must say so in a line and end with status 3 before their 40 s bound.
relay_down() {
    local name=$1
    stop_relay
    play "$name" sym sym
    # The host said one line before (its room's code).
    if [ "$host_status" -ne 3 ] || [ "$joiner_status" -ne 3 ] || [ -n "$connected_ms" ] \
        || [ "$(wc -l <"$work/$name.joiner")" -ne 1 ] || [ "$(wc -l <"$work/$name.host")" -ne 2 ]; then
        fail "$name: exit statuses $host_status and $joiner_status: $(cat "$work/$name.host") / $(cat "$work/$name.joiner")"
    else
        echo "$name: the joiner gave up after ${ended_ms} ms: $(tail -n 1 "$work/$name.joiner")"
        echo "$name: the host: $(tail -n 1 "$work/$name.host")"
    fi
}

stop_relay() {
    local pid
    pid=$(cat "$work/lobby/turn.pid")
    kill "$pid"
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "the relay did not stop"
}

# A match in virtual time lasts a few seconds; at the wall clock's pace, about a minute.
pace=""
bound=40
if [ "${TARN_NAT_REAL_TIME:-}" = 1 ]; then
    pace=--real-time
    bound=150
fi
started=$(now_ms)
ip netns exec "$pub" timeout 30 "$repo/scripts/lobby-server.sh" start --dir "$work/lobby" --listen "$server"
check_routers
# The matches mean something only through routers that behave as intended.
if [ "$status" -eq 0 ]; then
    match m1 eim eim direct
    match m2 sym sym relayed
    # One of each: relayed, whichever side hosts. The endpoint-independent side's checks leave
    # from its one outside port for the symmetric side's server-reflexive address, where that
    # router admits only the STUN server's answers. The symmetric side's checks to the other's
    # outside address leave from a new random port, and the endpoint-independent router filters
    # by address and port (conntrack: only the exact far address and port its home sent to), so
    # they are dropped too. With no check through in either direction neither side learns a
    # peer-reflexive port that would work, and the relay is the only path (the UDP check p4 shows
    # the holes stay shut). A router filtering by address alone would let the symmetric side's new
    # port in and this match would go direct; conntrack does not.
    match m3 eim sym relayed
    match m4 sym eim relayed
    relay_down m5
fi
echo "the whole run took $(($(now_ms) - started)) ms"
[ "$status" -eq 0 ] && echo "NAT traversal works"
exit $status
