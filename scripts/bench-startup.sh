#!/usr/bin/env bash
# Start-up benchmark: the runtime's smallest program (startup_minimal.exe: __sysinit,
# __sysstart, Wsl$CloseDown, _exit, nothing else) against a static C hello program built
# by the same compiler (startup_hello.exe), both as whole processes under wine, run in
# turn A B A B ... so that each pair sees the same machine. The figure to read is the
# median of the per-pair wall-time ratio A/B.
#
#   bash scripts/bench-startup.sh [RUNS]      (default 20 pairs)
#
# With T60_PROCESS_TIMER set, that whole-process timer runs the pairs (it is given
# -n RUNS --vs 'COMMAND_B' -- COMMAND_A); otherwise the shell's clock times each run
# from start to exit (wall time only).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
runs=${1:-20}
bin=$T60_BUILD_WIN/bin
for program in startup_minimal startup_hello; do
  if [ ! -f "$bin/$program.exe" ]; then
    echo "$bin/$program.exe is missing: build first (cmake --build \$T60_BUILD_WIN)" >&2
    exit 2
  fi
done
cd "$bin"

# A wine server of the prefix that runs already serves as it is; otherwise one is kept
# up for the runs and stopped at the end (with anything else this script started).
trap t60_stop_started EXIT
t60_warm_wine

if [ -n "${T60_PROCESS_TIMER:-}" ]; then
  $T60_PROCESS_TIMER -n "$runs" --timeout 600 \
    --vs 'wine startup_hello.exe' -- wine startup_minimal.exe
  exit
fi

# The shell's clock, pair by pair: wall seconds of each run, then the medians.
wall() {
  local start=$EPOCHREALTIME
  wine "$1" >/dev/null 2>&1
  echo "$start $EPOCHREALTIME" | awk '{ printf "%.6f", $2 - $1 }'
}
wall startup_minimal.exe >/dev/null; wall startup_hello.exe >/dev/null   # warm-up
for _ in $(seq 1 "$runs"); do
  echo "$(wall startup_minimal.exe) $(wall startup_hello.exe)"
done | awk '
  { a[NR] = $1; b[NR] = $2; r[NR] = ($2 > 0) ? $1 / $2 : 0 }
  function median(v, n,   i, j, t, s) {
    for (i = 1; i <= n; i++) s[i] = v[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    return (n % 2) ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
  }
  END {
    printf "pairs: %d (whole processes under wine, wall seconds)\n", NR
    printf "startup_minimal median %.4f s\n", median(a, NR)
    printf "startup_hello   median %.4f s\n", median(b, NR)
    printf "ratio minimal/hello, median of the pairs: %.3f\n", median(r, NR)
  }'
