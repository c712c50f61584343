#!/usr/bin/env bash
# What `quillby watch --json` costs while nothing happens: runs it beside an emulated dongle
# (quillby_fake_dongle) for MINUTES (default 3) after its first reading, then prints CPU time per
# minute (utime+stime, /proc/PID/stat), voluntary context switches per minute (/proc/PID/status:
# the main thread; and all live threads), frames written to the dongle per minute, and peak RSS
# (VmHWM). Targets: no more wakeups than the polls (4 status and 1 battery query a minute) and
# what the loop itself needs; peak RSS under 8 MB.
#
# usage: bench/measure_watch.sh [MINUTES]   (BUILD=build/default by default)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-3}
build=${BUILD:-build/default}
for program in quillby quillby_fake_dongle; do
  [ -x "$build/$program" ] || { echo "no $build/$program: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
tool=
cleanup() {
  [ -n "$tool" ] && kill -TERM "$tool" 2>/dev/null && wait "$tool" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$build/quillby_fake_dongle" --record "$work/written" -- "$build/quillby" watch --json \
  >"$work/out" 2>"$work/err" &
tool=$!

# The command is the tool's child; it is measured once its first reading is shown and the link it
# opens after that is up.
pid=
for _ in $(seq 1 200); do
  pid=$(cat /proc/"$tool"/task/*/children 2>/dev/null | awk '{print $1}')
  [ -n "$pid" ] && grep -q '"percent":80' "$work/out" 2>/dev/null && break
  sleep 0.1
done
[ -n "$pid" ] && grep -q '"percent":80' "$work/out" || { echo "no reading" >&2; cat "$work/err" >&2; exit 1; }
sleep 5

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
main_switches() { awk '/^voluntary_ctxt_switches/{print $2}' "/proc/$1/status"; }
all_switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/{n += $2} END {print n}'; }
frames() { wc -l <"$work/written"; }

cpu0=$(cpu_ticks "$pid") main0=$(main_switches "$pid") all0=$(all_switches "$pid") frames0=$(frames)
sleep $((minutes * 60))
cpu1=$(cpu_ticks "$pid") main1=$(main_switches "$pid") all1=$(all_switches "$pid") frames1=$(frames)
threads=$(ls "/proc/$pid/task" | wc -l)
hwm=$(awk '/^VmHWM/{print $2}' "/proc/$pid/status")
rss=$(awk '/^VmRSS/{print $2}' "/proc/$pid/status")
hz=$(getconf CLK_TCK)

kill -TERM "$tool"
status=0
wait "$tool" || status=$?
tool=

awk -v m="$minutes" -v c=$((cpu1 - cpu0)) -v hz="$hz" -v vm=$((main1 - main0)) \
  -v va=$((all1 - all0)) -v f=$((frames1 - frames0)) -v hwm="$hwm" -v rss="$rss" \
  -v threads="$threads" -v status="$status" 'BEGIN {
  printf "idle window: %d min, %d threads at the end\n", m, threads
  printf "cpu time per idle minute: %.1f ms (resolution %.0f ms over the window)\n", c * 1000 / hz / m, 1000 / hz / m
  printf "voluntary context switches per minute: %.1f (main thread), %.1f (all live threads)\n", vm / m, va / m
  printf "frames written to the dongle per minute: %.1f\n", f / m
  printf "peak rss (VmHWM): %.1f MB (VmRSS at the end %.1f MB)\n", hwm / 1024, rss / 1024
  printf "exit status after SIGTERM: %d\n", status
}'
