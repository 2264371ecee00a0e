#!/usr/bin/env bash
# Runs every test of both platforms, on a fresh machine too: installs what is needed, then for the
# Linux, sanitizer, ThreadSanitizer, fuzz and Windows presets configures, builds and runs the tests
# (each preset's workflow; the Windows one inside a Wine session), runs clang-tidy over the
# library's sources, runs the Linux tests once more under valgrind's memcheck and fuzzes for a
# bounded time. Every preset builds the project's own code with -Werror.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

# CTest runs one test at a time unless told otherwise.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

cmake --workflow --preset default
tools/run-clang-tidy.sh build
tools/run-valgrind.sh build
cmake --workflow --preset sanitize
cmake --workflow --preset tsan
cmake --workflow --preset fuzz
# Each fuzz program for a bounded time (all at once); any crash, leak or broken invariant fails.
tools/run-fuzzers.sh build-fuzz "${FUZZ_SECONDS:-60}"
tools/wine-session.sh build-win32/wineprefix cmake --workflow --preset win32
