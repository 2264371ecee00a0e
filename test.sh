#!/usr/bin/env bash
# Runs every test of both platforms, on a fresh machine too: installs what is needed, builds the
# Linux, sanitizer and Windows presets, and runs their tests (the Windows ones under Wine).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

for preset in default sanitize win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

ctest --preset default
ctest --preset sanitize
tools/wine-session.sh build-win32/wineprefix ctest --preset win32
