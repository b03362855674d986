#!/usr/bin/env bash
# Sets everything up, then runs the main job under wine (on Xvfb when there is no display).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# Whatever ends the script, what it started (Xvfb, the wine server's keeper) is stopped.
trap t60_stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
bash "$T60_ROOT/scripts/setup.sh"
t60_ensure_display
t60_warm_wine
bin="$T60_BUILD_WIN/bin"
# Not exec: the exit trap must run once the program has ended.
status=0
if [ -f "$bin/VoxFetch.exe" ]; then
  cd "${T60_WORKDIR:-$bin}"
  wine "$bin/VoxFetch.exe" || status=$?
else
  cd "$bin"
  wine "$bin/thread_sample.exe" || status=$?
fi
exit $status
