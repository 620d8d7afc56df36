#!/usr/bin/env bash
# Installs the Debian packages (12 or 13) that Quenlow needs. Does nothing when they are all present
# already. When another program is using apt, waits a few minutes for it (wait-for-apt.sh).
#   install-deps.sh            building, running and testing on Linux
#   install-deps.sh asan       the same, and clang with its sanitizers' runtime (./test.sh asan)
#   install-deps.sh windows    the same as without a word, and cross-building and testing the
#                              Windows program
#   install-deps.sh PKG...     only the packages named
set -euo pipefail

linux=(
  build-essential cmake pkg-config
  libx11-dev libxext-dev libxrender-dev libxdamage-dev libfreetype-dev libfontconfig-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wine fonts-liberation fonts-dejavu-core fonts-wqy-microhei fonts-symbola
  xvfb xdotool x11-utils x11-apps imagemagick
  e2fsprogs util-linux openssh-server openssh-client sshfs
  desktop-file-utils appstream man-db x11-xserver-utils file lintian
  libdbus-1-dev dbus at-spi2-core python3-pyatspi python3-dbusmock
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libdecor-0-dev libdecor-0-plugin-1-cairo weston
  sway grim wtype
)
windows=(g++-mingw-w64-x86-64-posix icoutils googletest wine wine64)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=60 "$@"; }
updated=false
update() {
  $updated && return
  "$(dirname "$0")/wait-for-apt.sh"
  apt_get update -qq
  updated=true
}

# The sanitizers' runtime of the clang the system has or would install: 14 on Debian 12, 19 on 13.
sanitizer_runtime() {
  local version
  if dpkg-query -W -f='${Status}' clang 2>/dev/null | grep -q 'install ok installed'; then
    version=$(dpkg-query -W -f='${Version}' clang)
  else
    version=$(apt-cache policy clang 2>/dev/null | sed -n 's/^ *Candidate: //p')
    if [ -z "$version" ] || [ "$version" = "(none)" ]; then
      update
      version=$(apt-cache policy clang | sed -n 's/^ *Candidate: //p')
    fi
  fi
  version=${version#*:}
  case "${version%%.*}" in
    '' | *[!0-9]*) echo "install-deps.sh: no clang package to be found in apt's lists" >&2; exit 1 ;;
  esac
  runtime="libclang-rt-${version%%.*}-dev"
}

case "${1:-}" in
  "") packages=("${linux[@]}") ;;
  asan) sanitizer_runtime; packages=("${linux[@]}" clang "$runtime") ;;
  windows) packages=("${linux[@]}" "${windows[@]}") ;;
  *) packages=("$@") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
update
"$(dirname "$0")/wait-for-apt.sh"
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
