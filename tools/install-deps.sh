#!/usr/bin/env bash
# Installs the Debian packages that building and testing both platforms need.
# Idempotent: packages already present are left alone, and apt is only asked when one is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format clang-tidy
  # Windows cross build and its run time under Wine
  g++-mingw-w64-i686 wine wine32:i386 xvfb x11-utils
  # OpenGL: Mesa for the Linux tests (EGL surfaceless) and for Wine's 32-bit OpenGL
  libgl-dev libegl-dev libopengl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386
  # tests and benchmarks (the vector pictures read back by Debian's own readers)
  librsvg2-bin poppler-utils ghostscript
  googletest libgtest-dev libbenchmark-dev libgsl-dev
  # reliability: fuzzing and memory checking
  clang libclang-rt-14-dev valgrind
  # the preview program, and the interpreter of its tests
  libmuparser-dev libcli11-dev libpng-dev libstb-dev libcsv-dev python3
  # the font of the preview's text, and zlib for gl2ps, which both builds compile from Debian's
  # source package (Debian's libgl2ps-dev has no compression)
  fonts-dejavu-core zlib1g-dev
  # host-check's tests: independent readers of Windows and ELF executables to compare with
  python3-pefile python3-pyelftools
  # windows of the interactive view, and their tests: xdotool drives them, xwd takes screenshots
  libglfw3-dev xdotool x11-apps
  # the release: git dates the zip's entries by the commit, faketime runs the rebuild test's
  # second build with a clock of its own
  git faketime
  # the documents' examples: the README resolves a crash address with gdb
  gdb
)

# The Windows build cross-builds Debian's source packages of muparser, libpng1.6, glfw3, libcsv
# and gl2ps (cmake/windows_dependencies.cmake), and the Linux build gl2ps's (tools/preview):
# apt-get source needs dpkg-dev, libpng and gl2ps MinGW's zlib.
packages+=(dpkg-dev libz-mingw-w64-dev)

run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  run_as_root dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  name=${p%%:*}
  arch=${p#*:}
  [ "$arch" = "$p" ] && arch=$(dpkg --print-architecture)
  status=$(dpkg-query -W -f='${Status}' "$name:$arch" 2>/dev/null || true)
  # Architecture-independent packages (CLI11, GoogleTest's sources, wine) are known as name:all.
  [ "$status" = "install ok installed" ] ||
    status=$(dpkg-query -W -f='${Status}' "$name:all" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  run_as_root apt-get update -q
  run_as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# ...and a deb-src entry, which apt-get source reads.
"$(dirname "$0")/enable-deb-src.sh"
