#!/usr/bin/env bash
# fuzz-smoke.sh -- builds every libFuzzer target and runs each briefly on its seeds.
# Usage: scripts/fuzz-smoke.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
status=0
for target in build/fuzz/fuzz/*_fuzzer; do
    [ -x "$target" ] || continue
    name=$(basename "$target" _fuzzer)
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
    extra="fuzz/${name}.seeds"
    if [ -f "$extra" ]; then
        while read -r dir; do
            [ -n "$dir" ] && [ -d "$dir" ] && seeds+=("$dir")
        done < <(sed "s|^\.\./shared|$(pwd)/../shared|" "$extra")
    fi
    work=$(mktemp -d)
    echo "fuzz $name for ${seconds}s (seeds: ${seeds[*]:-none})"
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
        "$work" "${seeds[@]}" >"$work.log" 2>&1; then
        echo "fuzz $name FAILED:"; tail -40 "$work.log"; status=1
    fi
    rm -rf "$work" "$work.log"
done
exit $status
