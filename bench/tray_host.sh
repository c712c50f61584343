# Sourced by the measuring scripts that run a tray application: a work folder and the processes
# started in it, both gone at exit; a home that has answered the first-launch questions, with a
# year of battery history in it if HISTORY=year; and a virtual display with a tray (Xvfb, trayer)
# and no session bus.

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# require_programs BUILD PROGRAM...: ends the script unless each program is built in BUILD.
require_programs() {
  local build=$1 program
  shift
  for program in "$@"; do
    [ -x "$build/$program" ] || { echo "no $build/$program: build it first" >&2; exit 1; }
  done
}

# home_variables DIR: what makes DIR the home of a program started next (HOME and the XDG
# folders), a NAME=VALUE line each, for export or env.
home_variables() {
  printf '%s\n' "HOME=$1" "XDG_CONFIG_HOME=$1/.config" "XDG_DATA_HOME=$1/.local/share" \
    "XDG_STATE_HOME=$1/.local/state"
}

# answered_home DIR [BUILD]: settings in DIR/.config that skip the first-launch questions, so no
# dialog waits on the screen. With HISTORY=year, also the history of a user of a year in
# DIR/.local/state, written by BUILD's quillby_seed_history (BUILD=build/default by default):
# without it the tray starts on a history of its own making, as at its first launch.
answered_home() {
  mkdir -p "$1/.config/quillby"
  printf '[General]\nskipMoveToInstallFolder=true\naskedLaunchAtLogin=true\n' \
    >"$1/.config/quillby/quillby.conf"
  case ${HISTORY:-} in
    "") ;;
    year)
      mkdir -p "$1/.local/state/quillby"
      "${2:-${BUILD:-build/default}}/quillby_seed_history" \
        "$1/.local/state/quillby/history.sqlite3" 11:22:33:44:55:66 --year
      ;;
    *) echo "HISTORY=year or nothing, not $HISTORY" >&2; exit 2 ;;
  esac
}

# beside_dongle BUILD COMMAND...: the command beside an emulated dongle of BUILD's, in the
# background, as the tray application runs in these measurements; the bare program too, so that
# the emulation's preload library weighs on both.
beside_dongle() {
  local build=$1
  shift
  "$build/quillby_fake_dongle" -- "$@" &
  pids+=($!)
}

# process_of PID: the process that PID runs at the end of its chain of children (the fake dongle
# starts the command, quillby starts quillby-tray in its place).
process_of() {
  local pid=$1 child
  while child=$(cat /proc/"$pid"/task/*/children 2>/dev/null | awk '{print $1}') && [ -n "$child" ]; do
    pid=$child
  done
  echo "$pid"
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
