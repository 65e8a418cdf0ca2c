#!/usr/bin/env bash
# menu-screenshots.sh -- the front end in a real window under Xvfb: the title, the main menu and a
# match started from it, as docs/title.png, docs/menu.png and docs/menu-match.png; and the host of
# an online match waiting for its opponent, as docs/online-wait.png, and the host of a lobby's room
# showing its code, as docs/lobby-room.png.
# Usage: scripts/menu-screenshots.sh [GAME]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh xdotool imagemagick
game=${1:-build/release/app/tarnholme}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/shoot.sh" <<'INNER'
set -eu
game=$1 work=$2
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$game" --menu --windowed --scale 2 &
pid=$!
sleep 3
window=$(xdotool search --sync --name '^Tarnholme$' | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
shot() { sleep "$2"; import -window "$window" "$1"; }
shot docs/title.png 1
xdotool key --window "$window" Return
shot docs/menu.png 1
xdotool key --window "$window" Down
sleep 0.3
xdotool key --window "$window" Return
sleep 0.3
xdotool key --window "$window" Down
sleep 0.3
xdotool key --window "$window" Return
shot docs/menu-match.png 8
kill "$pid"
wait "$pid" || true
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$game" --host 47950 --windowed --scale 2 &
pid=$!
sleep 3
window=$(xdotool search --sync --name '^COOL WINDOWS PROGRAM$' | head -n 1)
shot docs/online-wait.png 1
kill "$pid"
wait "$pid" || true
scripts/lobby-server.sh start --dir "$work/lobby" --nats-port 47960 --ws-port 47961 --turn-port 47962 >/dev/null
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$game" --lobby nats://127.0.0.1:47960 --create-room \
    --windowed --scale 2 &
pid=$!
sleep 3
window=$(xdotool search --sync --name '^COOL WINDOWS PROGRAM$' | head -n 1)
shot docs/lobby-room.png 1
kill "$pid"
wait "$pid" || true
scripts/lobby-server.sh stop --dir "$work/lobby" >/dev/null
INNER
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/shoot.sh" "$game" "$work"
echo "written: docs/title.png docs/menu.png docs/menu-match.png docs/online-wait.png docs/lobby-room.png"
