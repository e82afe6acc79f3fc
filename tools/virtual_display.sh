# Sourced by the scripts that open windows: when no display is set (or the one named cannot be
# reached), starts a virtual one (Xvfb) and exports DISPLAY; it is stopped when the script
# exits. It must not reset when its last client leaves, or the next program's connection can be
# refused.
qx_xvfb_pid=""
qx_stop_virtual_display() { [ -n "$qx_xvfb_pid" ] && kill "$qx_xvfb_pid" 2>/dev/null || true; }
trap qx_stop_virtual_display EXIT
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    qx_xvfb_pid=$!
    for _ in $(seq 100); do xdpyinfo -display ":$n" >/dev/null 2>&1 && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  done
fi
