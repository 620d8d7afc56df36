#!/usr/bin/env bash
# Installs what is missing, builds and starts Quenlow. Without a display it says so and writes
# what the window would show to quenlow.png instead.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUENLOW_UNITY=ON >/dev/null
cmake --build build/release -j"$(nproc)" --target quenlow quenlow-render
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set); writing the window as a picture instead"
  build/release/quenlow-render window --live quenlow.png
  echo "$PWD/quenlow.png"
  exit 0
fi
exec build/release/quenlow
