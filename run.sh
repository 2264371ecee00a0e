#!/usr/bin/env bash
# The main job: sets up the machine, builds the plug-in for both platforms and loads it into a
# small host program on each, printing what happened: build/mydll.so on Linux, and
# build-win32/mydll.dll under Wine (on an Xvfb display of its own). Each platform runs two hosts:
# one that exports every host function (the plug-in binds and draws) and one that lacks some (the
# plug-in reports them; Windows refuses the load after the box twice, Linux keeps it inert).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

targets=(mydll host_smoke host_smoke_lacking)
for preset in default win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target "${targets[@]}"
done

status=0
echo
echo "== Linux: build/mydll.so"
(cd build && tools/host-smoke/host_smoke 2>&1) || status=1
echo
(cd build && tools/host-smoke/host_smoke_lacking 2>&1) || status=1
echo
echo "== Windows under Wine: build-win32/mydll.dll"
tools/wine-session.sh build-win32/wineprefix sh -c '
  cd build-win32 && status=0
  wine tools/host-smoke/host_smoke.exe || status=1
  echo
  wine tools/host-smoke/host_smoke_lacking.exe || status=1
  exit $status' || status=1
echo
if [ "$status" -eq 0 ]; then
  echo "run.sh: the plug-in behaved as expected in every host"
else
  echo "run.sh: the plug-in did not behave as expected (see above)"
fi
exit "$status"
