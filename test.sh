#!/usr/bin/env bash
# Runs every test of both platforms, on a fresh machine too: installs what is needed, checks that
# every C++ file is as clang-format writes it, then for the Linux (check), sanitizer,
# ThreadSanitizer, fuzz and Windows presets configures, builds and runs the tests (each preset's
# workflow; the Windows one inside a Wine session), runs clang-tidy over the sources of the
# library, hostsim/ and tools/, runs the Linux tests once more under valgrind's memcheck and fuzzes
# for a bounded time. Every one of these presets builds the project's own code with -Werror; the
# Linux one is `check` (build-check/), not `default` (build/), which ./run.sh builds and which
# warns without failing.
#
# Every step is bounded in time (tools/bounded-step.sh): one that hangs is stopped and named,
# "test.sh: step NAME did not finish within N s", and fails the run. Each test has a bound of its
# own besides (the test presets' timeout, or the test's own TIMEOUT).
set -euo pipefail
cd "$(dirname "$0")"

# CTest runs one test at a time unless told otherwise.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-60}

# step NAME SECONDS command [args...]
step() {
  local name=$1 seconds=$2
  shift 2
  tools/bounded-step.sh test.sh "$name" "$seconds" "$@"
}

step install-deps 900 tools/install-deps.sh
step clang-format 300 tools/run-clang-format.sh
step check 900 cmake --workflow --preset check
step clang-tidy 900 tools/run-clang-tidy.sh build-check
step valgrind 1200 tools/run-valgrind.sh build-check
step sanitize 1200 cmake --workflow --preset sanitize
step tsan 600 cmake --workflow --preset tsan
step fuzz 900 cmake --workflow --preset fuzz
# Each fuzz program for a bounded time (all at once); any crash, leak or broken invariant fails.
step fuzzers $((fuzz_seconds + 300)) tools/run-fuzzers.sh build-fuzz "$fuzz_seconds"
step win32 1800 tools/wine-session.sh build-win32/wineprefix cmake --workflow --preset win32
