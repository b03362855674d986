#!/usr/bin/env bash
# Prepares the wine prefix for running VoxFetch on sample dictations:
#   prepare_prefix.sh DRIVES STAND_IN [keep]
# maps drive X: to DRIVES/x and the share \\srv\d to DRIVES/srv_d, and installs the
# stand-in transcription program STAND_IN at both paths VoxFetch starts it from (a
# 32-bit prefix has no "Program Files (x86)" of its own); with "keep", a program already
# at a path stays. Safe to run again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
drives=$1
stand_in=$2
[ -d "$WINEPREFIX/dosdevices" ] || { echo "no wine prefix at $WINEPREFIX" >&2; exit 1; }
mkdir -p "$drives/x" "$drives/srv_d" "$WINEPREFIX/dosdevices/unc/srv"
ln -sfn "$drives/x" "$WINEPREFIX/dosdevices/x:"
ln -sfn "$drives/srv_d" "$WINEPREFIX/dosdevices/unc/srv/d"
for programs in "Program Files (x86)" "Program Files"; do
  folder="$WINEPREFIX/drive_c/$programs/Quillmark/ScribeHelper"
  mkdir -p "$folder"
  [ "${3:-}" = keep ] && [ -f "$folder/scrbhlpr.exe" ] && continue
  cp "$stand_in" "$folder/scrbhlpr.exe"
done
