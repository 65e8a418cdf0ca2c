#!/bin/sh
# corpus_info.sh XMPLAY DIR -- xmplay --info succeeds on every module of DIR and --info --json
# gives JSON that Python parses; 77 (skipped) without the corpus.
xmplay=$1 dir=$2
[ -d "$dir" ] || { echo "no XM corpus at $dir"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0 count=0
for module in "$dir"/*.xm; do
    count=$((count + 1))
    "$xmplay" --info "$module" >/dev/null || { echo "info failed: $module"; failed=1; }
    "$xmplay" --info --json "$module" >"$out/$(basename "$module").json" || { echo "json failed: $module"; failed=1; }
done
# One Python for all files: it starts slowly.
if command -v python3 >/dev/null; then
    python3 -c '
import json, sys
bad = 0
for name in sys.argv[1:]:
    try:
        json.load(open(name, encoding="utf-8"))
    except ValueError as error:
        print("bad JSON:", name, error)
        bad = 1
sys.exit(bad)' "$out"/*.json || failed=1
else
    echo "no python3: the JSON is not parsed"
fi
echo "$count modules described"
exit $failed
