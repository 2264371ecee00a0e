#!/usr/bin/env bash
# Runs one step of a longer run (test.sh, CI) with a bound on its time. Says on standard error
# which step starts; a step that has not finished within SECONDS is stopped with everything that
# it started (SIGTERM, then SIGKILL 30 s later for what is left) and named there:
#   WHO: step NAME did not finish within SECONDS s
# with exit status 124. Otherwise the exit status is the command's own.
#   tools/bounded-step.sh [--leader-only] WHO NAME SECONDS command [args...]
# Without a terminal the step runs in a process group of its own, so that a hung grandchild (a
# test program under ctest) is stopped too; SIGINT and SIGTERM stop that group. On a terminal it
# stays in the terminal's group, where Ctrl-C reaches it and a password prompt (sudo) can read;
# there only the command itself is stopped when the time is up. --leader-only: only the command
# itself is signalled, and given 300 s before SIGKILL, for a command that stops what it started
# and cleans up after it (tools/fresh-machine.sh and its chroot).
set -u

leader_only=false
if [ "${1:-}" = --leader-only ]; then
  leader_only=true
  shift
fi
[ $# -ge 4 ] || {
  echo "usage: tools/bounded-step.sh [--leader-only] WHO NAME SECONDS command [args...]" >&2
  exit 2
}
who=$1
name=$2
seconds=$3
shift 3

echo "$who: step $name (at most $seconds s)" >&2
started=$SECONDS
status=0
if $leader_only || [ -t 0 ]; then
  grace=30
  $leader_only && grace=300
  timeout --foreground --kill-after=$grace "$seconds" "$@" || status=$?
else
  # timeout makes itself the leader of a new process group, which it signals whole.
  timeout --kill-after=30 "$seconds" "$@" &
  pid=$!
  # SIGTERM either way: a background job of a script ignores SIGINT.
  trap 'kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null' INT TERM
  while :; do
    wait "$pid"
    status=$?
    # wait also returns when a handed-on signal arrives; the step may still be running.
    kill -0 "$pid" 2>/dev/null || break
  done
fi
# 124: stopped by SIGTERM; 137: by SIGKILL. A command's own 124 comes before its time is up.
if { [ $status -eq 124 ] || [ $status -eq 137 ]; } && [ $((SECONDS - started)) -ge "$seconds" ]; then
  echo "$who: step $name did not finish within $seconds s" >&2
  exit 124
fi
exit $status
