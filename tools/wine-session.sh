#!/usr/bin/env bash
# Runs a command with a Wine session of its own: a Wine prefix in the given folder, a persistent
# wineserver for it (each Wine start then takes milliseconds, not seconds) and an Xvfb display on
# a free number. Stops what it started, and only that, when the command ends.
#   tools/wine-session.sh PREFIX_DIR command [args...]
set -euo pipefail

prefix=$(mkdir -p "$1" && cd "$1" && pwd)
shift

display=
# A display is taken when its socket or lock file is there, or its abstract socket: an X server
# of another chroot on this machine shows by that alone, and would take this one's clients.
for n in $(seq 91 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
    ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; then
    display=$n
    break
  fi
done
[ -n "$display" ] || { echo "wine-session: no free X display" >&2; exit 1; }

Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=":$display"

stop() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap stop EXIT

for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done

wineserver -p
# Boot the prefix now (a new one is made once, in some seconds): the services that Wine starts
# with its first program then hold no pipe of the command's, which would keep its readers waiting.
wineboot </dev/null >/dev/null 2>&1 || true

status=0
"$@" || status=$?
exit $status
