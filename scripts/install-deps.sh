#!/usr/bin/env bash
# Installs the Debian 12 packages that Quenlow needs. Does nothing when they are all present already.
#   install-deps.sh            building, running and testing on Linux
#   install-deps.sh windows    the same, and cross-building and testing the Windows program
#   install-deps.sh PKG...     only the packages named
set -euo pipefail

linux=(
  build-essential cmake pkg-config clang
  libx11-dev libxext-dev libxrender-dev libxdamage-dev libfreetype-dev libfontconfig-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wine fonts-liberation
  xvfb xdotool x11-utils x11-apps imagemagick
  e2fsprogs util-linux libclang-rt-14-dev openssh-server openssh-client sshfs
  desktop-file-utils appstream man-db x11-xserver-utils
)
windows=(g++-mingw-w64-x86-64-posix icoutils googletest wine wine64)

case "${1:-}" in
  "") packages=("${linux[@]}") ;;
  windows) packages=("${linux[@]}" "${windows[@]}") ;;
  *) packages=("$@") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
