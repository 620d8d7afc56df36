#!/usr/bin/env bash
# Runs one command while the machine is in use, as a download or another build would use it:
#   scripts/stress-disk.sh [--busy-core] [--rate MB] [--limit MB] COMMAND [ARG...]
# A writer grows a file in the system's temporary folder ($TMPDIR, else /tmp) by --rate MB a
# second (default 40), up to --limit MB (default 1024), deletes it and starts again, for as long as
# the command runs. --busy-core also keeps one core busy. The writer (and the busy loop) end with
# the command, or when this script is stopped. The command's exit status is the script's.
set -euo pipefail

bad() { echo "stress-disk.sh: $1" >&2; exit 2; }
rate=40
limit=1024
busy=false
while [ $# -gt 0 ]; do
  case $1 in
    --busy-core) busy=true; shift ;;
    --rate | --limit)
      [[ ${2:-} =~ ^[1-9][0-9]{0,5}$ ]] || bad "$1 takes a whole number of MB"
      if [ "$1" = --rate ]; then rate=$2; else limit=$2; fi
      shift 2
      ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: stress-disk.sh [--busy-core] [--rate MB] [--limit MB] COMMAND [ARG...]" >&2; exit 2; }

file=$(mktemp "${TMPDIR:-/tmp}/stress-disk.XXXXXX")
helpers=()
command=""
cleanup() {
  local pid
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${helpers[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -f "$file"
}
# Stopped, it stops the command too, and waits for it.
stop() {
  trap - INT TERM
  if [ -n "$command" ]; then
    kill -"$1" "$command" 2>/dev/null || true
    wait "$command" 2>/dev/null || true
  fi
  exit "$2"
}
trap cleanup EXIT
trap 'stop INT 130' INT
trap 'stop TERM 143' TERM

# Written through to the disk in steps of a tenth of a second, kept to the rate by the clock, so
# that the free space moves steadily rather than at each flush.
(
  trap 'rm -f "$file"; exit 0' TERM
  step=$(((rate + 9) / 10))
  while :; do
    : >"$file"
    written=0
    start=$(date +%s%N)
    while [ "$written" -lt "$limit" ]; do
      due=$((($(date +%s%N) - start) * rate / 1000000000 + step))
      while [ "$written" -lt "$due" ] && [ "$written" -lt "$limit" ]; do
        dd if=/dev/zero of="$file" bs=1M count="$step" seek="$written" conv=notrunc,fsync status=none
        written=$((written + step))
      done
      sleep 0.1
    done
    rm -f "$file"
  done
) &
helpers+=($!)
if $busy; then
  (while :; do :; done) &
  helpers+=($!)
fi

# In the background, waited for, so that a signal to this script is handled at once.
"$@" <&0 &
command=$!
status=0
wait "$command" || status=$?
command=""
exit "$status"
