#!/usr/bin/env bash
# Runs the README's Linux test command (./test.sh release) as a new user would: in a fresh minimal
# Debian chroot made with mmdebstrap from Debian's mirror, holding only this checkout (the files git
# knows, not build/). The chroot lives in a mount namespace of its own, bind-mounted onto itself
# so that its / is a mount, with /proc, /sys and /dev for the tests' own mounts (FUSE, loop
# devices). It is removed afterwards, whatever happened. Needs root.
#   test-in-chroot.sh [--after FILE] [--built FILE] bookworm|trixie
# With --after, the chroot is made and its packages installed (scripts/install-deps.sh, as test.sh
# does first) at once, and the build waits until FILE exists: CI makes the chroots while the host
# builds, and lets their compiles start when the cores are free. With --built, FILE is made once
# the build in the chroot is, and its tests begin. CI and QUENLOW_EXPECTED_SKIPS (test.sh) are
# passed in.
set -euo pipefail
cd "$(dirname "$0")/.."

after=""
built=""
while [ $# -gt 0 ]; do
  case $1 in
    --after) after=${2:?--after needs a file}; shift 2 ;;
    --built) built=${2:?--built needs a file}; shift 2 ;;
    *) break ;;
  esac
done
case "${1:-}" in
  bookworm | trixie) release=$1 ;;
  *) echo "test-in-chroot.sh: which Debian release? bookworm or trixie" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  echo "test-in-chroot.sh: needs root (mmdebstrap, chroot and mounts)" >&2
  exit 2
fi
./scripts/install-deps.sh mmdebstrap git

root=$(mktemp -d "${TMPDIR:-/var/tmp}/quenlow-$release-XXXXXX")
watcher=""
cleanup() {
  if [ -n "$watcher" ]; then kill "$watcher" 2>/dev/null || true; fi
  # The mounts belong to the namespace, which is gone by now; never follow one out of the chroot.
  if findmnt -rn -o TARGET | grep -q "^$root"; then
    echo "test-in-chroot.sh: $root still has mounts; left in place" >&2
    return
  fi
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start=$SECONDS
echo "test-in-chroot.sh: making a minimal Debian $release in $root"
mmdebstrap --quiet --variant=minbase "$release" "$root" http://deb.debian.org/debian
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

mkdir "$root/quenlow"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -c | tar -x -C "$root/quenlow"

# Runs a command in the chroot, in /quenlow.
in_chroot() {
  unshare --mount --propagation private sh -c '
    set -e
    root=$1
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 CI="$2" \
      QUENLOW_EXPECTED_SKIPS="$3" QUENLOW_BUILT_MARK="$4" sh -c "cd /quenlow && $5"' \
    sh "$root" "${CI:-}" "${QUENLOW_EXPECTED_SKIPS:-}" "${built:+/quenlow/build/built}" "$1"
}
elapsed() { echo "$(((SECONDS - $1) / 60)) min $(((SECONDS - $1) % 60)) s"; }

status=0
if [ -n "$after" ]; then
  in_chroot ./scripts/install-deps.sh || status=$?
  echo "test-in-chroot.sh: Debian $release made, with its packages, in $(elapsed "$start")"
  while [ $status -eq 0 ] && [ ! -e "$after" ]; do
    kill -0 "$PPID" 2>/dev/null || exit 1  # whoever was to let it go on is gone
    sleep 1
  done
fi
tests=$SECONDS
if [ -n "$built" ]; then
  # The chroot's files are the host's too: its mark, once made, is passed on.
  (while [ ! -e "$root/quenlow/build/built" ]; do sleep 1; done; touch "$built") &
  watcher=$!
fi
if [ $status -eq 0 ]; then
  echo "test-in-chroot.sh: ./test.sh release in Debian $release"
  in_chroot "./test.sh release" || status=$?
fi
echo "test-in-chroot.sh: Debian $release: $([ $status -eq 0 ] && echo passed || echo "failed ($status)")" \
  "in $(elapsed "$start")$([ -n "$after" ] && echo ", $(elapsed "$tests") of it building and testing")"
exit $status
