#!/usr/bin/env bash
# Runs the decimal benchmark with libmpdec beside the runtime's engine and the
# scaled-integer anchor. libmpdec comes from the sources of Debian's Python package
# (Debian 12 has no libmpdec package of its own); it is built for the benchmark only.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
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
build="$T60_ROOT/build/native-libmpdec"
CC=clang CXX=clang++ cmake -S "$T60_ROOT" -B "$build" -G Ninja -DT60_LIBMPDEC_SOURCE="$dest" >/dev/null
cmake --build "$build" --target decimal_core_bench
exec "$build/decimal_core_bench" --benchmark_repetitions="${REPETITIONS:-5}" \
  --benchmark_report_aggregates_only=true "$@"
