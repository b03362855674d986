# Sourced by the other scripts: the wine prefix, the display and the build folders.
T60_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-t60}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
T60_BUILD_WIN=${T60_BUILD_WIN:-$T60_ROOT/build/win}
T60_BUILD_NATIVE=${T60_BUILD_NATIVE:-$T60_ROOT/build/native}
T60_DEPS=${T60_DEPS:-$T60_ROOT/build/deps}

# Windows under wine need an X display; without one, a private Xvfb serves.
# Xvfb picks a free display number itself (-displayfd) and clears lock files
# that a killed server left behind, so stale /tmp/.X*-lock files do no harm.
t60_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local numfile i n
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  for i in $(seq 1 100); do
    n=$(tr -dc 0-9 <"$numfile")
    if [ -n "$n" ] && DISPLAY=:$n xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=:$n
      rm -f "$numfile"
      return 0
    fi
    sleep 0.1
  done
  rm -f "$numfile"
  echo "no X display could be started" >&2
  return 1
}

# Keeps one wineserver running so that each program starts in about 0.1 s.
t60_warm_wine() {
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit >/dev/null 2>&1 || true
}
