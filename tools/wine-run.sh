#!/usr/bin/env bash
# Runs a Windows program under Wine, as the Windows build's tests do (the toolchain's emulator),
# with its standard output and error passed on only when it has ended. They go to files first,
# never to the caller's pipes: Wine starts its desktop process from the first program that opens
# a window, and that process keeps the program's output descriptors for as long as it lives, so a
# caller that reads a pipe to its end (CTest, a test script) would wait for the desktop instead.
# SIGINT and SIGTERM are handed on to the program.
#   tools/wine-run.sh program.exe [args...]
set -u

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

wine "$@" <&0 >"$out" 2>"$err" &
pid=$!
trap 'kill -INT "$pid" 2>/dev/null' INT
trap 'kill -TERM "$pid" 2>/dev/null' TERM
status=0
while :; do
  wait "$pid"
  status=$?
  # wait also returns when a handed-on signal arrives; the program may still be running.
  kill -0 "$pid" 2>/dev/null || break
done
cat "$out"
cat "$err" >&2
exit "$status"
