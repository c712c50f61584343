#!/usr/bin/env bash
# What Quillby costs while nothing happens, side by side, for MINUTES (default 3) each at the same
# time: `quillby watch --json` and the tray application (`quillby` with no command, which runs
# quillby-tray in its place), and a bare tray icon program built the same way (quillby_bare_tray),
# each beside an emulated dongle (quillby_fake_dongle), whose preload library the bare program
# then maps too. The desktop ones run on a virtual display with a tray (Xvfb, trayer). For each:
# CPU time per idle minute, voluntary context switches per minute (all threads), peak RSS (VmHWM),
# and whether any Qt library is mapped (/proc/PID/maps). Then how long `quillby --version` takes,
# the mean of 200 runs.
#
# usage: bench/measure_side_by_side.sh [MINUTES]   (BUILD=build/default by default)
#        HISTORY=year bench/measure_side_by_side.sh [MINUTES]   (the commands start on a year of
#        battery history rather than none, as after a year of use)
# Needs: xvfb trayer, and the build's quillby, quillby-tray, quillby_fake_dongle, quillby_bare_tray
# (and quillby_seed_history for HISTORY=year).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-3}
build=$(realpath "${BUILD:-build/default}")
source bench/tray_host.sh
require_programs "$build" quillby quillby-tray quillby_fake_dongle quillby_bare_tray \
  ${HISTORY:+quillby_seed_history}
mapfile -t home < <(home_variables "$work/home")
export "${home[@]}"
answered_home "$HOME" "$build"
start_tray_host

env -u DISPLAY "$build/quillby_fake_dongle" -- "$build/quillby" watch --json >"$work/watch.out" 2>&1 &
watch_tool=$!
pids+=($!)
beside_dongle "$build" "$build/quillby" >"$work/tray.out" 2>&1
tray_tool=${pids[-1]}
beside_dongle "$build" "$build/quillby_bare_tray" >/dev/null 2>&1
bare_tool=${pids[-1]}

sleep 10  # started, found the dongle, first reading, link opened
watch=$(process_of "$watch_tool")
tray=$(process_of "$tray_tool")
bare=$(process_of "$bare_tool")
[ "$watch" != "$watch_tool" ] && [ "$tray" != "$tray_tool" ] && [ "$bare" != "$bare_tool" ] ||
  { echo "the programs did not start" >&2; exit 1; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/{n += $2} END {print n}'; }
declare -A cpu0 sw0
for pid in "$watch" "$tray" "$bare"; do cpu0[$pid]=$(cpu_ticks "$pid") sw0[$pid]=$(switches "$pid"); done
sleep $((minutes * 60))
hz=$(getconf CLK_TCK)
printf '%-22s %16s %22s %14s %10s\n' "process" "cpu ms/idle min" "vol. switches/min" \
  "peak RSS MB" "Qt mapped"
for entry in "quillby watch:$watch" "quillby-tray:$tray" "bare tray icon:$bare"; do
  name=${entry%%:*} pid=${entry##*:}
  cpu=$(( $(cpu_ticks "$pid") - cpu0[$pid] )) sw=$(( $(switches "$pid") - sw0[$pid] ))
  hwm=$(awk '/^VmHWM/{print $2}' "/proc/$pid/status")
  qt=no
  grep -q 'libQt6' "/proc/$pid/maps" && qt=yes
  awk -v n="$name" -v c="$cpu" -v hz="$hz" -v s="$sw" -v m="$minutes" -v h="$hwm" -v q="$qt" \
    'BEGIN { printf "%-22s %16.1f %22.1f %14.1f %10s\n", n, c * 1000 / hz / m, s / m, h / 1024, q }'
done

runs=200
start=$(date +%s%N)
for _ in $(seq "$runs"); do "$build/quillby" --version >/dev/null; done
awk -v t="$(( $(date +%s%N) - start ))" -v n="$runs" \
  'BEGIN { printf "quillby --version: %.1f ms a run (mean of %d)\n", t / n / 1e6, n }'
