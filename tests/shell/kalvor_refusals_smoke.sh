#!/usr/bin/env bash
# Kalvor without a screen, given what it must refuse: a named pipe on the command line, a
# link to /dev/zero as the first recent model, a model that is not UTF-8, settings that
# cannot be written, a runtime directory that everyone may write (with a lock of someone
# else's in it) and a lock directory planted as a link. Each refusal is said once, Kalvor goes on running, SIGTERM ends
# it with status 0 and no run directory is left behind.
set -u
kalvor=$1
model=$(realpath "$2")
work=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" "$XDG_CONFIG_HOME/Kalvor" && chmod 700 "$XDG_RUNTIME_DIR"
pid=
fail() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  echo "FAIL: $*"
  for f in "$work"/*.out; do echo "== $f" && cat "$f"; done
  exit 1
}
# Run directories (not the one-copy lock's own directory) left in $1.
rundirs() { find "$1" -maxdepth 1 -name 'kalvor-*' ! -name 'kalvor-lock-*'; }
# start NAME ARGS...: Kalvor in the background, its output in $work/NAME.out.
start() {
  name=$1
  shift
  : >"$work/$name.out"
  "$kalvor" "$@" >>"$work/$name.out" 2>&1 &
  pid=$!
}
# Waits for TEXT in the output; Kalvor ending first, or 30 s passing, fails.
expect() {
  for _ in $(seq 300); do
    grep -qF -- "$1" "$work/$name.out" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$name: no \"$1\""
}
# The number of output lines holding TEXT.
lines() { grep -cF -- "$1" "$work/$name.out"; }
# SIGTERM: Kalvor quits with status 0 and leaves no run directory.
finish() {
  kill -TERM "$pid"
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "$name: did not quit on SIGTERM"
  fi
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$name: status $status after SIGTERM"
  [ -z "$(rundirs "$XDG_RUNTIME_DIR")$(rundirs "$TMPDIR")" ] || fail "$name: run directory left behind"
}

mkfifo "$work/pipe.kq"
start pipe "$work/pipe.kq"
expect "Could not open file: $work/pipe.kq. It is a named pipe (FIFO), not a regular file."
finish
[ "$(lines "not a KQ model")" -eq 0 ] || fail "pipe: a second message on standard error"

ln -s /dev/zero "$work/zero.kq"
printf '[General]\nRecentKQ%%20Files=%s\n' "$work/zero.kq" >"$XDG_CONFIG_HOME/Kalvor/Kalvor.conf"
start recent
expect "Could not open file: $work/zero.kq. It is a character device, not a regular file."
finish
rm "$XDG_CONFIG_HOME/Kalvor/Kalvor.conf"

printf '// caf\xe9\n' >"$work/latin1.kq"
start latin1 "$work/latin1.kq"
expect "The KQ model $work/latin1.kq is not UTF-8 text; it was not loaded."
finish
[ "$(lines "latin1.kq")" -eq 1 ] || fail "latin1: more than one message"

: >"$work/blocker"
XDG_CONFIG_HOME=$work/blocker/config start settings "$model"
expect "The settings could not be written to $work/blocker/config/Kalvor/Kalvor.conf"
finish
[ "$(lines "The settings could not be written")" -eq 1 ] || fail "settings: said more than once"

# A runtime directory everyone may write, with a kalvor.lock that someone holds: neither
# the lock nor the run directory goes there.
mkdir "$work/shared" && chmod 777 "$work/shared"
: >"$work/shared/kalvor.lock"
(exec 9>"$work/shared/kalvor.lock" && flock 9 && exec sleep 600) >/dev/null 2>&1 &
holder=$!
for _ in $(seq 300); do
  flock -n "$work/shared/kalvor.lock" true || break
  sleep 0.1
done
export XDG_RUNTIME_DIR=$work/shared
own=$TMPDIR/kalvor-lock-$(id -u)
start shared "$model"
for _ in $(seq 300); do
  [ -n "$(rundirs "$TMPDIR")" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$(rundirs "$TMPDIR")" ] || fail "shared: no run directory in TMPDIR"
[ -f "$own/kalvor.lock" ] || fail "shared: no lock in $own"
[ "$(stat -c %a "$own")" = 700 ] || fail "shared: $own is not private"
second=0
timeout 60 "$kalvor" "$model" >"$work/second.out" 2>&1 || second=$?
[ "$second" -ne 0 ] && grep -q "Kalvor 3 is already running." "$work/second.out" ||
  fail "shared: a second copy was not refused"
finish
[ "$(lines "one-copy lock")" -eq 0 ] || fail "shared: the lock was not made"
# The lock file stays after a quit; the next copy takes it over.
start again "$model"
for _ in $(seq 300); do
  [ -n "$(rundirs "$TMPDIR")" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "again: Kalvor did not start after a copy quit"
finish
[ "$(lines "already running")" -eq 0 ] || fail "again: refused after the last copy quit"
# A lock directory planted as a link: no lock, said once, and Kalvor runs on.
rm -rf "$own"
ln -s "$work/shared" "$own"
start planted "$model"
expect "Kalvor could not make its one-copy lock directory $own: it is a symbolic link."
finish
[ "$(lines "already running")" -eq 0 ] || fail "planted: told it is already running"
[ "$(lines "one-copy lock")" -eq 1 ] || fail "planted: said more than once"
[ ! -e "$work/shared/kalvor.lock" ] || [ ! -s "$work/shared/kalvor.lock" ] || fail "planted: wrote through the link"
echo "refusals smoke passed"
