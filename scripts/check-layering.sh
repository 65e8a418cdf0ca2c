#!/usr/bin/env bash
# check-layering.sh -- only platform/sdl may include SDL and only platform/web emscripten; the
# engine and the game never include the app, the game never includes online play (net/), and the
# engine never includes the game; engine/sound never includes engine/music (music uses sound).
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0
report() { echo "layering: $1"; echo "$2"; fail=1; }
hits=$(grep -rlE '#include[[:space:]]*[<"]SDL' app engine game tools 2>/dev/null || true)
[ -n "$hits" ] && report "SDL headers outside platform/sdl:" "$hits"
hits=$(grep -rlE '#include[[:space:]]*[<"]emscripten' app engine game net tools platform/sdl platform/headless \
    2>/dev/null || true)
[ -n "$hits" ] && report "emscripten headers outside platform/web:" "$hits"
hits=$(grep -rlE '#include[[:space:]]*"app/' engine game net platform 2>/dev/null || true)
[ -n "$hits" ] && report "app/ included from a lower layer:" "$hits"
hits=$(grep -rlE '#include[[:space:]]*"net/' engine game platform 2>/dev/null || true)
[ -n "$hits" ] && report "net/ included from a lower layer:" "$hits"
hits=$(grep -rlE '#include[[:space:]]*"game/' engine platform 2>/dev/null || true)
[ -n "$hits" ] && report "game/ included from a lower layer:" "$hits"
hits=$(grep -rlE '#include[[:space:]]*"engine/music/' engine/sound 2>/dev/null || true)
[ -n "$hits" ] && report "engine/music/ included from engine/sound:" "$hits"
exit $fail
