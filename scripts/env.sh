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
t60_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in 87 88 89 90 91; do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
      Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      export DISPLAY=:$n
      local i
      for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    fi
  done
  for n in 87 88 89 90 91; do
    if DISPLAY=:$n xdpyinfo >/dev/null 2>&1; then export DISPLAY=:$n; return 0; fi
  done
  echo "no X display could be started" >&2
  return 1
}

# Keeps one wineserver running so that each program starts in about 0.1 s.
t60_warm_wine() {
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit >/dev/null 2>&1 || true
}
