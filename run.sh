#!/usr/bin/env bash
# Installs what is missing, builds and starts Quenlow.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUENLOW_TESTS=OFF -DQUENLOW_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target quenlow quenlow-render
exec build/release/quenlow-render survey --live
