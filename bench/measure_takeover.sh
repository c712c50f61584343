#!/usr/bin/env bash
# How soon the battery history is written again after its writer ends: runs two `quillby watch`
# beside an emulated dongle (quillby_fake_dongle) with a history of their own, kills the one that
# holds the history's lock (SIGKILL), and reads how long after that the other one wrote its
# "recorder-started" (the database keeps milliseconds). ROUNDS times (default 5), then the
# largest. Target: under 1 s.
#
# usage: bench/measure_takeover.sh [ROUNDS]   (BUILD=build/default by default)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
build=${BUILD:-build/default}
for program in quillby quillby_fake_dongle; do
  [ -x "$build/$program" ] || { echo "no $build/$program: build it first" >&2; exit 1; }
done
command -v lslocks >/dev/null || { echo "lslocks (util-linux) is missing" >&2; exit 1; }

work=$(mktemp -d)
tool=
# The tool, the shell and both watchers are one process group, ended together.
stop() {
  [ -n "$tool" ] && kill -TERM -- "-$tool" 2>/dev/null && wait "$tool" 2>/dev/null || true
  tool=
}
cleanup() {
  stop
  rm -rf "$work"
}
trap cleanup EXIT

# The newest recorder-started, in milliseconds since the epoch.
last_start() {
  python3 - "$work/state/quillby/history.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
print(db.execute("SELECT max(time) FROM entries WHERE kind = 'recorder-started'").fetchone()[0] or 0)
PY
}

worst=0
for round in $(seq 1 "$rounds"); do
  rm -rf "$work/state"
  XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config \
    setsid env -u DISPLAY -u WAYLAND_DISPLAY "$build/quillby_fake_dongle" -- sh -c \
    "'$build/quillby' watch >/dev/null & '$build/quillby' watch >/dev/null & wait" \
    >/dev/null 2>"$work/err" &
  tool=$!
  # The writer holds the lock; the other one waits for it (its mode marked with a *).
  writer=
  for _ in $(seq 1 300); do
    locks=$(lslocks -n -o PID,MODE,PATH 2>/dev/null | grep -F "$work/state/quillby/history.sqlite3.lock" || true)
    writer=$(awk '$2 == "WRITE" {print $1}' <<<"$locks")
    [ -n "$writer" ] && grep -q 'WRITE\*' <<<"$locks" && break
    sleep 0.1
  done
  [ -n "$writer" ] || { echo "no writer" >&2; cat "$work/err" >&2; exit 1; }
  sleep 3
  killed=$(date +%s%3N)
  kill -KILL "$writer"
  taken=
  for _ in $(seq 1 100); do
    started=$(last_start)
    [ "$started" -ge "$killed" ] && { taken=$started; break; }
    sleep 0.1
  done
  stop
  [ -n "$taken" ] || { echo "round $round: not taken over within 10 s" >&2; exit 1; }
  echo "round $round: taken over $((taken - killed)) ms after the writer was killed"
  [ $((taken - killed)) -gt "$worst" ] && worst=$((taken - killed))
done
echo "takeover: at most $worst ms after the writer ended ($rounds rounds)"
