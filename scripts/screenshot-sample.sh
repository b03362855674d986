#!/usr/bin/env bash
# Renders the sample window (samples/window_sample.wnd: one control of each kind) under
# the X display and saves it as a PNG: docs/window_sample.png, or the path given.
# Needs the Windows build (scripts/setup.sh) and ImageMagick's import (setup.sh
# installs it).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
out=${1:-$T60_ROOT/docs/window_sample.png}
program=$T60_BUILD_WIN/bin/window_sample.exe
[ -x "$program" ] || { echo "build the Windows build first (scripts/setup.sh)" >&2; exit 1; }
command -v import >/dev/null || { echo "ImageMagick's import is missing (scripts/setup.sh installs it)" >&2; exit 1; }
log=$(mktemp)
pid=""
# Whatever ends the script, the sample and what the script started are stopped.
trap 'if [ -n "$pid" ]; then kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; fi; rm -f "$log"; t60_stop_started' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
t60_ensure_display
t60_warm_wine

wine "$program" 20 >"$log" 2>/dev/null </dev/null &
pid=$!
# The program prints where its window is once it has painted it.
for _ in $(seq 1 300); do
  grep -q '^ready' "$log" && break
  kill -0 $pid 2>/dev/null || { echo "window_sample.exe ended early" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
read -r _ x y w h < <(grep '^ready' "$log" | tr -d '\r')
[ -n "${h:-}" ] || { echo "the sample window did not come up" >&2; exit 1; }
# The X server draws what wine sent it before it answers this request.
xdpyinfo >/dev/null
mkdir -p "$(dirname "$out")"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out"
echo "saved $out (${w}x${h})"
