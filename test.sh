#!/usr/bin/env bash
# Runs every test of both platforms, on a fresh machine too: installs what is needed, builds the
# Linux, sanitizer, ThreadSanitizer, fuzz and Windows presets, runs their tests (the Windows ones
# under Wine, the Linux ones also under valgrind's memcheck) and fuzzes for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

for preset in default sanitize tsan fuzz win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

ctest --preset default
tools/run-valgrind.sh build
ctest --preset sanitize
ctest --preset tsan
ctest --preset fuzz
# Each fuzz program for a bounded time (all at once); any crash, leak or broken invariant fails.
tools/run-fuzzers.sh build-fuzz "${FUZZ_SECONDS:-60}"
tools/wine-session.sh build-win32/wineprefix ctest --preset win32
