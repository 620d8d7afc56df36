#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   ./test.sh          the Linux tests (release), then the Windows ones
#   ./test.sh release  Release build in build/release
#   ./test.sh asan     Debug build with AddressSanitizer and UBSan in build/asan
#   ./test.sh windows  the Windows program and its tests, cross-built in build/windows and run
#                      under Wine on a private X server; then the end-to-end test of quenlow.exe,
#                      a Linux program from build/release, in a virtual desktop and without one;
#                      then, at 192 dpi, the text tests and the end-to-end test again
set -euo pipefail
cd "$(dirname "$0")"

kind=${1:-all}
if [ "$kind" = all ]; then
  "$0" release
  exec "$0" windows
fi
case "$kind" in
  release | windows) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DQUENLOW_SANITIZE=ON) ;;
  *) echo "test.sh: unknown build '$kind' (release, asan or windows; none for release and windows)" >&2; exit 2 ;;
esac
[ "${CI:-}" = true ] && flags+=(-DQUENLOW_WERROR=ON)

if [ "$kind" = windows ]; then
  ./scripts/install-deps.sh windows
  ./scripts/build-windows.sh
  cmake --build build/windows -j"$(nproc)"
  cmake -S . -B build/release "${flags[@]}" >/dev/null
  cmake --build build/release -j"$(nproc)" --target test_wine
  ./scripts/wine-env.sh ctest --test-dir build/windows --output-on-failure -j"$(nproc)"
  ./scripts/wine-env.sh --desktop 1024x768 ctest --test-dir build/release -L "^wine$" --output-on-failure
  # Without a virtual desktop, as a Linux user starts a Windows program: the tests made for it.
  ./scripts/wine-env.sh ctest --test-dir build/release -L "^wine$" -R WithoutADesktop --output-on-failure
  # At 192 dpi Wine takes its large-dpi fonts; the text must still be the design's, the window
  # every pixel a 2 x 2 block.
  exec ./scripts/wine-env.sh --dpi 192 --desktop 1280x1024 sh -c '
    wine build/windows/tests/test_gfx.exe --gtest_brief=1 &&
    wine build/windows/tests/test_win32.exe --gtest_brief=1 --gtest_filter="GdiFontEngine.*" &&
    ctest --test-dir build/release -L "^wine$" --output-on-failure'
fi

./scripts/install-deps.sh
cmake -S . -B "build/$kind" "${flags[@]}" >/dev/null
cmake --build "build/$kind" -j"$(nproc)"
ctest --test-dir "build/$kind" --output-on-failure -j"$(nproc)"
