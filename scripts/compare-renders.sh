#!/usr/bin/env bash
# compare-renders.sh -- renders every XM module of a corpus with xmplay (in two output formats) and
# plays the headless demo, once with a build of a given git revision and once with the working
# tree, and reports which outputs differ. Exit 0 when every output is byte-identical, 1 otherwise.
#
# Usage: scripts/compare-renders.sh [REVISION] [CORPUS_DIR]
#   REVISION    the revision to compare against (default: main)
#   CORPUS_DIR  the folder of .xm files (default: ../shared/corpus/xm beside the checkout, or $TARN_XM_CORPUS)
# The revision is built from `git archive` under build/compare/ (ccache makes a rebuild cheap);
# the working tree is built in build/release. Only xmplay and tarnholme are built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rev=${1:-main}
corpus=${2:-${TARN_XM_CORPUS:-$root/../shared/corpus/xm}}
jobs=${JOBS:-2}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

sha=$(git rev-parse --verify "$rev^{commit}")
work=$root/build/compare
revsrc=$work/src-${sha:0:12}
mkdir -p "$work"

build() { # source folder
    (cd "$1" && cmake --preset release "${launcher[@]}" >/dev/null \
        && nice cmake --build build/release -j"$jobs" --target xmplay tarnholme >/dev/null)
}

render() { # source folder, output folder
    local bin=$1/build/release out=$2
    rm -rf "$out"
    mkdir -p "$out"
    # Run from the output folder with relative names, and with the build folder's name taken out
    # of what is printed, so that both builds print the same lines.
    (
        cd "$out"
        for xm in "$corpus"/*.xm; do
            name=$(basename "$xm" .xm)
            "$bin/tools/xmplay/xmplay" --render "$name.wav" "$xm" >"$name.log" 2>&1 || true
            "$bin/tools/xmplay/xmplay" --render "$name-22050-mono-8bit.wav" --rate 22050 --mono --8bit \
                "$xm" >"$name-22050-mono-8bit.log" 2>&1 || true
        done
        "$bin/app/tarnholme" --headless --demo --frame-hashes demo.hashes --audio-out demo.wav \
            >demo.summary 2>&1 || true
        sed -i "s|$bin|BUILD|g" ./*.log demo.summary
    )
}

if [ ! -d "$revsrc" ]; then
    mkdir -p "$revsrc.tmp"
    git archive "$sha" | tar -x -C "$revsrc.tmp"
    mv "$revsrc.tmp" "$revsrc"
fi
echo "building $rev (${sha:0:12}) in $revsrc"
build "$revsrc"
echo "building the working tree"
build "$root"

echo "rendering with $rev"
render "$revsrc" "$work/out-rev"
echo "rendering with the working tree"
render "$root" "$work/out-tree"

differ=0
compared=0
for file in "$work/out-rev"/*; do
    name=$(basename "$file")
    compared=$((compared + 1))
    if ! cmp -s "$file" "$work/out-tree/$name"; then
        echo "differs: $name"
        differ=$((differ + 1))
    fi
done
for file in "$work/out-tree"/*; do
    name=$(basename "$file")
    if [ ! -e "$work/out-rev/$name" ]; then
        echo "only in the working tree: $name"
        differ=$((differ + 1))
    fi
done
echo "$compared outputs compared, $differ differ"
[ "$differ" -eq 0 ]
