#!/usr/bin/env bash
# Sets everything up, then runs every test: the native core tests under the
# sanitizers, then the Windows tests of the real DLL under wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# Whatever ends the script, what it started (Xvfb, the wine server's keeper) is stopped.
trap t60_stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
bash "$T60_ROOT/scripts/setup.sh"
t60_ensure_display
t60_warm_wine
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
status=0
echo "== native core tests (AddressSanitizer, UBSan)"
ctest --test-dir "$T60_BUILD_NATIVE" -j "$(nproc)" --output-on-failure --timeout 600 || status=1
echo "== Windows tests under wine"
ctest --test-dir "$T60_BUILD_WIN" -j "$(nproc)" --output-on-failure --timeout 300 || status=1
if [ -x "$T60_ROOT/scripts/fuzz-smoke.sh" ]; then
  echo "== fuzz targets, briefly"
  bash "$T60_ROOT/scripts/fuzz-smoke.sh" || status=1
fi
exit $status
