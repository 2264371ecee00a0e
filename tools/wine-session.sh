#!/usr/bin/env bash
# Runs a command with a Wine session of its own: a Wine prefix in the given folder, a persistent
# wineserver for it (each Wine start then takes milliseconds, not seconds) and an X display: an
# Xvfb on a free number, or with --user-display the caller's own display when DISPLAY is set (the
# user's, where a window is to be seen; an Xvfb only when there is none). Stops what it started,
# and only that, when the command ends.
#   tools/wine-session.sh [--user-display] PREFIX_DIR command [args...]
set -euo pipefail

user_display=false
if [ "${1:-}" = "--user-display" ]; then
  user_display=true
  shift
fi
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
shift

xvfb_pid=
# Starts Xvfb on display $1 and waits until it takes clients: Xvfb writes the number to the
# descriptor of -displayfd once it is ready, and closes it without a word when it cannot start
# (the number was taken meanwhile).
start_xvfb() {
  local fifo_dir shown=
  fifo_dir=$(mktemp -d)
  mkfifo "$fifo_dir/ready"
  Xvfb ":$1" -screen 0 1280x1024x24 -nolisten tcp -displayfd 3 3>"$fifo_dir/ready" \
    >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r shown <"$fifo_dir/ready" || true
  rm -rf "$fifo_dir"
  if [ "$shown" != "$1" ]; then
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    return 1
  fi
}

stop() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap stop EXIT

if ! $user_display || [ -z "${DISPLAY:-}" ]; then
  display=
  # A display is taken when its socket or lock file is there, or its abstract socket: an X server
  # of another chroot on this machine shows by that alone, and would take this one's clients.
  for n in $(seq 91 190); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
      ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && start_xvfb "$n"; then
      display=$n
      break
    fi
  done
  [ -n "$display" ] || { echo "wine-session: no free X display for Xvfb" >&2; exit 1; }
  export DISPLAY=":$display"
fi

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

wineserver -p
# Boot the prefix now (a new one is made once, in some seconds): the services that Wine starts
# with its first program then hold no pipe of the command's, which would keep its readers waiting.
wineboot </dev/null >/dev/null 2>&1 || true

status=0
"$@" || status=$?
exit $status
