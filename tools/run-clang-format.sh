#!/usr/bin/env bash
# Checks that every C++ source and header of the repository (the tracked .cpp and .h files; in a
# copy without git, those outside the build folders) is as clang-format, with the repository's
# .clang-format, would write it. Any deviation fails, with clang-format's report of where.
#   tools/run-clang-format.sh            check
#   tools/run-clang-format.sh --fix      rewrite the files that deviate
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$format" ] || { echo "run-clang-format: clang-format is not installed" >&2; exit 1; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path './build*' -prune -o -path './.git' -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\n' | sort)
fi
[ ${#sources[@]} -gt 0 ] || { echo "run-clang-format: no sources found" >&2; exit 1; }

if [ "${1:-}" = "--fix" ]; then
  "$format" -i --style=file "${sources[@]}"
  echo "run-clang-format: ${#sources[@]} files formatted"
  exit 0
fi
if ! "$format" --dry-run -Werror --style=file "${sources[@]}"; then
  echo "run-clang-format: deviations above; tools/run-clang-format.sh --fix rewrites them" >&2
  exit 1
fi
echo "run-clang-format: ${#sources[@]} files as .clang-format writes them"
