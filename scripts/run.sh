#!/usr/bin/env bash
# Sets everything up, then runs the main job under wine (on Xvfb when there is no display).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$T60_ROOT/scripts/setup.sh"
t60_ensure_display
t60_warm_wine
bin="$T60_BUILD_WIN/bin"
if [ -f "$bin/VoxFetch.exe" ]; then
  cd "${T60_WORKDIR:-$bin}"
  exec wine "$bin/VoxFetch.exe"
fi
cd "$bin"
exec wine "$bin/thread_sample.exe"
