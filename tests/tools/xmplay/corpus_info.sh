#!/bin/sh
# corpus_info.sh XMPLAY DIR -- xmplay --info succeeds on every module of DIR and --info --json
# gives JSON that Python parses; 77 (skipped) without the corpus.
xmplay=$1 dir=$2
[ -d "$dir" ] || { echo "no XM corpus at $dir"; exit 77; }
json=true
command -v python3 >/dev/null || { echo "no python3: the JSON is not parsed"; json=false; }
failed=0 count=0
for module in "$dir"/*.xm; do
    count=$((count + 1))
    "$xmplay" --info "$module" >/dev/null || { echo "info failed: $module"; failed=1; }
    if $json; then
        "$xmplay" --info --json "$module" | python3 -c 'import json,sys; json.load(sys.stdin)' \
            || { echo "bad JSON: $module"; failed=1; }
    fi
done
echo "$count modules described"
exit $failed
