#!/usr/bin/env bash
# quillby.exe under wine, measured: the executable's size; how long after launch the first
# percentage shows, beside the emulated dongle (quillby_fake_dongle --windows), with the prefix's
# wineserver already running (as on a Windows that has booted) and without (wine's own start
# counted too); and what `quillby.exe watch --json` costs per idle minute, CPU and voluntary
# context switches (wakeups) of all its threads, side by side with a bare message-loop program
# (bench/windows/bare_message_loop.cc) under the same wine. wine is not Windows: its own
# wineserver does part of every wait's work, and is counted apart.
#
# usage: flock /tmp/quillby-desktop.lock bench/measure_windows.sh [MINUTES]
#        (after scripts/windows-test; MINUTES default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-2}
build=build/windows
host=build/default
for program in "$build/quillby.exe" "$host/quillby_fake_dongle"; do
  [ -f "$program" ] || { echo "no $program: run scripts/windows-test first" >&2; exit 1; }
done

work=$(mktemp -d)
export WINEPREFIX=$PWD/$build/wineprefix-e2e WINEDEBUG=-all DISPLAY= WAYLAND_DISPLAY=
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++-posix -O2 -static -o "$work/bare.exe" bench/windows/bare_message_loop.cc
x86_64-w64-mingw32-strip -o "$work/quillby.exe" "$build/quillby.exe"
x86_64-w64-mingw32-strip -o "$work/bare-stripped.exe" "$work/bare.exe"
size() { stat -c %s "$1"; }
echo "quillby.exe: $(size "$build/quillby.exe") bytes as built (with debug info), $(size "$work/quillby.exe") stripped"
echo "bare message loop: $(size "$work/bare-stripped.exe") bytes stripped"
echo "imports of quillby.exe: $(x86_64-w64-mingw32-objdump -p "$work/quillby.exe" | awk '/DLL Name/{print $3}' | sort | tr '\n' ' ')"

# Seconds from launch to the first line with a percentage. With "warm", the prefix's wineserver
# and its device service are started first, in the same world (so that they see its dongle), and
# the clock starts when quillby.exe does, as on a Windows that has booted.
first_percentage() {
  local mode=$1 start end
  : >"$work/started"
  "$host/quillby_fake_dongle" --windows -- sh -c '
    if [ "$1" = warm ]; then wineserver -p; wine cmd /c exit; sleep 2; fi
    date +%s.%N >"$2"; exec wine "$3" watch --json' sh "$mode" "$work/started" "$work/quillby.exe" \
    >"$work/out" 2>"$work/err" &
  local tool=$!
  for _ in $(seq 1 1500); do
    grep -q '"percent":80' "$work/out" 2>/dev/null && break
    sleep 0.02
  done
  end=$(date +%s.%N)
  start=$(cat "$work/started")
  kill -INT "$(cat /proc/"$tool"/task/*/children | awk '{print $1}')" 2>/dev/null || true
  wait "$tool" || true
  wineserver -k 2>/dev/null || true
  wineserver -w
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f", b - a}'
}
wineserver -k 2>/dev/null || true; wineserver -w
cold=$(first_percentage cold)
warm=$(first_percentage warm)
echo "first percentage after launch: ${warm} s with wine running, ${cold} s with wine's start (Linux: 1.37 s)"

# CPU (utime + stime) and voluntary context switches of all of a process's threads.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/{n += $2} END {print n}'; }
# The prefix's wineserver: the newest (the lock keeps other runs of wine away meanwhile).
server() { pgrep -n -x wineserver64 || pgrep -n -x wineserver; }
hz=$(getconf CLK_TCK)

# Runs a program for the minutes, measured once it has settled; prints CPU ms and switches a
# minute. With "beside", the program runs beside the emulated dongle, as the tool's child.
idle() {
  local label=$1 placement=$2 pid srv c0 s0 w0 c1 s1 w1
  shift 2
  if [ "$placement" = beside ]; then
    "$host/quillby_fake_dongle" --windows -- wine "$@" >"$work/idle.out" 2>&1 &
  else
    wine "$@" >"$work/idle.out" 2>&1 &
  fi
  local tool=$!
  sleep 10
  pid=$tool
  [ "$placement" = beside ] && pid=$(cat /proc/"$tool"/task/*/children | awk '{print $1}')
  srv=$(server)
  c0=$(ticks "$pid") s0=$(switches "$pid") w0=$(ticks "$srv")
  sleep $((minutes * 60))
  c1=$(ticks "$pid") s1=$(switches "$pid") w1=$(ticks "$srv")
  kill -INT "$pid" 2>/dev/null || true
  sleep 2
  kill "$tool" 2>/dev/null || true
  wait "$tool" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w
  awk -v l="$label" -v m="$minutes" -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v hz="$hz" \
    'BEGIN {printf "%-12s %7.1f ms CPU/min  %6.1f wakeups/min  wineserver %7.1f ms CPU/min\n", l, c * 1000 / hz / m, s / m, w * 1000 / hz / m}'
}
echo "per idle minute over $minutes min, under wine:"
idle quillby.exe beside "$work/quillby.exe" watch --json
idle bare.exe alone "$work/bare.exe"
