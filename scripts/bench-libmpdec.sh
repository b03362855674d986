#!/usr/bin/env bash
# Runs a decimal benchmark with libmpdec beside the runtime. libmpdec comes from the
# sources of Debian's Python package (Debian 12 has no libmpdec package of its own); it
# is built for the benchmark only, with the compiler and target of the build it joins.
#
#   bench-libmpdec.sh [wine] [options]  bench/decimal_bench.cpp: the DLL's decimal
#                                       statements under wine against libmpdec for i686,
#                                       run RUNS times (3), then each run's ratios
#   bench-libmpdec.sh native [options]  bench/decimal_core_bench.cpp: the native engine
#                                       against libmpdec for x86-64 (information only)
#
# Further options go to the benchmark program (--benchmark_filter=...).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# Whatever ends the script, what it started (Xvfb, the wine server's keeper) is stopped.
trap t60_stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mode=wine
if [ $# -gt 0 ] && { [ "$1" = wine ] || [ "$1" = native ]; }; then
  mode=$1
  shift
fi

dest="$T60_DEPS/libmpdec"
if [ ! -f "$dest/mpdecimal.c" ]; then
  mkdir -p "$T60_DEPS/dl"
  if ! ls "$T60_DEPS"/dl/python3.11_*.orig.tar.* >/dev/null 2>&1; then
    (cd "$T60_DEPS/dl" && apt-get source -qq --download-only python3.11 >/dev/null 2>&1) || true
  fi
  tarball=$(ls "$T60_DEPS"/dl/python3.11_*.orig.tar.* 2>/dev/null | head -n 1 || true)
  if [ -z "$tarball" ]; then
    echo "the sources of python3.11 could not be fetched (deb-src entries missing?)" >&2
    exit 1
  fi
  rm -rf "$dest" && mkdir -p "$dest"
  tar -xf "$tarball" -C "$dest" --strip-components=4 --wildcards '*/Modules/_decimal/libmpdec/*'
fi

if [ "$mode" = native ]; then
  build="$T60_ROOT/build/native-libmpdec"
  CC=clang CXX=clang++ cmake -S "$T60_ROOT" -B "$build" -G Ninja -DT60_LIBMPDEC_SOURCE="$dest" >/dev/null
  cmake --build "$build" --target decimal_core_bench
  exec "$build/decimal_core_bench" --benchmark_repetitions="${REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true "$@"
fi

if [ ! -f "$T60_DEPS/benchmark/CMakeLists.txt" ]; then
  echo "Google Benchmark's sources are missing: run scripts/setup.sh first" >&2
  exit 1
fi
cmake -S "$T60_ROOT" -B "$T60_BUILD_WIN" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$T60_ROOT/cmake/mingw-i686.cmake" \
  -DT60_BENCHMARK_SOURCE="$T60_DEPS/benchmark" -DT60_LIBMPDEC_SOURCE="$dest" >/dev/null
cmake --build "$T60_BUILD_WIN" --target decimal_bench
t60_ensure_display
t60_warm_wine
summary=""
for run in $(seq 1 "${RUNS:-3}"); do
  echo "== run $run"
  out=$(wine "$T60_BUILD_WIN/bin/decimal_bench.exe" "$@" 2>&1 | tr -d '\r')
  echo "$out"
  summary+="run $run:"$'\n'"$(sed -n '/^DLL \/ libmpdec/,$p' <<<"$out" | tail -n +2)"$'\n'
done
echo
echo "DLL / libmpdec, fastest repetition of each, per run:"
echo -n "$summary"
