#!/usr/bin/env bash
# quillby-tray.exe under wine, measured: the sizes of the executables (stripped), the installer
# and the .zip (scripts/package --windows); and, side by side for the same idle minutes on a
# virtual X display with a tray (trayer), quillby-tray.exe beside the emulated dongle and a bare
# Win32 tray icon program built the same way (bench/windows/bare_tray.cc): resident memory at the
# end, CPU, how often it wakes and the voluntary context switches of all its threads per minute.
# The design polls every 15 s and 60 s: 4 wakeups a minute (the 60 s poll falls on a 15 s one).
# wine is not Windows: its wineserver does part of every wait's work, counted apart.
#
# usage: bench/measure_windows_tray.sh [MINUTES]   (after scripts/windows-test; default 3)
#        it holds /tmp/quillby-desktop.lock while it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-3}
if [ -z "${QUILLBY_DESKTOP_LOCKED:-}" ]; then
  QUILLBY_DESKTOP_LOCKED=1 exec flock /tmp/quillby-desktop.lock "$0" "$@"
fi
build=build/windows
host=build/default
for program in "$build/quillby-tray.exe" "$host/quillby_fake_dongle"; do
  [ -f "$program" ] || { echo "no $program: run scripts/windows-test first" >&2; exit 1; }
done

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++-posix -O2 -static -mwindows -o "$work/bare.exe" bench/windows/bare_tray.cc
x86_64-w64-mingw32-strip "$work/bare.exe"
x86_64-w64-mingw32-strip -o "$work/quillby-tray.exe" "$build/quillby-tray.exe"
x86_64-w64-mingw32-strip -o "$work/quillby.exe" "$build/quillby.exe"
size() { stat -c %s "$1"; }
echo "sizes, stripped: quillby-tray.exe $(size "$work/quillby-tray.exe") bytes, quillby.exe $(size "$work/quillby.exe"), bare tray $(size "$work/bare.exe")"
for download in "$build"/package/quillby-*-windows-setup.exe "$build"/package/quillby-*-windows.zip; do
  [ -f "$download" ] && echo "$(basename "$download"): $(size "$download") bytes"
done
echo "imports of quillby-tray.exe: $(x86_64-w64-mingw32-objdump -p "$work/quillby-tray.exe" | awk '/DLL Name/{print $3}' | sort | tr '\n' ' ')"

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
sleep 1
trayer --edge top --align right --widthtype pixel --width 160 --height 32 >"$work/trayer.log" 2>&1 &
pids+=($!)
wineboot -i >/dev/null 2>&1
wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Quillby' /v skipMoveToInstallFolder /d true /f >/dev/null 2>&1
wineserver -k; wineserver -w

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/{n += $2} END {print n}'; }
resident() { awk '/^VmRSS/{print $2}' "/proc/$1/status"; }
server() { pgrep -n -x wineserver64 || pgrep -n -x wineserver; }
hz=$(getconf CLK_TCK)

idle() {
  local label=$1 pid srv c0 s0 w0 c1 s1 w1 kb
  shift
  "$@" >"$work/$label.log" 2>&1 &
  local tool=$!
  sleep 15
  pid=$(pgrep -n -f "$work/$label") || { echo "$label did not start" >&2; return 1; }
  srv=$(server)
  c0=$(ticks "$pid") s0=$(switches "$pid") w0=$(ticks "$srv")
  # A wakeup is a spell of switches after a quiet half second: under wine every call that waits on
  # the wineserver is a switch of its own, so one poll's work is a hundred or more of them.
  local wakes=0 busy=0 last=$s0 now end=$((SECONDS + minutes * 60))
  while ((SECONDS < end)); do
    sleep 0.5
    now=$(switches "$pid")
    if ((now > last)); then
      ((busy)) || wakes=$((wakes + 1))
      busy=1
    else
      busy=0
    fi
    last=$now
  done
  c1=$(ticks "$pid") s1=$(switches "$pid") w1=$(ticks "$srv") kb=$(resident "$pid")
  kill "$tool" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$tool" 2>/dev/null || true
  wineserver -w
  awk -v l="$label" -v m="$minutes" -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v k="$wakes" -v w=$((w1 - w0)) -v hz="$hz" -v kb="$kb" \
    'BEGIN {printf "%-17s %8.1f MiB resident  %7.1f ms CPU/min  %5.1f wakeups/min  %6.1f switches/min  wineserver %7.1f ms CPU/min\n", l, kb / 1024, c * 1000 / hz / m, k / m, s / m, w * 1000 / hz / m}'
}
echo "per idle minute over $minutes min, under wine, in the tray:"
idle quillby-tray.exe dbus-run-session -- "$host/quillby_fake_dongle" --windows -- wine "$work/quillby-tray.exe"
idle bare.exe dbus-run-session -- wine "$work/bare.exe"
