#!/usr/bin/env bash
# quillby.exe under wine, measured: the executable's size; how long after launch the first
# percentage shows, beside the emulated dongle (quillby_fake_dongle --windows), with the prefix's
# wineserver already running (as on a Windows that has booted) and without (wine's own start
# counted too); and what `quillby.exe watch --json` costs per idle minute, CPU and voluntary
# context switches of all its threads and of its main thread, side by side with a bare
# message-loop program (bench/windows/bare_message_loop.cc) and the same loop asking the dongle
# as watch does (bench/windows/bare_hid_exchange.cc) under the same wine.
#
# wine is not Windows: its wineserver does part of every system call's work, and a thread waits
# for the server's answer to each (a context switch here, a plain system call on Windows). So
# context switches are not wakeups: the last part tells them apart, from the wineserver's own
# trace (WINEDEBUG=+server) of one minute, counting the main thread's requests to the server and
# its sleeps (the waits the server could not answer at once, each ended by a wakeup).
#
# usage: flock /tmp/quillby-desktop.lock bench/measure_windows.sh [MINUTES | --trace]
#        (after scripts/windows-test; MINUTES default 2; --trace: the traced minutes alone)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-2}
trace_only=false
[ "$minutes" = --trace ] && trace_only=true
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
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -Isrc -o "$work/bare_hid.exe" \
  bench/windows/bare_hid_exchange.cc src/protocol/proto.cc -lsetupapi -lhid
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
if ! $trace_only; then
  cold=$(first_percentage cold)
  warm=$(first_percentage warm)
  echo "first percentage after launch: ${warm} s with wine running, ${cold} s with wine's start (Linux: 1.37 s)"
fi

# CPU (utime + stime) and voluntary context switches of all of a process's threads, and of its
# main thread (the one with the process's id).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/{n += $2} END {print n}'; }
main_switches() { awk '/^voluntary_ctxt_switches/{print $2}' "/proc/$1/task/$1/status"; }
# The prefix's wineserver: the newest (the lock keeps other runs of wine away meanwhile).
server() { pgrep -n -x wineserver64 || pgrep -n -x wineserver; }
hz=$(getconf CLK_TCK)

# Starts a program under wine, beside the emulated dongle ("beside", as the tool's child) or
# alone; sets started (the tool's pid) and pid (the program's) once it has settled.
start() {
  local placement=$1 debug=$2
  shift 2
  if [ "$placement" = beside ]; then
    WINEDEBUG=$debug "$host/quillby_fake_dongle" --windows -- wine "$@" >"$work/idle.out" 2>"$work/idle.err" &
  else
    WINEDEBUG=$debug wine "$@" >"$work/idle.out" 2>"$work/idle.err" &
  fi
  started=$!
  sleep 10
  pid=$started
  [ "$placement" = beside ] && pid=$(cat /proc/"$started"/task/*/children | awk '{print $1}')
  return 0
}
stop() {
  kill -INT "$pid" 2>/dev/null || true
  sleep 2
  kill "$started" 2>/dev/null || true
  wait "$started" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w
}

# Runs a program for the minutes, measured once it has settled; prints CPU ms and switches a
# minute.
idle() {
  local label=$1 placement=$2 srv c0 s0 m0 w0 c1 s1 m1 w1
  shift 2
  start "$placement" -all "$@"
  srv=$(server)
  c0=$(ticks "$pid") s0=$(switches "$pid") m0=$(main_switches "$pid") w0=$(ticks "$srv")
  sleep $((minutes * 60))
  c1=$(ticks "$pid") s1=$(switches "$pid") m1=$(main_switches "$pid") w1=$(ticks "$srv")
  stop
  awk -v l="$label" -v m="$minutes" -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v t=$((m1 - m0)) \
    -v w=$((w1 - w0)) -v hz="$hz" 'BEGIN {printf "%-13s %6.1f ms CPU/min  %6.1f switches/min (main thread %6.1f)  wineserver %6.1f ms CPU/min\n", l, c * 1000 / hz / m, s / m, t / m, w * 1000 / hz / m}'
}
if ! $trace_only; then
  echo "per idle minute over $minutes min, under wine:"
  idle quillby.exe beside "$work/quillby.exe" watch --json
  idle bare_hid.exe beside "$work/bare_hid.exe"
  grep -q "first report" "$work/idle.out" || echo "  (bare_hid.exe read no report: its figures do not count)"
  idle bare.exe alone "$work/bare.exe"
fi

# One minute under the wineserver's trace, which a fresh wineserver writes to its standard error:
# the main thread's requests to the server and its sleeps, and the rest of the process's threads';
# then the main thread's most asked requests.
traced() {
  local label=$1 from to tids
  shift
  start beside +server "$@"
  from=$(wc -l <"$work/idle.err")
  sleep 60
  to=$(wc -l <"$work/idle.err")
  tids=$(ls /proc/"$pid"/task | tr '\n' ' ')
  stop
  awk -v l="$label" -v pid="$pid" -v tids=" $tids" -v from="$from" -v to="$to" '
    NR > to { exit }
    # The server names threads by ids of its own; ours are known by their Linux ids.
    match($0, /^[0-9a-f]+: init_(first_)?thread\( (unix_pid=[0-9]+, )?unix_tid=[0-9]+/) {
      unix = $0; sub(/.*unix_tid=/, "", unix); sub(/[^0-9].*/, "", unix)
      if (index(tids, " " unix " ")) { ours[substr($1, 1, length($1) - 1)] = 1; if (unix == pid) main = substr($1, 1, length($1) - 1) }
    }
    NR <= from { next }
    { id = substr($1, 1, length($1) - 1) }
    !(id in ours) { next }
    /^[0-9a-f]+: [a-z_]+\( / {
      if (id == main) { mr++; name = $2; sub(/\(.*/, "", name); asked[name]++ } else or++
    }
    /^[0-9a-f]+: select\(\) = PENDING/ { if (id == main) ms++; else os++ }
    END {
      printf "%-13s main thread %4d requests, %3d sleeps; other threads %4d requests, %3d sleeps\n", l, mr, ms, or, os
      for (name in asked) printf "    %5d %s\n", asked[name], name | "sort -rn | head -8"
    }
  ' "$work/idle.err"
}
echo "what the switches are, a minute under the wineserver's trace (each request is a switch here):"
traced quillby.exe "$work/quillby.exe" watch --json
traced bare_hid.exe "$work/bare_hid.exe"
