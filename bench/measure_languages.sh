#!/usr/bin/env bash
# What the translations cost the tray application, side by side for MINUTES (default 3): the tray
# in the product's English (no catalogue loaded), the same tray in German (LANGUAGE=de, its
# catalogue loaded), and the bare tray icon program, each beside an emulated dongle, each tray in a
# home of its own, on one virtual display with a tray. For each: peak RSS (VmHWM), and its heap's
# resident size (the Rss of [heap] in /proc/PID/smaps), where the catalogue is held once read.
#
# usage: bench/measure_languages.sh [MINUTES]   (BUILD=build/default by default)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-3}
build=$(realpath "${BUILD:-build/default}")
source bench/tray_host.sh
require_programs "$build" quillby quillby-tray quillby_fake_dongle quillby_bare_tray
start_tray_host

# tray_in LANGUAGE HOME: the tray application in that language (empty: English), in that home.
tray_in() {
  local language=$1 home=$2
  answered_home "$home" "$build"
  mapfile -t variables < <(home_variables "$home")
  env "${variables[@]}" LANGUAGE="$language" LC_ALL= LC_MESSAGES= LANG=C.UTF-8 \
    "$build/quillby_fake_dongle" -- "$build/quillby" >/dev/null 2>&1 &
  pids+=($!)
}
tray_in "" "$work/english"
english_tool=${pids[-1]}
tray_in de "$work/german"
german_tool=${pids[-1]}
beside_dongle "$build" "$build/quillby_bare_tray" >/dev/null 2>&1
bare_tool=${pids[-1]}

sleep 10  # started, found the dongle, first reading, link opened
english=$(process_of "$english_tool")
german=$(process_of "$german_tool")
bare=$(process_of "$bare_tool")
sleep $((minutes * 60))

heap_kb() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { inside = ($NF == "[heap]") } inside && /^Rss:/ { kb += $2 }
       END { print kb + 0 }' "/proc/$1/smaps"
}
printf '%-28s %12s %12s\n' "process" "peak RSS MB" "heap kB"
for entry in "quillby-tray, English:$english" "quillby-tray, LANGUAGE=de:$german" \
  "bare tray icon:$bare"; do
  name=${entry%%:*} pid=${entry##*:}
  hwm=$(awk '/^VmHWM/{print $2}' "/proc/$pid/status")
  awk -v n="$name" -v h="$hwm" -v c="$(heap_kb "$pid")" \
    'BEGIN { printf "%-28s %12.1f %12d\n", n, h / 1024, c }'
done
