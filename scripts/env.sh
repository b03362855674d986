# Sourced by the other scripts: the wine prefix, the display and the build folders.
T60_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-t60}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
T60_BUILD_WIN=${T60_BUILD_WIN:-$T60_ROOT/build/win}
T60_BUILD_NATIVE=${T60_BUILD_NATIVE:-$T60_ROOT/build/native}
T60_DEPS=${T60_DEPS:-$T60_ROOT/build/deps}

# What the helpers below started, and only that, is stopped by t60_stop_started (the
# scripts call it on exit): an Xvfb or a wine server that the caller already had is
# left as it was.
T60_STARTED_XVFB=""     # process id of the private Xvfb
T60_WINE_KEEPER=""      # process id of the wine program that keeps the wine server up

# Windows under wine need an X display; without one, a private Xvfb serves.
# Xvfb picks a free display number itself (-displayfd) and clears lock files
# that a killed server left behind, so stale /tmp/.X*-lock files do no harm.
# Its output goes to /dev/null: a server that held the caller's output open would keep
# a reader of that output (a pipe, $(...)) waiting until it ended.
t60_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local numfile i n
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" </dev/null >/dev/null 2>&1 &
  T60_STARTED_XVFB=$!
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

# The process id of the wine server of this prefix, when one runs: the server works in
# a folder named after the prefix's device and inode numbers.
t60_wine_server() {
  local id p
  id=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX" 2>/dev/null) 2>/dev/null) || return 0
  for p in $(pgrep wineserver); do
    [ "$(basename "$(readlink "/proc/$p/cwd" 2>/dev/null)")" = "$id" ] && echo "$p"
  done
  return 0
}

# Keeps the wine server of this prefix up, so that each program starts in about 0.1 s,
# unless one runs already. The keeper is a wine command prompt that reads from a pipe
# of this shell: it ends when t60_stop_started closes the pipe, or when this shell ends
# in any way; the server then ends by itself once its last program has gone, never
# taking along a program that someone else started meanwhile (as "wineserver -k"
# would).
t60_warm_wine() {
  [ -d "$WINEPREFIX" ] || return 0
  [ -z "$T60_WINE_KEEPER" ] || return 0
  [ -z "$(t60_wine_server)" ] || return 0
  coproc T60_KEEPER { exec wine cmd >/dev/null 2>&1; }
  T60_WINE_KEEPER=$T60_KEEPER_PID
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Stops what the helpers above started: the keeper (its server follows within seconds),
# then the Xvfb, once the server that used it has gone.
t60_stop_started() {
  local i
  if [ -n "$T60_WINE_KEEPER" ]; then
    [ -n "${T60_KEEPER[1]:-}" ] && eval "exec ${T60_KEEPER[1]}>&-"
    kill "$T60_WINE_KEEPER" 2>/dev/null || true
    for i in $(seq 1 100); do
      [ -z "$(t60_wine_server)" ] && break
      sleep 0.1
    done
    T60_WINE_KEEPER=""
  fi
  if [ -n "$T60_STARTED_XVFB" ]; then
    kill "$T60_STARTED_XVFB" 2>/dev/null || true
    wait "$T60_STARTED_XVFB" 2>/dev/null || true
    T60_STARTED_XVFB=""
  fi
}
