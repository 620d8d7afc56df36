#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   ./test.sh          Release build in build/release
#   ./test.sh asan     Debug build with AddressSanitizer and UBSan in build/asan
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

kind=${1:-release}
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DQUENLOW_SANITIZE=ON) ;;
  *) echo "test.sh: unknown build '$kind' (release or asan)" >&2; exit 2 ;;
esac
[ "${CI:-}" = true ] && flags+=(-DQUENLOW_WERROR=ON)

cmake -S . -B "build/$kind" "${flags[@]}" >/dev/null
cmake --build "build/$kind" -j"$(nproc)"
ctest --test-dir "build/$kind" --output-on-failure -j"$(nproc)"
