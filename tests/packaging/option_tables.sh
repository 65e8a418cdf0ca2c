#!/bin/sh
# A manual page's OPTIONS, or the documentation's option table, list the options that the program's
# --help lists (which come from its option table), each with the same name for its value, as in
# "--scale N". The documentation's table is found in README.md or docs/*.md:
#   - the first table after a line "<!-- options: PROGRAM -->", else
#   - the first table under a heading that holds the word "options" and the program's name
#     ("## xmplay options"); for the game, tarnholme, a heading of just "Options" will do.
# Its rows name the options in code spans in the first cell: | `--windowed`, `--scale N` | ... |
# Usage: option_tables.sh PROGRAM PAGE         (a manual page)
#        option_tables.sh PROGRAM SOURCE_DIR   (its documentation; exit 77, skipped, without a table)
set -eu
program=$1
target=$2
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --help: the lines "  --name VALUE   meaning"; the term ends at two spaces.
"$program" --help | sed -n 's/^  \(--[^ ].*\)/\1/p' | sed 's/  .*//' | sort -u > "$work/help"

if [ -f "$target" ]; then
    # The page: the line after each .TP of the OPTIONS section, without its macro, quotes and escapes.
    where="$target OPTIONS"
    sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$target" | awk 'term { print; term = 0 } /^\.TP/ { term = 1 }' |
        sed -e 's/^\.[A-Z]* //' -e 's/"//g' -e 's/\\-/-/g' -e 's/\\f[A-Z]//g' -e 's/  */ /g' -e 's/ *$//' |
        sort -u > "$work/listed"
else
    # The documentation: the first table the rules above pick, one term per code span of a first cell.
    docs=$(ls "$target/README.md" "$target"/docs/*.md 2>/dev/null || true)
    # shellcheck disable=SC2086 # the file names hold no spaces
    awk -v program="$name" '
        function wanted(line, text) {
            if (line == "<!-- options: " program " -->")
                return 1
            if (line !~ /^#/)
                return 0
            text = tolower(line)
            sub(/^#+ */, "", text)
            return text ~ /options/ && (index(text, program) > 0 || (program == "tarnholme" && text == "options"))
        }
        wanted($0) { looking = 1; next }
        looking && /^#/ { looking = 0 }
        looking && /^\|/ {
            source = FILENAME
            line = $0
            gsub(/\\\|/, "\001", line) # an escaped bar belongs to the cell
            split(line, cells, "|")
            cell = cells[2]
            while (match(cell, /`--[^`]*`/)) {
                term = substr(cell, RSTART + 1, RLENGTH - 2)
                gsub("\001", "|", term)
                print term
                cell = substr(cell, RSTART + RLENGTH)
            }
            next
        }
        looking && source { exit } # the line after the table
        END { if (source) print source > "/dev/stderr" }
    ' $docs 2> "$work/source" | sort -u > "$work/listed"
    where=$(cat "$work/source")
    [ -n "$where" ] || { echo "no option table of $name in README.md or docs/*.md: nothing to compare"; exit 77; }
fi

# Every option of --help is listed with the same value, and nothing else is.
awk -v where="$where" -v program="$name" '
    { option = $1 }
    FILENAME == ARGV[1] { help[option] = $0; next }
    option in help {
        if (help[option] != $0)
            print "FAIL: " where ": " option ": \"" $0 "\" there, \"" help[option] "\" in " program " --help"
        delete help[option]
        next
    }
    { print "FAIL: " where ": " option " is not an option of " program }
    END { for (option in help) print "FAIL: " where ": " option " is missing (" program " --help: \"" help[option] "\")" }
' "$work/help" "$work/listed" > "$work/differences"
if [ -s "$work/differences" ]; then
    sort "$work/differences"
    exit 1
fi
echo "$name: the $(wc -l < "$work/help") options of --help are those of $where"
