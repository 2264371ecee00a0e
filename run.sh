#!/usr/bin/env bash
# The main job: draws a surface through the real plug-in and writes it to surface.png. Sets up the
# machine (tools/install-deps.sh), builds the plug-in and surface-preview, a host in miniature
# that loads the plug-in as the host does, and runs it in the folder that run.sh was started from.
#   ./run.sh [surface-preview options]            Linux: build/mydll.so, an expression in x, y
#   ./run.sh --windows [surface-preview options]  Windows: build-win32/mydll.dll under Wine (on
#                                                 an Xvfb display of its own)
# With no options it draws the default surface; ./run.sh --help lists the options.
set -euo pipefail
here=$PWD
repo=$(cd "$(dirname "$0")" && pwd)
cd "$repo"

preset=default
if [ "${1:-}" = "--windows" ]; then
  preset=win32
  shift
fi

tools/install-deps.sh
cmake --preset "$preset" >/dev/null
# The build's output is shown only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake --build --preset "$preset" --target surface-preview >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi

rm -f "$log"
cd "$here"
if [ "$preset" = default ]; then
  exec "$repo/build/surface-preview" "$@"
else
  exec "$repo/tools/wine-session.sh" "$repo/build-win32/wineprefix" \
    wine "$repo/build-win32/surface-preview.exe" "$@"
fi
