#!/usr/bin/env bash
# fuzz-campaign.sh -- builds the fuzz preset (clang, libFuzzer, ASan+UBSan) and runs every target
# for MINUTES minutes, one after the other, then prints a table of inputs run and inputs a second.
# On a machine that other work keeps busy the wall-clock rate falls with the load, so the table
# also gives inputs per second of the target's own CPU time.
# Usage: scripts/fuzz-campaign.sh MINUTES [target ...]
#
# Each target starts from fuzz/seeds/<name> and the folders listed in fuzz/<name>.seeds. What it
# finds is kept in build/fuzz/campaign/<name>/ (new inputs) and build/fuzz/campaign/<name>.log;
# a crash is saved as build/fuzz/campaign/<name>-crash-... and makes the exit status 1. To grow
# the seeds, merge a campaign's inputs into them:
#   build/fuzz/fuzz/NAME_fuzzer -merge=1 fuzz/seeds/NAME build/fuzz/campaign/NAME
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "usage: scripts/fuzz-campaign.sh MINUTES [target ...]" >&2
    exit 2
fi
seconds=$(awk -v m="$1" 'BEGIN { s = int(m * 60 + 0.5); print s < 1 ? 1 : s }')
shift
scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for binary in build/fuzz/fuzz/*_fuzzer; do
        [ -x "$binary" ] && targets+=("$(basename "$binary" _fuzzer)")
    done
fi

out=build/fuzz/campaign
mkdir -p "$out"
status=0
rows=()
for name in "${targets[@]}"; do
    binary=build/fuzz/fuzz/${name}_fuzzer
    if [ ! -x "$binary" ]; then
        echo "no fuzz target named $name ($binary)" >&2
        exit 2
    fi
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
    if [ -f "fuzz/$name.seeds" ]; then
        while read -r dir; do
            [ -n "$dir" ] && [ -d "$dir" ] && seeds+=("$dir")
        done < <(sed "s|^\.\./shared|$(pwd)/../shared|" "fuzz/$name.seeds")
    fi
    mkdir -p "$out/$name"
    log=$out/$name.log
    echo "fuzz $name for ${seconds}s (seeds: ${seeds[*]:-none})"
    result=ok
    TIMEFORMAT='%U %S'
    if ! { time "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$out/$name-" "$out/$name" "${seeds[@]}" >"$log" 2>&1; } 2>"$log.cpu"; then
        result=FAILED
        status=1
        echo "fuzz $name FAILED (log: $log):"
        tail -30 "$log"
    fi
    figure() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
    inputs=$(figure number_of_executed_units)
    perCpu=$(awk -v n="${inputs:-0}" '{ cpu = $1 + $2; print (cpu > 0 ? int(n / cpu) : "-") }' "$log.cpu")
    rows+=("$(printf '%-12s %12s %10s %12s %8s %8s  %s' "$name" "${inputs:--}" "$(figure average_exec_per_sec)" \
        "$perCpu" "$(figure peak_rss_mb)" "$(find "$out/$name" -type f | wc -l)" "$result")")
done

echo
echo "fuzz campaign: ${seconds}s per target, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-12s %12s %10s %12s %8s %8s  %s\n' target inputs inputs/s "per CPU-s" "peak MB" found result
for row in "${rows[@]}"; do
    echo "$row"
done
exit $status
