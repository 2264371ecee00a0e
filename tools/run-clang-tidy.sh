#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy, with the options of a folder's own .clang-tidy) over
# the project's own sources that a build compiles: the library (hostlink/, heap/, plot/), the host
# in miniature (hostsim/) and the tools (tools/: host-check, surface-preview, the UTF-8 arguments),
# their tests included, with that build's compile_commands.json. The library's tests (tests/) are
# not checked.
# Any finding fails: .clang-tidy makes every check an error, and so does this script.
#   tools/run-clang-tidy.sh [BUILD_DIR (build, the default preset's)] [FOLDER...]
# FOLDERs (such as hostsim tools/host-check) check only the sources under them.
# The Windows platform files are not in a Linux build's compile commands, so they are not checked.
# Runs as many clang-tidy processes at once as TIDY_JOBS, else processors.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || { echo "run-clang-tidy: clang-tidy is not installed" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] ||
  { echo "run-clang-tidy: no $build/compile_commands.json; configure the build first" >&2; exit 1; }

# The checked sources among the build's compile commands, each once (the refinement benchmark
# compiles grid_refinement.cpp a second time under other names).
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$PWD" "$@" <<'PY'
import json, os, sys
root = os.path.realpath(sys.argv[2])
folders = [os.path.normpath(folder) for folder in sys.argv[3:]]
files = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    relative = os.path.relpath(path, root)
    parts = relative.split(os.sep)
    checked = parts[0] in ("hostlink", "heap", "plot", "hostsim", "tools")
    wanted = not folders or any(relative.startswith(folder + os.sep) for folder in folders)
    if checked and wanted and relative.endswith(".cpp"):
        files.add(relative)
print("\n".join(sorted(files)))
PY
)
[ ${#sources[@]} -gt 0 ] || { echo "run-clang-tidy: no checked sources in $build" >&2; exit 1; }

echo "run-clang-tidy: ${#sources[@]} files: ${sources[*]}"
# Each file's count of warnings in system headers, which clang-tidy never shows, is left out.
set +o pipefail
printf '%s\n' "${sources[@]}" |
  xargs -P "${TIDY_JOBS:-$(nproc)}" -n 1 "$tidy" -p "$build" --quiet --warnings-as-errors='*' 2>&1 |
  { grep -vE '^[0-9]+ warnings? generated\.$' || true; }
status=${PIPESTATUS[1]}
set -o pipefail
if [ "$status" -ne 0 ]; then
  echo "run-clang-tidy: findings above" >&2
  exit 1
fi
echo "run-clang-tidy: no findings"
