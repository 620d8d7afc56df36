#!/usr/bin/env bash
# Waits until no other program holds apt's and dpkg's locks, as unattended upgrades do for a while
# on a freshly booted machine; says so once, and gives up after a few minutes.
#   wait-for-apt.sh [--timeout SECONDS] [LOCK-FILE...]
# Without lock files it waits for the system's own. The locks are fcntl locks; this only asks who
# holds them and never takes one itself.
set -euo pipefail

timeout=300
if [ "${1:-}" = --timeout ]; then
  timeout=${2:-}
  shift 2 || true
fi
case "$timeout" in
  '' | *[!0-9]*) echo "wait-for-apt.sh: --timeout takes a number of seconds" >&2; exit 2 ;;
esac
locks=("$@")
[ ${#locks[@]} -gt 0 ] || locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
                                /var/cache/apt/archives/lock)

# The first lock that another process holds, as "PATH PID"; nothing when all are free.
held() {
  perl -e '
    use Fcntl qw(F_GETLK F_WRLCK F_UNLCK SEEK_SET);
    for my $path (@ARGV) {
      open(my $fh, "<", $path) or next;
      # struct flock on 64-bit Linux: type, whence, start, len, pid.
      my $lock = pack("s s x4 q q i x4", F_WRLCK, SEEK_SET, 0, 0, 0);
      fcntl($fh, F_GETLK, $lock) or next;
      my ($type, $whence, $start, $len, $pid) = unpack("s s x4 q q i x4", $lock);
      if ($type != F_UNLCK) { print "$path $pid\n"; exit 0; }
    }' "${locks[@]}"
}

holder=$(held)
[ -n "$holder" ] || exit 0
path=${holder% *}
pid=${holder##* }
name=$(cat "/proc/$pid/comm" 2>/dev/null || echo "another program")
echo "Waiting up to $timeout s for $name (process $pid) to release $path"
deadline=$((SECONDS + timeout))
while [ -n "$holder" ]; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "wait-for-apt.sh: $path still held by process $pid after $timeout s; try again when it is done" >&2
    exit 1
  fi
  sleep 1
  holder=$(held)
  [ -z "$holder" ] || { path=${holder% *}; pid=${holder##* }; }
done
