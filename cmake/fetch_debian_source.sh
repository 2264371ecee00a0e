#!/usr/bin/env bash
# Unpacks Debian's source package PACKAGE, with Debian's patches applied, as the folder DEST.
#   fetch_debian_source.sh PACKAGE DEST
# Tries the versions that the deb-src lists offer, newest first: a mirror may list a version
# (a security update, say) before it serves its files.
set -euo pipefail
package=$1
dest=$2

downloads="$dest.download"
rm -rf "$downloads" "$dest"
mkdir -p "$downloads"
cd "$downloads"

versions=$({ apt-cache showsrc --only-source "$package" 2>/dev/null || true; } |
  sed -n 's/^Version: //p' | sort -rVu)
if [ -z "$versions" ]; then
  echo "fetch_debian_source: apt knows no source package $package; tools/install-deps.sh adds the deb-src entry" >&2
  exit 1
fi

for version in $versions; do
  if apt-get source -q --download-only "$package=$version" >apt-get.log 2>&1; then
    # apt has checked the files against the archive's signed lists; dpkg-source's warning that it
    # cannot check the .dsc's own signature (no keyring of Debian's developers) is expected.
    dpkg-source --no-copy -x "${package}_${version#*:}.dsc" "$dest"
    echo "$version" >"$dest/.debian-version"
    cd / && rm -rf "$downloads"
    exit 0
  fi
  echo "fetch_debian_source: $package $version could not be downloaded, trying an older version" >&2
done
cat apt-get.log >&2
exit 1
