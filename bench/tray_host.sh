# Sourced by the measuring scripts that run a tray application: a work folder and the processes
# started in it, both gone at exit; a home that has answered the first-launch questions; and a
# virtual display with a tray (Xvfb, trayer) and no session bus.

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# answered_home DIR: settings in DIR/.config that skip the first-launch questions, so no dialog
# waits on the screen.
answered_home() {
  mkdir -p "$1/.config/quillby"
  printf '[General]\nskipMoveToApplicationsPrompt=true\naskedLaunchAtLogin=true\n' \
    >"$1/.config/quillby/quillby.conf"
}

start_tray_host() {
  unset DBUS_SESSION_BUS_ADDRESS
  local display=:$((100 + RANDOM % 800))
  Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=$display
  sleep 1
  trayer --edge top --align right --widthtype pixel --width 200 --height 32 >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}
