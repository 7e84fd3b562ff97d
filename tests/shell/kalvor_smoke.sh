#!/usr/bin/env bash
# Kalvor without a screen: opens the model named on its command line (which becomes the
# first of "RecentKQ Files"), refuses a second copy, quits on SIGTERM and SIGINT with
# status 0 and no Qt warning, leaves no run directory behind and refuses a deck named on
# its command line.
set -u
kalvor=$1
model=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*"; cat "$work"/*.out; exit 1; }
# Waits for our Kalvor to end (status in $status); one that does not end in 60 s fails.
await() {
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    kill -KILL "$1"
    wait "$1"
    fail "Kalvor did not quit on $2"
  fi
  status=0
  wait "$1" || status=$?
}

"$kalvor" "$model" >"$work/first.out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  compgen -G "$XDG_RUNTIME_DIR/kalvor-*" >/dev/null && break
  sleep 0.1
done
compgen -G "$XDG_RUNTIME_DIR/kalvor-*" >/dev/null || fail "no run directory while running"

second=0
timeout 60 "$kalvor" "$model" >"$work/second.out" 2>&1 || second=$?
[ "$second" -ne 0 ] || fail "a second copy was not refused"
grep -q "Kalvor 3 is already running." "$work/second.out" || fail "second copy gave no message"

kill -TERM "$pid"
await "$pid" SIGTERM
[ "$status" -eq 0 ] || fail "status $status after SIGTERM"
grep -q "QObject:" "$work/first.out" && fail "Qt warned while quitting on SIGTERM"
compgen -G "$XDG_RUNTIME_DIR/kalvor-*" >/dev/null && fail "run directory left behind"
grep -F "RecentKQ%20Files=$model" "$XDG_CONFIG_HOME/Kalvor/Kalvor.conf" >/dev/null ||
  fail "model not first in RecentKQ Files: $(cat "$XDG_CONFIG_HOME/Kalvor/Kalvor.conf")"
# SIGINT takes the same Quit path; a deck on the command line is refused, not opened.
"$kalvor" examples.deck >"$work/third.out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  compgen -G "$XDG_RUNTIME_DIR/kalvor-*" >/dev/null && break
  sleep 0.1
done
kill -INT "$pid"
await "$pid" SIGINT
[ "$status" -eq 0 ] || fail "status $status after SIGINT"
grep -q "QObject:" "$work/third.out" && fail "Qt warned while quitting on SIGINT"
grep -q "examples.deck is not a KQ model" "$work/third.out" || fail "a deck was not refused on standard error"
compgen -G "$XDG_RUNTIME_DIR/kalvor-*" >/dev/null && fail "run directory left behind after SIGINT"
echo "smoke passed"
