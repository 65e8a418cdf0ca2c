#!/bin/sh
# expect_exit.sh CODE COMMAND... -- runs the command, prints what it wrote to stderr, and fails
# unless it exited with CODE and wrote exactly one line there.
expected=$1
shift
message=$("$@" 2>&1 >/dev/null)
code=$?
printf '%s\n' "$message"
[ "$code" -eq "$expected" ] || { echo "exit code $code, expected $expected"; exit 1; }
[ "$(printf '%s\n' "$message" | wc -l)" -eq 1 ] || { echo "expected one line"; exit 1; }
