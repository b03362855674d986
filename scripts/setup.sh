#!/usr/bin/env bash
# Installs what is missing, prepares the wine prefix and builds both builds.
# Safe to run again: each step does only what is not done yet.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# Whatever ends the script, what it started (Xvfb, the wine server's keeper) is stopped.
trap t60_stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

packages=(cmake ninja-build clang g++ python3 git xvfb xauth x11-utils
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          wine wine32:i386 ccache googletest libgtest-dev libgmock-dev libbenchmark-dev
          imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Sources of Debian packages that the Windows build compiles itself, unpacked into
# $T60_DEPS/<name> (when missing) from the package's original tarball.
# Usage: fetch_source PACKAGE DESTINATION FILE-THAT-MUST-EXIST WARNING
fetch_source() {
  local package=$1 dest=$2 marker=$3 warning=$4 tarball
  [ -f "$dest/$marker" ] && return 0
  mkdir -p "$T60_DEPS/dl"
  if ! ls "$T60_DEPS"/dl/"$package"_*.orig.tar.* >/dev/null 2>&1; then
    for f in /etc/apt/sources.list.d/debian.sources; do
      [ -f "$f" ] && grep -q '^Types: deb$' "$f" && sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    done
    if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list \
       && ! grep -q '^deb-src ' /etc/apt/sources.list; then
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >> /etc/apt/sources.list
    fi
    apt-get update -qq
    (cd "$T60_DEPS/dl" && apt-get source -qq --download-only "$package") >/dev/null 2>&1 || true
  fi
  tarball=$(ls "$T60_DEPS"/dl/"$package"_*.orig.tar.* 2>/dev/null | head -n 1 || true)
  if [ -n "$tarball" ]; then
    rm -rf "$dest" && mkdir -p "$dest"
    tar -xf "$tarball" -C "$dest" --strip-components=1
  else
    echo "warning: $warning" >&2
  fi
}

# Google Benchmark for the Windows build.
bench_src="$T60_DEPS/benchmark"
fetch_source benchmark "$bench_src" CMakeLists.txt \
  "Google Benchmark sources not available; wine benchmarks are skipped"
# muparser, the anchor of the evaluator's benchmark (optional: without it the
# benchmark times the evaluator alone).
muparser_src="$T60_DEPS/muparser"
fetch_source muparser "$muparser_src" src/muParser.cpp \
  "muparser sources not available; the evaluator benchmark runs without its anchor"

t60_ensure_display
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
# No window manager under Xvfb: unmanaged windows avoid a 2 s wait on every hide,
# and a crash must never leave a dialog waiting for a person.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
t60_warm_wine

# ccache keeps compiled objects between clones and worktrees of this tree (paths are
# taken relative to the tree, so two clones share their objects).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$T60_ROOT")} CCACHE_NOHASHDIR=1
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$T60_ROOT" -B "$T60_BUILD_WIN" -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$T60_ROOT/cmake/mingw-i686.cmake" \
  -DT60_BENCHMARK_SOURCE="$bench_src" -DT60_MUPARSER_SOURCE="$muparser_src" >/dev/null
cmake --build "$T60_BUILD_WIN" -j "$(nproc)"
CC=clang CXX=clang++ cmake -S "$T60_ROOT" -B "$T60_BUILD_NATIVE" -G Ninja "${launcher[@]}" >/dev/null
cmake --build "$T60_BUILD_NATIVE" -j "$(nproc)"
