#!/usr/bin/env bash
# Where the tray application's memory goes beyond a bare tray icon program's: both beside an
# emulated dongle on one virtual display with one tray (Xvfb, trayer), side by side for SECONDS
# (default 60); then the resident size of each mapping (/proc/PID/smaps), summed per file, [heap],
# [stack] and anonymous memory, for both and the difference, largest first, and each one's peak
# RSS. Mappings resident alike in both are left out. A library's resident pages are those its
# code touched and their neighbours (the kernel maps up to 64 KiB around a fault from the page
# cache), so a library touched in a few places shows nearly whole.
#
# usage: bench/tray_memory_breakdown.sh [SECONDS]   (BUILD=build/default by default)
#        HISTORY=year bench/tray_memory_breakdown.sh [SECONDS]   (the tray on a year of history)
# Needs: xvfb trayer, and the build's quillby, quillby-tray, quillby_fake_dongle, quillby_bare_tray
# (and quillby_seed_history for HISTORY=year).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=$(realpath "${BUILD:-build/default}")
source bench/tray_host.sh
require_programs "$build" quillby quillby-tray quillby_fake_dongle quillby_bare_tray \
  ${HISTORY:+quillby_seed_history}
mapfile -t home < <(home_variables "$work/home")
export "${home[@]}"
answered_home "$HOME" "$build"
start_tray_host

beside_dongle "$build" "$build/quillby" >"$work/tray.out" 2>&1
tray_tool=${pids[-1]}
beside_dongle "$build" "$build/quillby_bare_tray" >/dev/null 2>&1
bare_tool=${pids[-1]}
sleep "$seconds"
tray=$(process_of "$tray_tool")
bare=$(process_of "$bare_tool")
[ "$tray" != "$tray_tool" ] && [ "$bare" != "$bare_tool" ] ||
  { echo "the programs did not start" >&2; exit 1; }

# Resident KiB per mapped file (without its folder) or kind of anonymous memory, sorted by name.
resident() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anon]"; sub(/.*\//, "", name); next }
       /^Rss:/ { kib[name] += $2 }
       END { for (name in kib) print name, kib[name] }' "/proc/$1/smaps" | sort
}
resident "$tray" >"$work/tray.kib"
resident "$bare" >"$work/bare.kib"
peak() { awk '/^VmHWM/{printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
printf '%-44s %10s %10s %10s\n' "mapping" "tray KiB" "bare KiB" "more KiB"
join -a 1 -a 2 -e 0 -o 0,1.2,2.2 "$work/tray.kib" "$work/bare.kib" |
  awk '$2 != $3 { printf "%-44s %10d %10d %10d\n", $1, $2, $3, $2 - $3 }' | sort -k4,4nr
printf '%-44s %10s %10s\n' "peak RSS (MB)" "$(peak "$tray")" "$(peak "$bare")"
