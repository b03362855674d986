#!/usr/bin/env bash
# Runs each fuzz target of the native build briefly (FUZZ_SECONDS, default 20), starting
# from its corpus in fuzz/corpus/<name>/ (copied, so the corpus in the tree stays as it
# is). Inputs are at most 1024 bytes, except for wres (window resources), whose corpus
# holds a window with one control of each kind, and queue_packing (stored queue records). Targets are only built when the native compiler is clang; without any, there is
# nothing to run and the script succeeds.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
seconds=${FUZZ_SECONDS:-20}
build=${1:-$T60_BUILD_NATIVE}
shopt -s nullglob
targets=("$build"/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz-smoke: no fuzz targets in $build"
  exit 0
fi
status=0
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzz)
  work=$(mktemp -d)
  if [ -d "$T60_ROOT/fuzz/corpus/$name" ]; then cp -r "$T60_ROOT/fuzz/corpus/$name/." "$work/"; fi
  max_len=1024
  [ "$name" = wres ] && max_len=4096
  # Queue records of up to 4096 bytes reach the two-byte count headers.
  [ "$name" = queue_packing ] && max_len=4096
  echo "fuzz-smoke: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len="$max_len" -artifact_prefix="$work/" "$work" \
       >"$work.log" 2>&1; then
    echo "fuzz-smoke: $name FAILED; the input that failed is kept in $work:"
    tail -40 "$work.log"
    status=1
  else
    grep -E "DONE" "$work.log" | tail -1 || true
    rm -rf "$work" "$work.log"
  fi
done
exit $status
