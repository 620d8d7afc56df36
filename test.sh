#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   ./test.sh          the Linux tests (release), then the Windows ones
#   ./test.sh release  Release build in build/release
#   ./test.sh asan     Debug build with clang's AddressSanitizer and UBSan in build/asan, with the
#                      fuzzers (no benchmarks)
#   ./test.sh windows  the Windows program and its tests, cross-built in build/windows and run
#                      under Wine on a private X server; then the end-to-end test of quenlow.exe,
#                      a Linux program from build/release (or the build QUENLOW_LINUX_BUILD
#                      names), in a virtual desktop and without one;
#                      then, at 192 dpi, the text tests and the end-to-end test again, and at
#                      120 and 144 dpi the end-to-end tests made for them
# With CI=true warnings are errors, and a test that skips fails the run unless
# QUENLOW_EXPECTED_SKIPS names it for that set of tests: words SET:PATTERN, SET one of release,
# asan, windows, wine, wine-192dpi, wine-120dpi, wine-144dpi, PATTERN a shell pattern of the test's name (.ci/run sets them).
set -euo pipefail
cd "$(dirname "$0")"

kind=${1:-all}
if [ "$kind" = all ]; then
  "$0" release
  exec "$0" windows
fi
case "$kind" in
  release | windows) flags=(-DCMAKE_BUILD_TYPE=Release -DQUENLOW_UNITY=ON) ;;
  # With clang: its sanitizers' build compiles in a third of GCC's time, and it builds the fuzzers.
  asan)
    flags=(-DCMAKE_BUILD_TYPE=Debug -DQUENLOW_SANITIZE=ON -DQUENLOW_BENCH=OFF -DQUENLOW_FUZZ=ON)
    export CC=clang CXX=clang++
    ;;
  *) echo "test.sh: unknown build '$kind' (release, asan or windows; none for release and windows)" >&2; exit 2 ;;
esac
[ "${CI:-}" = true ] && flags+=(-DQUENLOW_WERROR=ON)

# CI lets other work start beside the tests once the build is made: it names a file to make then.
built() { if [ -n "${QUENLOW_BUILT_MARK:-}" ]; then touch "$QUENLOW_BUILT_MARK"; fi; }

# The skips of the tests ctest just ran in build dir $2, checked in CI against the set $1's.
check_skips() {
  [ "${CI:-}" = true ] || return 0
  local - patterns=() word
  set -f  # the patterns are the tests', not the files'
  for word in ${QUENLOW_EXPECTED_SKIPS:-}; do
    [ "${word%%:*}" = "$1" ] && patterns+=("${word#*:}")
  done
  ./scripts/check-skips.sh "$1" "$2/Testing/Temporary/LastTest.log" "${patterns[@]}"
}

if [ "$kind" = windows ]; then
  ./scripts/install-deps.sh windows
  # The Linux programs first: the Windows build draws its icon with this quenlow-render. CI has
  # them already, in the sanitizers' build (QUENLOW_LINUX_BUILD).
  linux=${QUENLOW_LINUX_BUILD:-build/release}
  if [ -z "${QUENLOW_LINUX_BUILD:-}" ]; then
    cmake -S . -B build/release "${flags[@]}" >/dev/null
  fi
  cmake --build "$linux" -j"$(nproc)" --target test_wine
  QUENLOW_HOST_RENDER="$PWD/$linux/quenlow-render" ./scripts/build-windows.sh
  cmake --build build/windows -j"$(nproc)"
  built
  # One Wine prefix made for all the runs below, each of which starts from a copy of it.
  if [ -z "${QUENLOW_WINE_TEMPLATE:-}" ]; then
    QUENLOW_WINE_TEMPLATE=$(mktemp -d)
    export QUENLOW_WINE_TEMPLATE
    trap 'rm -rf "$QUENLOW_WINE_TEMPLATE"' EXIT
  fi
  ./scripts/wine-env.sh ctest --test-dir build/windows --output-on-failure -j"$(nproc)"
  check_skips windows build/windows
  # Wine shows a notification area only in a virtual desktop: the notices' tests once more there.
  GTEST_FILTER="Win32NoticeTest.*" ./scripts/wine-env.sh --desktop 1024x768 ctest --test-dir build/windows \
    -R "^test_win32$" --output-on-failure
  check_skips windows build/windows
  ./scripts/wine-env.sh --desktop 1024x768 ctest --test-dir "$linux" -L "^wine$" -E WithoutADesktop --output-on-failure
  check_skips wine "$linux"
  # Without a virtual desktop, as a Linux user starts a Windows program: the tests made for it,
  # which the runs in a desktop leave out.
  ./scripts/wine-env.sh ctest --test-dir "$linux" -L "^wine$" -R WithoutADesktop --output-on-failure
  check_skips wine "$linux"
  # At 192 dpi Wine takes its large-dpi fonts; the text must still be the design's, the window
  # every pixel a 2 x 2 block.
  at192=(./scripts/wine-env.sh --dpi 192 --desktop 1280x1024)
  "${at192[@]}" ctest --test-dir build/windows -R "^test_gfx$" --output-on-failure
  check_skips wine-192dpi build/windows
  GTEST_FILTER="GdiFontEngine.*" "${at192[@]}" ctest --test-dir build/windows -R "^test_win32$" --output-on-failure
  check_skips wine-192dpi build/windows
  "${at192[@]}" ctest --test-dir "$linux" -L "^wine$" -E WithoutADesktop --output-on-failure
  check_skips wine-192dpi "$linux"
  # At 120 and 144 dpi the window is drawn at the screen's own pixels, 1.25 and 1.5 times the
  # design: the tests made for those prefixes.
  for dpi in 120 144; do
    ./scripts/wine-env.sh --dpi "$dpi" --desktop 1024x768 ctest --test-dir "$linux" -L "^wine$" \
      -R "WineProgramAt${dpi}DpiTest" --output-on-failure
    check_skips "wine-${dpi}dpi" "$linux"
  done
  exit 0
fi

if [ "$kind" = asan ]; then ./scripts/install-deps.sh asan; else ./scripts/install-deps.sh; fi
cmake -S . -B "build/$kind" "${flags[@]}" >/dev/null
cmake --build "build/$kind" -j"$(nproc)"
built
# The package is made of the release build: the sanitizers' build leaves out the tests that pack it.
skip=()
[ "$kind" = asan ] && skip=(-E '^Package\.')
ctest --test-dir "build/$kind" --output-on-failure -j"$(nproc)" "${skip[@]}"
check_skips "$kind" "build/$kind"
