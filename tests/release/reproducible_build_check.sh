#!/usr/bin/env bash
# Builds the release of the source folder's commit twice, as anyone would check it (README:
# "Checking a release"), and compares the bytes: run as
#   reproducible_build_check.sh SOURCE WORK
# Two clones of the commit in folders of different paths and lengths, each built by the release
# workflow; the second in another time zone and locale, with another umask, and with a clock
# 400 days ahead (faketime). mydll.dll, host-check.exe, their debug files and the zip must be the
# same, byte for byte. It checks the commit: changes not committed are in neither clone.
set -euo pipefail
source=$1
work=$2

if ! commit=$(git -C "$source" rev-parse --verify -q HEAD); then
  echo "reproducible_build_check: $source is not a git checkout, so there is no commit to" \
    "rebuild; run the test in a clone"
  exit 1
fi
if ! command -v faketime >/dev/null; then
  echo "reproducible_build_check: faketime is missing (tools/install-deps.sh installs it)"
  exit 1
fi

rm -rf "$work"
first=$work/a/mydll
second=$work/second-build/in/a/longer/path/mydll-copy
for clone in "$first" "$second"; do
  git clone -q --no-checkout "$source" "$clone"
  git -C "$clone" -c advice.detachedHead=false checkout -q "$commit"
done

build() {
  local clone=$1
  shift
  if ! (cd "$clone" && env -u SOURCE_DATE_EPOCH "$@" cmake --workflow --preset release \
          >"$clone.log" 2>&1); then
    echo "reproducible_build_check: the release workflow failed in $clone:"
    tail -n 30 "$clone.log"
    exit 1
  fi
}
build "$first" TZ=UTC LC_ALL=C
(umask 077 && build "$second" TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 faketime -f +400d)

zip=$(cd "$first/build-release" && echo mydll-*.zip)
status=0
for file in mydll.dll mydll.dll.debug tools/host-check/host-check.exe \
  tools/host-check/host-check.exe.debug "$zip"; do
  if ! cmp "$first/build-release/$file" "$second/build-release/$file"; then
    echo "reproducible_build_check: $file differs between the two builds of $commit"
    status=1
  fi
done
[ $status -eq 0 ] || exit 1
echo "reproducible_build_check: two builds of $commit give the same mydll.dll, host-check.exe," \
  "their debug files and $zip (SHA-256 $(sha256sum <"$first/build-release/$zip" | cut -d' ' -f1))"
