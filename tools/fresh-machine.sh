#!/usr/bin/env bash
# Runs a command on a fresh machine: a new minimal Debian 12 (bookworm) chroot made with debootstrap
# (variant minbase) plus ca-certificates, git, g++, cmake, make, python3 and sudo, as a newcomer's
# machine would be. The chroot holds a clone of this repository's committed HEAD (not the work
# tree) and a copy of ../shared beside it when that exists; the command runs in the clone, as root.
# Packages come from the mirror that this machine's own apt sources name, read at run time.
#   tools/fresh-machine.sh command [args...]
# Every run makes a new chroot in ${TMPDIR:-/var/tmp} and removes it afterwards; with
# FRESH_MACHINE_KEEP=1 it is kept (its mounts are undone all the same) for a look inside.
# Prints how long each step took; exits with the command's status. Needs root.
# shellcheck disable=SC2317  # the functions that only the traps call
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: tools/fresh-machine.sh command [args...]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine: needs root (debootstrap, mount, chroot)" >&2; exit 2; }

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
suite=bookworm
# Where the clone lives inside the chroot; ../shared goes beside it.
clone_dir=/src/mydll

# Messages go to the standard error that the script was started with, also from a trap that runs
# while a step's output goes to its log.
exec 3>&2
say() { echo "fresh-machine: $*" >&3; }

step_start=0
step() {
  step_start=$(date +%s)
  say "$1 ..."
}
step_done() { say "$1 took $(($(date +%s) - step_start)) s"; }

# Prints "URI SUITE" for every enabled deb entry of the apt sources, deb822 and one-line alike.
host_apt_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no")
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print uris[i], suites[j]
        types = ""; enabled = ""; nu = 0; ns = 0
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        key = tolower($1); sub(/:$/, "", key)
        if (key == "types") { $1 = ""; types = $0 " " }
        else if (key == "enabled") enabled = tolower($2)
        else if (key == "uris") for (i = 2; i <= NF; i++) uris[++nu] = $i
        else if (key == "suites") for (i = 2; i <= NF; i++) suites[++ns] = $i
      }
      END { flush() }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    # deb [options] URI SUITE COMPONENTS...
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && NF >= 3 { print $2, $3 }'
  done
}

entries=$(host_apt_entries)
mirror=$(awk -v s="$suite" '$2 == s { print $1; exit }' <<<"$entries")
# A machine of another release still names a Debian mirror: its first entry that is no security one.
[ -n "$mirror" ] || mirror=$(awk '$2 !~ /-security$/ { print $1; exit }' <<<"$entries")
[ -n "$mirror" ] || { say "no Debian mirror in this machine's apt sources"; exit 1; }
updates=$(awk -v s="$suite-updates" '$2 == s { print $1; exit }' <<<"$entries")
security=$(awk -v s="$suite-security" '$2 == s { print $1; exit }' <<<"$entries")

if ! command -v debootstrap >/dev/null; then
  step "installing debootstrap on this machine"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap ||
    { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap; }
  step_done "installing debootstrap"
fi

# The run's folder: the chroot in root/, and the logs of the set-up steps beside it.
work=$(realpath "$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-machine.XXXXXX")")
root=$work/root
case "$work/" in
  "$repo"/*) say "$work is inside the clone; set TMPDIR to a folder outside it"; rmdir "$work"; exit 2 ;;
esac
case "$work" in
  *[[:space:]]*) say "$work has a space in it; set TMPDIR to a folder without"; rmdir "$work"; exit 2 ;;
esac
mkdir "$root"
started=$(date +%s)

# Runs a step in the background and waits for it, so that a signal reaches the traps at once and
# not only when the step ends.
step_pid=
run_step() {
  "$@" &
  step_pid=$!
  wait "$step_pid"
}

# Mount points below the chroot, the deepest first.
mounts_below() { findmnt -rn -o TARGET | awk -v r="$root/" 'index($0, r) == 1' | sort -r; }

# Processes whose root is the chroot: what the command started and left running.
chroot_pids() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}

stop_chroot_processes() {
  local pids
  mapfile -t pids < <(chroot_pids)
  [ ${#pids[@]} -gt 0 ] || return 0
  say "stopping what is still running in the chroot: ${pids[*]}"
  kill -TERM "${pids[@]}" 2>/dev/null || true
  for _ in $(seq 50); do
    [ -n "$(chroot_pids)" ] || return 0
    sleep 0.1
  done
  mapfile -t pids < <(chroot_pids)
  [ ${#pids[@]} -eq 0 ] || kill -KILL "${pids[@]}" 2>/dev/null || true
  sleep 0.5
}

undo_mounts() {
  local point attempt
  for attempt in 1 2 3; do
    [ -n "$(mounts_below)" ] || return 0
    while read -r point; do
      if [ "$attempt" -lt 3 ]; then
        umount "$point" 2>/dev/null || true
      else
        umount -R "$point" 2>/dev/null || umount -l "$point" || true
      fi
    done < <(mounts_below)
  done
  [ -z "$(mounts_below)" ]
}

# Runs on every exit: the command's end, a failed step, Ctrl-C or SIGTERM.
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  if [ -n "$step_pid" ] && kill -0 "$step_pid" 2>/dev/null; then
    kill -TERM "$step_pid" 2>/dev/null || true
    wait "$step_pid" 2>/dev/null || true
  fi
  stop_chroot_processes
  if ! undo_mounts || mountpoint -q "$root/dev" || mountpoint -q "$root/proc" ||
    mountpoint -q "$root/sys"; then
    say "could not undo every mount below $root; $work is left in place, not removed:"
    mounts_below >&3
    exit 1
  fi
  if [ "${FRESH_MACHINE_KEEP:-0}" = 1 ]; then
    say "kept the chroot in $root (nothing is mounted in it)"
  else
    rm -rf --one-file-system "$work"
  fi
  say "$(($(date +%s) - started)) s in all, exit $status"
  exit "$status"
}
trap cleanup EXIT
trap 'say "interrupted"; exit 130' INT
trap 'say "terminated"; exit 143' TERM

say "chroot $root, mirror $mirror${security:+, security $security}, commit $commit"

step "debootstrap --variant=minbase $suite"
run_step debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -n 30 "$work/debootstrap.log" >&2
  say "debootstrap failed"
  exit 1
}
step_done "debootstrap"

# The chroot's apt sources: the same mirrors as this machine's, for Debian 12.
rm -f "$root/etc/apt/sources.list"
{
  printf 'Types: deb\nURIs: %s\nSuites: %s%s\nComponents: main\n' \
    "$mirror" "$suite" "${updates:+ $suite-updates}"
  printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
  if [ -n "$security" ]; then
    printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\n' "$security" "$suite"
    printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
  fi
} >"$root/etc/apt/sources.list.d/debian.sources"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cp -L /etc/hosts "$root/etc/hosts" 2>/dev/null || true

# /proc and /sys as binds of this machine's; /dev with everything below it (/dev/pts, /dev/shm),
# as a slave so that undoing the chroot's mounts never reaches this machine's.
mount --bind /proc "$root/proc"
mount --make-rslave "$root/proc"
mount --bind /sys "$root/sys"
mount --make-rslave "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mountpoint -q "$root/dev/pts" || mount --bind /dev/pts "$root/dev/pts"

in_chroot() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${CI:+CI="$CI"} ${http_proxy:+http_proxy="$http_proxy"} ${https_proxy:+https_proxy="$https_proxy"} \
    "$@"
}

step "the base set"
run_step in_chroot sh -c 'export DEBIAN_FRONTEND=noninteractive
  apt-get update -q && apt-get install -y -q ca-certificates git g++ cmake make python3 sudo' \
  >"$work/base-set.log" 2>&1 </dev/null || {
  tail -n 30 "$work/base-set.log" >&2
  say "installing the base set failed"
  exit 1
}
step_done "the base set"

step "cloning $commit"
mkdir -p "$root$(dirname "$clone_dir")"
git clone -q --no-hardlinks --no-checkout "$repo" "$root$clone_dir"
# On the branch that this clone is on, as a newcomer's clone would be; detached when it is on none.
branch=$(git -C "$repo" branch --show-current)
if [ -n "$branch" ]; then
  git -C "$root$clone_dir" checkout -q -B "$branch" "$commit"
else
  git -C "$root$clone_dir" checkout -q --detach "$commit"
fi
if [ -d "$repo/../shared" ]; then
  cp -a "$repo/../shared" "$root$(dirname "$clone_dir")/shared"
fi
step_done "cloning"

step "running $* in the fresh clone"
status=0
# shellcheck disable=SC2016  # expanded by the chroot's shell
run_step in_chroot sh -c 'cd "$1" && shift && exec "$@"' sh "$clone_dir" "$@" </dev/null || status=$?
step_done "the command (exit $status)"
exit "$status"
