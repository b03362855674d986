#!/usr/bin/env bash
# VoxFetch's benchmarks under wine, in one run (bench/voxfetch/voxfetch_bench.cpp):
# start-up to the window shown against a minimal Win32 program, and a download of a
# 100 MB WAV against CopyFileA of it. Prints the medians and their ratios.
#
#   bash scripts/bench-voxfetch.sh [REPETITIONS]      (default 11)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bin=$T60_BUILD_WIN/bin
for program in VoxFetch voxfetch_bench minimal_window scrbhlpr; do
  if [ ! -f "$bin/$program.exe" ]; then
    echo "$bin/$program.exe is missing: build first (cmake --build \$T60_BUILD_WIN)" >&2
    exit 2
  fi
done
trap t60_stop_started EXIT
t60_ensure_display
t60_warm_wine
bash "$T60_ROOT/tests/app/prepare_prefix.sh" "$T60_BUILD_WIN/app_drives" "$bin/scrbhlpr.exe" keep
cd "$bin"
wine voxfetch_bench.exe "${1:-11}"
