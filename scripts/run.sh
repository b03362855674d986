#!/usr/bin/env bash
# Sets everything up, then runs the main job: VoxFetch under wine.
#   - With a display, the user gets the Download Dictations window.
#   - Without one, VoxFetch runs on a private Xvfb and one download is made as a user
#     makes it (voxfetch_demo.exe: a sample recording's path on the clipboard, Download
#     clicked); the window's screenshot is saved as $T60_BUILD_WIN/voxfetch.png (or the
#     path in T60_SCREENSHOT), what happened is printed, and the program is closed.
# The wine prefix gets drive X: (the sample's drive) and the stand-in transcription
# program at the two paths VoxFetch starts it from, unless a program is there already.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# Whatever ends the script, what it started (Xvfb, the wine server's keeper) is stopped.
trap t60_stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
had_display=""
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then had_display=1; fi
bash "$T60_ROOT/scripts/setup.sh"
t60_ensure_display
t60_warm_wine
bin="$T60_BUILD_WIN/bin"
# Not exec: the exit trap must run once the program has ended.
status=0
bash "$T60_ROOT/tests/app/prepare_prefix.sh" "$T60_BUILD_WIN/app_drives" "$bin/scrbhlpr.exe" keep
if [ -n "$had_display" ]; then
  cd "${T60_WORKDIR:-$bin}"
  wine "$bin/VoxFetch.exe" || status=$?
else
  shot=${T60_SCREENSHOT:-$T60_BUILD_WIN/voxfetch.png}
  bmp="$T60_BUILD_WIN/voxfetch.bmp"
  cd "$bin"
  wine "$bin/voxfetch_demo.exe" "$(winepath -w "$bmp" 2>/dev/null)" || status=$?
  if [ -f "$bmp" ] && command -v convert >/dev/null; then
    convert "$bmp" "$shot" && rm -f "$bmp" && echo "screenshot saved as $shot"
  fi
fi
exit $status
