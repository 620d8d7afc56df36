#!/usr/bin/env bash
# Fails when GoogleTest output (ctest's LastTest.log, or a test program's own output) shows a test
# that skipped and whose name matches none of the shell patterns given; prints each such test with
# the reason it gave. CI runs it after each set of tests, with the skips that set expects.
#   check-skips.sh WHAT LOG [PATTERN...]     WHAT names the set of tests in the messages
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: check-skips.sh WHAT LOG [PATTERN...]" >&2; exit 2; }
what=$1
log=$2
shift 2
[ -r "$log" ] || { echo "check-skips.sh: no test output in $log" >&2; exit 2; }

# GoogleTest prints "FILE:LINE: Skipped", the reason on the lines after it, then
# "[  SKIPPED ] Suite.Name (N ms)".
skipped=$(awk '
  / Skipped$/ { getline reason; next }
  /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ { print $4 "\t" reason; reason = "" }' "$log" | sort -u)

status=0
count=0
while IFS=$'\t' read -r name reason; do
  [ -n "$name" ] || continue
  count=$((count + 1))
  expected=false
  for pattern in "$@"; do
    # shellcheck disable=SC2254
    case $name in $pattern) expected=true ;; esac
  done
  if ! $expected; then
    echo "check-skips.sh: $what: $name skipped, which this run does not expect: ${reason:-(no reason given)}" >&2
    status=1
  fi
done <<<"$skipped"
[ $status -eq 0 ] && echo "$what: $count skipped tests, each expected here"
exit $status
