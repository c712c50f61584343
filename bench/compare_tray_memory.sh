#!/usr/bin/env bash
# The tray application's peak RSS in two builds, side by side for SECONDS (default 180) on one
# virtual display with one tray (Xvfb, trayer), each beside an emulated dongle of its own build and
# in a home of its own, with a bare tray icon program for scale (beside a dongle too): what a change
# costs in memory, measured in one run so that the machine's state weighs on both alike.
#
# usage: bench/compare_tray_memory.sh BEFORE_BUILD AFTER_BUILD [SECONDS]
#        HISTORY=year bench/compare_tray_memory.sh ...   (each starts on a year of battery history)
# Each build needs quillby and quillby_fake_dongle (quillby with no command starts the tray
# application, or is it in older builds); AFTER_BUILD also quillby_bare_tray (and
# quillby_seed_history for HISTORY=year, which writes both histories).
# Example: git worktree add /tmp/before REV && (cd /tmp/before && cmake --preset default &&
#          cmake --build build/default --target quillby quillby_fake_dongle), then
#          bench/compare_tray_memory.sh /tmp/before/build/default build/default
set -euo pipefail
[ $# -ge 2 ] || { sed -n 2,14p "$0" >&2; exit 2; }
before=$(realpath "$1") after=$(realpath "$2") seconds=${3:-180}
for program in "$before/quillby" "$before/quillby_fake_dongle" "$after/quillby" \
  "$after/quillby_fake_dongle" "$after/quillby_bare_tray" ${HISTORY:+"$after/quillby_seed_history"}; do
  [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
done

cd "$(dirname "$0")/.."
source bench/tray_host.sh
start_tray_host

start_tray() {
  local home=$work/$1 build=$2
  answered_home "$home" "$after"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_STATE_HOME=$home/.local/state beside_dongle "$build" "$build/quillby" >"$home.out" 2>&1
}
start_tray before "$before"
before_tool=${pids[-1]}
start_tray after "$after"
after_tool=${pids[-1]}
beside_dongle "$after" "$after/quillby_bare_tray" >/dev/null 2>&1
bare_tool=${pids[-1]}
sleep "$seconds"

peak() { awk '/^VmHWM/{printf "%.1f MB", $2 / 1024}' "/proc/$1/status"; }
echo "tray before: $(peak "$(process_of "$before_tool")")"
echo "tray after:  $(peak "$(process_of "$after_tool")")"
echo "bare tray:   $(peak "$(process_of "$bare_tool")")"
