#!/bin/sh
# A manual page names exactly the options its program's --help lists (and, for programs with
# commands, every command), carries the program's version, and formats without a warning.
# Usage: man_page.sh PROGRAM PAGE
set -eu
program=$1
page=$2
name=$(basename "$page" | sed 's/\.[0-9]$//')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $page: $*"; exit 1; }

options() { grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u; }
"$program" --help > "$work/help" || fail "--help failed"
options < "$work/help" > "$work/help.options"
sed 's/\\-/-/g' "$page" | options > "$work/page.options"
if ! cmp -s "$work/help.options" "$work/page.options"; then
    echo "only in --help:"; comm -23 "$work/help.options" "$work/page.options"
    echo "only in the page:"; comm -13 "$work/help.options" "$work/page.options"
    fail "the options differ from '$name --help'"
fi
# Commands: the words that open the lines of a "commands:" list in --help.
sed -n '/^commands:/,/^$/p' "$work/help" | grep -oE '^  [a-z]+ ' | tr -d ' ' | while read -r command; do
    grep -q "^\.BI\{0,1\} $command " "$page" || fail "command '$command' is not described"
done
version=$("$program" --version | awk '{ print $NF }')
grep -q "^\.TH .*\"tarnholme $version\"" "$page" || fail "the page is not of version $version"
warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
echo "$name: the page matches --help"
