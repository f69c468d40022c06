# Shared by scripts/test and scripts/run: a private Xvfb and Wine prefix.
# Source it, then call start_private_display / stop_private_display.
XVFB_PID=""
start_private_display() {
  local n
  for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
      done
      if kill -0 "$XVFB_PID" 2>/dev/null; then
        export DISPLAY=":$n"
        return 0
      fi
    fi
  done
  echo "no free display for Xvfb" >&2
  return 1
}
stop_private_display() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
start_wine_server() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
  fi
  wineserver -p
  # Start Wine's background processes now, with their output going nowhere:
  # started later by a test they would inherit and hold its output pipe.
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}
stop_wine_server() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}
