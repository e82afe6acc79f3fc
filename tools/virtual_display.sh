# Sourced by the scripts that open windows. When no display is set (or the one named cannot be
# reached), starts a virtual one (Xvfb) and exports DISPLAY. A script that runs window tests side
# by side sets qx_displays_wanted=N before sourcing: N virtual displays are started whatever
# DISPLAY says, DISPLAY names the first, QX_DISPLAYS lists their numbers ("91 92"), and
# qx_resource_spec FILE writes them as CTest's resource file (a resource "display" per display,
# one test at a time on each). The displays are stopped when the script exits. They must not
# reset when their last client leaves, or the next program's connection can be refused.
qx_xvfb_pids=()
qx_stop_virtual_displays() {
  local pid
  for pid in "${qx_xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap qx_stop_virtual_displays EXIT

# Starts a virtual display on a free number and sets qx_display to it; fails when none starts.
qx_start_display() {
  local n pid
  for n in $(seq 90 160); do
    { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
    # A screen larger than any window the tests open: a window larger than its screen is made
    # smaller to fit it.
    Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    pid=$!
    # Up to 30 s on a busy machine; a server that ends at once lost the number to another one.
    for _ in $(seq 300); do
      kill -0 "$pid" 2>/dev/null || break
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        qx_xvfb_pids+=("$pid")
        qx_display=$n
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
  done
  echo "virtual_display.sh: no virtual display could be started" >&2
  return 1
}

qx_resource_spec() {
  local n sep=""
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"display": ['
    for n in $QX_DISPLAYS; do
      printf '%s{"id": "%s", "slots": 1}' "$sep" "$n"
      sep=", "
    done
    # Two "pace" slots: the watch cases take one each, the case that times the served game's
    # frames takes both (tests/CMakeLists.txt).
    printf '], "pace": [{"id": "0", "slots": 2}]}]}\n'
  } >"$1"
}

if [ -n "${qx_displays_wanted:-}" ]; then
  QX_DISPLAYS=""
  for _ in $(seq "$qx_displays_wanted"); do
    qx_start_display
    QX_DISPLAYS="${QX_DISPLAYS:+$QX_DISPLAYS }$qx_display"
  done
  export QX_DISPLAYS DISPLAY=":${QX_DISPLAYS%% *}"
elif [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  qx_start_display
  export DISPLAY=":$qx_display"
fi
