#!/bin/sh
# full_stdout.sh COMMAND... -- runs the command with standard output on a full disk (/dev/full):
# it must say so in one line on stderr and exit with status 1, not pass for a success.
[ -c /dev/full ] || { echo "no /dev/full on this machine"; exit 77; }
message=$("$@" 2>&1 >/dev/full)
code=$?
printf '%s\n' "$message"
[ "$code" -eq 1 ] || { echo "exit code $code, expected 1"; exit 1; }
[ "$(printf '%s\n' "$message" | wc -l)" -eq 1 ] || { echo "expected one line"; exit 1; }
