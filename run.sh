#!/usr/bin/env bash
# The main job: draws a surface through the real plug-in and writes it to surface.png. Sets up the
# machine (tools/install-deps.sh), builds the plug-in and surface-preview, a host in miniature
# that loads the plug-in as the host does, and runs it in the folder that run.sh was started from.
#   ./run.sh [surface-preview options]            Linux: build/mydll.so
#   ./run.sh --windows [surface-preview options]  Windows: build-win32/mydll.dll under Wine (on
#                                                 the user's display, DISPLAY, or an Xvfb
#                                                 display of its own when there is none)
# --windows may come anywhere among the options. With no options it draws the default surface;
# ./run.sh --help lists the options. The first run says what it sets up, one line a step, on
# standard error (standard output may be the picture: -o -); a folder that is configured already
# is only built, which rebuilds what changed. The Linux build builds host-check too.
#
# tools/install-deps.sh runs only when it, or the set of installed packages, changed since it
# last ran for this build folder: a stamp in the folder holds a hash of the set-up scripts and of
# dpkg's status file, so that a warm run costs little more than the program's own time.
set -euo pipefail
here=$PWD
repo=$(cd "$(dirname "$0")" && pwd)
cd "$repo"

preset=default
folder=build
options=()
for argument in "$@"; do
  if [ "$argument" = "--windows" ]; then
    preset=win32
    folder=build-win32
  else
    options+=("$argument")
  fi
done

configured=false
[ -f "$folder/CMakeCache.txt" ] && [ -f "$folder/build.ninja" ] && configured=true
step() {
  $configured || echo "run.sh: $*" >&2
}

# A step's output is shown only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quietly() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: $1 failed: $*" >&2
    exit 1
  fi
}

# What the package check depends on: the set-up scripts and the packages that dpkg has installed.
set_up_state() {
  cat tools/install-deps.sh tools/enable-deb-src.sh /var/lib/dpkg/status 2>/dev/null |
    sha256sum | cut -d' ' -f1
}
stamp="$folder/install-deps.stamp"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$(set_up_state)" ]; then
  step "checking the Debian packages (tools/install-deps.sh)"
  tools/install-deps.sh
  mkdir -p "$folder"
  set_up_state >"$stamp"
fi
if ! $configured; then
  if [ "$preset" = win32 ]; then
    step "configuring $folder/ (once; cross-builds the preview's libraries for Windows)"
  else
    step "configuring $folder/ (once)"
  fi
  quietly cmake --preset "$preset"
fi
step "building the plug-in, surface-preview and host-check"
quietly cmake --build --preset "$preset" --target surface-preview host-check

rm -f "$log"
cd "$here"
if [ "$preset" = default ]; then
  exec "$repo/build/surface-preview" "${options[@]}"
else
  exec "$repo/tools/wine-session.sh" --user-display "$repo/build-win32/wineprefix" \
    wine "$repo/build-win32/surface-preview.exe" "${options[@]}"
fi
