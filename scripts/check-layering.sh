#!/usr/bin/env bash
# check-layering.sh -- the arrows between the source folders point down only:
#   app -> net -> game -> engine -> formats -> platform, and tools may use any of them; nothing
#   includes tools. formats (the file formats, bytes in and bytes out) sits on the platform's
#   interfaces and its checked files; the backends (platform/sdl, platform/headless, platform/web)
#   write their screenshots, sound and frame hashes through it, while the interfaces and the code
#   beside them in platform/ include nothing from it.
# Inside the engine, io is the base; display, then image, then render build on it, and sound, then
# music (music uses sound, never the reverse). Only platform/sdl includes SDL and only platform/web
# emscripten; engine/, formats/ and game/ include no POSIX header (the platform reads files and
# talks to the system for them).
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0
report() { echo "layering: $1"; echo "$2"; fail=1; }
# includes PATTERN FOLDER...: the files under the folders that include a header matching PATTERN.
includes() {
    local pattern=$1
    shift
    grep -rlE "#include[[:space:]]*$pattern" "$@" 2>/dev/null || true
}

hits=$(includes '[<"]SDL' app engine formats game net tools)
[ -n "$hits" ] && report "SDL headers outside platform/sdl:" "$hits"
hits=$(includes '[<"]emscripten' app engine formats game net tools platform/sdl platform/headless)
[ -n "$hits" ] && report "emscripten headers outside platform/web:" "$hits"

# The layers, lowest first: none includes one above it.
hits=$(includes '"tools/' app net game engine formats platform)
[ -n "$hits" ] && report "tools/ included from the program:" "$hits"
hits=$(includes '"app/' net game engine formats platform)
[ -n "$hits" ] && report "app/ included from a lower layer:" "$hits"
hits=$(includes '"net/' game engine formats platform)
[ -n "$hits" ] && report "net/ included from a lower layer:" "$hits"
hits=$(includes '"game/' engine formats platform)
[ -n "$hits" ] && report "game/ included from a lower layer:" "$hits"
hits=$(includes '"engine/' formats platform)
[ -n "$hits" ] && report "engine/ included from formats/ or platform/:" "$hits"
# platform/'s own files (not its backends' folders) are below formats; formats sees only them.
hits=$(includes '"formats/' platform/*.h platform/*.cpp)
[ -n "$hits" ] && report "formats/ included from the platform's interfaces:" "$hits"
hits=$(includes '"platform/(sdl|headless|web)/' formats)
[ -n "$hits" ] && report "a platform backend included from formats/:" "$hits"

# Inside the engine: each folder and the engine folders it must not include.
declare -A above=(
    [io]="display image render sound music"
    [display]="image render sound music"
    [image]="render sound music"
    [render]="sound music"
    [sound]="display image render music"
    [music]="display image render"
)
for folder in "${!above[@]}"; do
    for higher in ${above[$folder]}; do
        hits=$(includes "\"engine/$higher/" "engine/$folder")
        [ -n "$hits" ] && report "engine/$higher/ included from engine/$folder/:" "$hits"
    done
done

hits=$(includes '<(unistd\.h|fcntl\.h|dirent\.h|pthread\.h|poll\.h|termios\.h|dlfcn\.h|netdb\.h|sys/|netinet/|arpa/)' engine formats game)
[ -n "$hits" ] && report "POSIX headers in engine/, formats/ or game/ (the platform talks to the system):" "$hits"
exit $fail
