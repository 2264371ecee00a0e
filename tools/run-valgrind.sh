#!/usr/bin/env bash
# Runs the Linux tests of a build under valgrind's memcheck, through CTest: any invalid access,
# use of an uninitialised value or leaked block (definite, indirect or possible) fails the test.
# The suppressions in tools/valgrind.supp say what each hides and why.
#   tools/run-valgrind.sh [BUILD_DIR (build)] [ctest options, such as -L unit]
# Runs as many tests at once as VALGRIND_JOBS, else CTEST_PARALLEL_LEVEL, else processors.
# The checks that a script drives run their programs under memcheck through their runners:
# host-check's (HOST_CHECK_RUNNER) and surface-preview's (PREVIEW_RUNNER) through CTest, the
# window test (--runner) on its own. Of surface-preview's checks, those of its errors, pictures
# and tables: the output, case and accuracy checks run it a few hundred times between them, beyond
# their 300 s under valgrind (the first took 195 s of them), and its window check waits 60 s at
# most for a frame that valgrind can take longer to draw. Without ctest options, every test is bounded
# to 600 s unless it has a bound of its own.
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
# script (CMake's -P, Python) would only check the interpreter, slowly. Such tests are left out
# here; those whose programs are the project's run below, with valgrind as their runner.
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
jobs=${VALGRIND_JOBS:-${CTEST_PARALLEL_LEVEL:-$(nproc)}}
ctest --test-dir "$build" -T memcheck --no-tests=error --output-on-failure --timeout 600 \
  -j "$jobs" \
  --overwrite MemoryCheckCommand="$(command -v valgrind)" \
  --overwrite MemoryCheckCommandOptions="$options" \
  ${drivers:+-E "^($drivers)\$"} "$@" || status=$?

if [ $# -eq 0 ]; then
  # The script-driven checks, each program that they run under valgrind with the same options
  # (VALGRIND_OPTS), its report in a file of its own, so that the program's standard error, which
  # the checks read, stays its own. host-check replaces operator new to cap what reading a file
  # may take; valgrind is told to leave that replacement in place (memcheck still sees the heap
  # beneath it), so that host-check refuses what it refuses without valgrind.
  rm -f "$logs"/RunnerChecker.*.log
  export VALGRIND_OPTS="$options --log-file=$(cd "$logs" && pwd)/RunnerChecker.%p.log"
  VALGRIND_OPTS+=" --soname-synonyms=somalloc=nouserintercepts"
  valgrind=$(command -v valgrind)
  HOST_CHECK_RUNNER=$valgrind PREVIEW_RUNNER=$valgrind \
    ctest --test-dir "$build" --no-tests=error --output-on-failure --timeout 1200 -j "$jobs" \
    -R '^(host_check_|preview_(errors|picture|grid)$)' || status=$?
  # The window test's command as CTest has it, with valgrind as its runner. (Not the preview's
  # window check: under valgrind its first frame can take longer than the check waits, 60 s.)
  ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, subprocess, sys
names = ["window_events_e2e"]
tests = {test["name"]: test for test in json.load(sys.stdin)["tests"]}
failed = False
for name in names:
    if name not in tests:
        sys.exit("run-valgrind: no test " + name)
    folder = next((p["value"] for p in tests[name].get("properties", [])
                   if p["name"] == "WORKING_DIRECTORY"), None)
    command = tests[name]["command"] + ["--runner", sys.argv[1]]
    status = subprocess.run(command, cwd=folder, timeout=1200).returncode
    print("run-valgrind: %s under valgrind: %s"
          % (name, "passed" if status == 0 else "FAILED (exit %d)" % status), file=sys.stderr)
    failed = failed or status != 0
sys.exit(failed)' "$valgrind" || status=$?
fi

if [ $status -ne 0 ]; then
  # valgrind's reports are in files of their own: show those that found something.
  for log in "$logs"/MemoryChecker.*.log "$logs"/RunnerChecker.*.log; do
    [ -e "$log" ] || continue
    if grep -qE 'ERROR SUMMARY: [1-9]|(definitely|indirectly|possibly) lost: [1-9]' "$log"; then
      echo "run-valgrind: $log" >&2
      cat "$log" >&2
    fi
  done
fi
exit $status
