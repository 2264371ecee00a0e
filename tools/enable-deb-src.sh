#!/usr/bin/env bash
# Makes `apt-get source` work for the Windows build, which cross-builds Debian's own source
# packages: when no deb-src entry serves this release, writes one beside the machine's deb
# entries, with their URIs, suites, components and keys, and refreshes the package lists.
# Idempotent: an existing deb-src entry, or lists already read, are left alone.
set -euo pipefail

derived=/etc/apt/sources.list.d/deb-src-from-deb.sources
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { echo "enable-deb-src: no VERSION_CODENAME in /etc/os-release" >&2; exit 1; }

run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

one_line_files=()
[ -f /etc/apt/sources.list ] && one_line_files+=(/etc/apt/sources.list)
deb822_files=()
for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && one_line_files+=("$f"); done
for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && deb822_files+=("$f"); done

# Only this release's suites (bookworm, bookworm-updates, bookworm-security...): other
# repositories in the list need not publish sources, and apt-get update would fail on them.
has_deb_src() {
  { [ ${#one_line_files[@]} -gt 0 ] && awk -v c="$codename" '
      $1 == "deb-src" { for (i = 2; i <= NF; i++) if ($i == c || index($i, c "-") == 1) found = 1 }
      END { exit !found }' "${one_line_files[@]}"; } ||
  { [ ${#deb822_files[@]} -gt 0 ] && awk -v c="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        src = 0; suite = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/ && $i ~ /[ \t]deb-src([ \t]|$)/) src = 1
          if ($i ~ /^Suites:/) { n = split(substr($i, 8), s, /[ \t]+/)
            for (j = 1; j <= n; j++) if (s[j] == c || index(s[j], c "-") == 1) suite = 1 }
          if ($i ~ /^Enabled:[ \t]*no/) src = 0
        }
        if (src && suite) found = 1
      }
      END { exit !found }' "${deb822_files[@]}"; }
}

# Prints a deb822 deb-src stanza for each deb entry of this release, one-line or deb822.
derive_entries() {
  if [ ${#one_line_files[@]} -gt 0 ]; then
    awk -v c="$codename" '
      $1 != "deb" { next }
      {
        i = 2; signed = ""
        if ($2 ~ /^\[/) {
          # Options: [arch=amd64 signed-by=/path/key.gpg]
          for (; i <= NF; i++) {
            opt = $i; gsub(/[][]/, "", opt)
            if (opt ~ /^signed-by=/) signed = substr(opt, 11)
            if ($i ~ /\]$/) { i++; break }
          }
        }
        uri = $i; suite = $(i + 1)
        if (suite != c && index(suite, c "-") != 1) next
        comps = ""
        for (j = i + 2; j <= NF && $j !~ /^#/; j++) comps = comps " " $j
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n", uri, suite, comps
        if (signed != "") printf "Signed-By: %s\n", signed
        printf "\n"
      }' "${one_line_files[@]}"
  fi
  if [ ${#deb822_files[@]} -gt 0 ]; then
    awk -v c="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        deb = 0; enabled = 1; suites = ""; out = ""; key = ""
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/) continue
          if (line ~ /^[ \t]/) { if (key == "Signed-By") out = out line "\n"; continue }
          key = line; sub(/:.*/, "", key)
          if (key == "Types") { if (line ~ /[ \t]deb([ \t]|$)/) deb = 1; continue }
          if (key == "Enabled") { if (line ~ /:[ \t]*no/) enabled = 0; continue }
          if (key == "Suites") {
            n = split(substr(line, 8), s, /[ \t]+/)
            for (j = 1; j <= n; j++) if (s[j] == c || index(s[j], c "-") == 1) suites = suites " " s[j]
            continue
          }
          if (key == "URIs" || key == "Components" || key == "Signed-By") out = out line "\n"
        }
        if (deb && enabled && suites != "") printf "Types: deb-src\nSuites:%s\n%s\n", suites, out
      }' "${deb822_files[@]}"
  fi
}

if ! has_deb_src; then
  entries=$(derive_entries)
  [ -n "$entries" ] || { echo "enable-deb-src: no deb entry for $codename to derive a deb-src entry from" >&2; exit 1; }
  echo "enable-deb-src: writing $derived from the deb entries for $codename"
  printf '# Written by enable-deb-src.sh: the deb entries of this release, as deb-src.\n%s\n' "$entries" |
    run_as_root tee "$derived" >/dev/null
fi

# A new entry, or one whose lists were never fetched: apt-cache knows no source package yet.
known=$(apt-cache showsrc --only-source muparser 2>/dev/null || true)
if ! grep -q '^Package:' <<<"$known"; then
  echo "enable-deb-src: reading the source package lists"
  run_as_root apt-get update -q
fi
