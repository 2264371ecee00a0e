#!/usr/bin/env bash
# Runs the Linux tests of a build under valgrind's memcheck, through CTest: any invalid access,
# use of an uninitialised value or leaked block (definite, indirect or possible) fails the test.
# The suppressions in tools/valgrind.supp say what each hides and why.
#   tools/run-valgrind.sh [BUILD_DIR (build)] [ctest options, such as -L unit]
# Runs as many tests at once as VALGRIND_JOBS, else CTEST_PARALLEL_LEVEL, else processors.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true

command -v valgrind >/dev/null || { echo "run-valgrind: valgrind is not installed" >&2; exit 1; }
options="--error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible"
options+=" --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --num-callers=40"
options+=" --keep-debuginfo=yes --suppressions=$PWD/tools/valgrind.supp"
# valgrind runs one thread at a time; fair scheduling keeps a thread that retakes a lock at once
# (the dynamic loader's, in the binding tests) from starving the others.
options+=" --fair-sched=yes"

# valgrind checks the program that a test starts, not that program's children: a test driven by a
# script (CMake's -P, Python) would only check the interpreter, slowly. Such tests are left out.
drivers=$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, os, sys
build = os.path.realpath(sys.argv[1])
for test in json.load(sys.stdin)["tests"]:
    program = os.path.realpath(test.get("command", [""])[0])
    if not program.startswith(build + os.sep):
        print(test["name"])' "$build" | paste -sd '|' -)

logs="$build/Testing/Temporary"
rm -f "$logs"/MemoryChecker.*.log
status=0
ctest --test-dir "$build" -T memcheck --no-tests=error --output-on-failure \
  -j "${VALGRIND_JOBS:-${CTEST_PARALLEL_LEVEL:-$(nproc)}}" \
  --overwrite MemoryCheckCommand="$(command -v valgrind)" \
  --overwrite MemoryCheckCommandOptions="$options" \
  ${drivers:+-E "^($drivers)\$"} "$@" || status=$?
if [ $status -ne 0 ]; then
  # CTest keeps valgrind's reports in files of their own: show those that found something.
  for log in "$logs"/MemoryChecker.*.log; do
    [ -e "$log" ] || continue
    if grep -qE 'ERROR SUMMARY: [1-9]|(definitely|indirectly|possibly) lost: [1-9]' "$log"; then
      echo "run-valgrind: $log" >&2
      cat "$log" >&2
    fi
  done
fi
exit $status
