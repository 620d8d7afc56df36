#!/usr/bin/env bash
# Installs what is missing and cross-builds the Windows program: build/windows/quenlow.exe, one
# static file that needs no DLL but the system's own, and the zip users download beside it
# (quenlow-X.Y.Z-windows-x86_64.zip: the program and a README.txt). Its icon is drawn by the Linux
# quenlow-render, which the build makes first (build/windows/host), unless QUENLOW_HOST_RENDER names
# one built already.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build-essential cmake pkg-config \
  libx11-dev libxext-dev libfreetype-dev libfontconfig-dev libpng-dev \
  g++-mingw-w64-x86-64-posix icoutils googletest

flags=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DQUENLOW_UNITY=ON)
[ "${CI:-}" = true ] && flags+=(-DQUENLOW_WERROR=ON)
flags+=(-DQUENLOW_HOST_RENDER="${QUENLOW_HOST_RENDER:-}")
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake -S . -B build/windows "${flags[@]}" >/dev/null
cmake --build build/windows --target quenlow zip
echo "$PWD/build/windows/quenlow.exe"
ls -t "$PWD"/build/windows/quenlow-*-windows-x86_64.zip | head -n 1
