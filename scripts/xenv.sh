# Shared by scripts/test and scripts/run: private Xvfb displays and Wine
# prefixes.  Source it, then use the functions below; every process is
# stopped by its PID and every wine server with `wineserver -k` under its
# own prefix.
XVFB_PIDS=()
LANE_PREFIXES=()

# Starts an Xvfb on a free display number and prints that number.
start_xvfb() {
  local n
  for n in $(seq 91 160); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
      local pid=$!
      for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
      done
      if kill -0 "$pid" 2>/dev/null; then
        XVFB_PIDS+=("$pid")
        LAST_DISPLAY=":$n"
        return 0
      fi
    fi
  done
  echo "no free display for Xvfb" >&2
  return 1
}

start_private_display() {
  start_xvfb || return 1
  export DISPLAY="$LAST_DISPLAY"
}

# stop_pids ARRAY: ends the processes whose PIDs the named array holds, and
# empties it.
stop_pids() {
  local -n pids="$1"
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}

stop_private_display() {
  stop_pids XVFB_PIDS
}

# Creates the prefix when needed and keeps one wine server alive for it.
prepare_prefix() {
  local prefix="$1" display="$2"
  mkdir -p "$prefix"
  (
    export WINEPREFIX="$prefix" DISPLAY="$display" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      # Let the new prefix settle completely before anything runs in it.
      wineserver -w
    fi
    # Unmanaged windows: on an Xvfb without a window manager, managed ones
    # take seconds to hide, have no frame and never see real mouse input.
    if ! grep -q '"Managed"="N"' "$prefix/user.reg" 2>/dev/null; then
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
      wineserver -w
    fi
    wineserver -p
    # Start Wine's background processes now, with their output going nowhere:
    # started later by a test they would inherit and hold its output pipe.
    wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  )
}

start_wine_server() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  prepare_prefix "$WINEPREFIX" "$DISPLAY"
  LANE_PREFIXES+=("$WINEPREFIX")
}

stop_wine_server() {
  local prefix
  for prefix in "${LANE_PREFIXES[@]}"; do
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  done
  LANE_PREFIXES=()
}

# One program in every lane that keeps the lane's desktop in use
# (tests/gui/desktop_holder.cpp), started once the lanes are ready: without
# it Wine's desktop process starts anew under a test's program whenever the
# lane was idle for a second, and holds that test's output.
DESKTOP_HOLDER_PIDS=()
start_desktop_holders() {
  local program="$1" lane
  for lane in "$ZUL_LANES_DIR"/lane*.env; do
    (
      set -a
      . "$lane"
      set +a
      export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
      exec wine "$program" --zul-child=desktop_holder
    ) </dev/null >/dev/null 2>&1 &
    DESKTOP_HOLDER_PIDS+=("$!")
  done
}

stop_desktop_holders() {
  stop_pids DESKTOP_HOLDER_PIDS
}

# Test lanes: n independent pairs of Xvfb and Wine prefix under dir, so that
# GUI tests can run in parallel without seeing each other's windows.
# scripts/wine-run takes a free lane for every program it runs.
start_lanes() {
  local n="$1" dir="$2" i
  local preparing=()
  mkdir -p "$dir"
  rm -f "$dir"/lane*.env
  for i in $(seq 1 "$n"); do
    start_xvfb || return 1
    echo "DISPLAY=$LAST_DISPLAY" > "$dir/lane$i.env.tmp"
    echo "WINEPREFIX=$dir/prefix$i" >> "$dir/lane$i.env.tmp"
    prepare_prefix "$dir/prefix$i" "$LAST_DISPLAY" &
    preparing+=("$!")
    LANE_PREFIXES+=("$dir/prefix$i")
  done
  for i in "${preparing[@]}"; do
    wait "$i"
  done
  for i in $(seq 1 "$n"); do
    mv "$dir/lane$i.env.tmp" "$dir/lane$i.env"
  done
  export ZUL_LANES_DIR="$dir"
}
