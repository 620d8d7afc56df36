#!/usr/bin/env bash
# The Windows figures, under Wine on a private X server: quenlow.exe's first frame and peak
# memory beside a minimal Win32 window program (bench_wine, a Linux program), then the survey
# pass against the GetDiskFreeSpaceExA calls it must make (bench_survey.exe).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh windows
./scripts/build-windows.sh >/dev/null
cmake --build build/windows -j"$(nproc)" --target minimal bench_survey
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target bench_wine
echo "quenlow.exe: $(stat -c %s build/windows/quenlow.exe) bytes"
exec ./scripts/wine-env.sh sh -c 'build/release/bench/bench_wine "$@" && wine build/windows/bench/bench_survey.exe' sh "$@"
