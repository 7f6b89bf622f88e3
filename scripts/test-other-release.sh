#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
#
# Runs the test command (bash scripts/test.sh) on the other Debian release the
# project builds on: Debian 13 on a Debian 12 machine, 12 on 13. It makes a
# fresh minimal root of that release with mmdebstrap from this machine's own
# Debian mirror (scripts/debian-mirror.sh), clones the commit checked out here
# into it (uncommitted changes stay out), mounts /proc, /sys, /dev and
# /dev/pts into it and runs the command there through chroot; the command's
# output comes through as it is. Afterwards, whether the command passed,
# failed or was interrupted, the fuzzing findings are copied to
# build/fuzz-findings-RELEASE, every process still running in the root is
# ended, everything mounted in it is unmounted and the root is removed.
# Exits with the command's status. Needs root (runs itself through sudo).
#
# Usage: test-other-release.sh [--release CODENAME] [--keep] [COMMAND [ARGS...]]
#   --release   the release to test on instead of the other one (a codename)
#   --keep      leave the root, unmounted, in build/ to look into
#   COMMAND     run this instead of bash scripts/test.sh, in the clone's top folder
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || exec sudo -- bash "$0" "$@"

usage() { sed -n '/^# Usage:/,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2; }
release="" keep=0
while [ $# -gt 0 ]; do
    case $1 in
        --release) [ $# -ge 2 ] || usage; release=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
command=("$@")
[ ${#command[@]} -gt 0 ] || command=(bash scripts/test.sh)

host=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -z "$release" ]; then
    case $host in
        bookworm) release=trixie ;;
        trixie) release=bookworm ;;
        *) echo "test-other-release: this machine runs '${host:-?}', not Debian 12 or 13; name one with --release" >&2; exit 1 ;;
    esac
fi
# The machine's own entry for its release: the same archive serves the other.
mirror=$(bash scripts/debian-mirror.sh) || exit 1
read -r uri keyring <<<"$mirror"

if ! command -v mmdebstrap >/dev/null; then
    echo "test-other-release: installing mmdebstrap"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

mkdir -p build
root=$(realpath build)/root-$release
case $root in *[[:space:]]*) echo "test-other-release: the build folder's path has a blank: $root" >&2; exit 1 ;; esac

# The processes whose root folder is the root or a folder in it, and the mount
# points in it, deepest first.
inside() {
    local p r
    for p in /proc/[0-9]*; do
        r=$(readlink "$p/root" 2>/dev/null) || continue
        case $r/ in "$root"/*) echo "${p#/proc/}" ;; esac
    done
    return 0
}
mounts() { findmnt -rn -o TARGET | awk -v r="$root" '$0 == r || index($0, r "/") == 1' | sort -r; }
# Ends what runs in the root (Wine's server outlives the tests that started
# it), unmounts, and removes the root unless it is to be kept. Removal stays on
# the root's own file system, and only starts when nothing is mounted in it.
release_root() {
    local i m pids=()
    for i in 1 2 3 4 5 6 7 8 9 10; do
        mapfile -t pids < <(inside)
        [ ${#pids[@]} -gt 0 ] || break
        [ "$i" -gt 1 ] || echo "test-other-release: ending what still runs in the root:" \
            "$(cd /proc && cat "${pids[@]/%//comm}" 2>/dev/null | paste -sd' ')"
        if [ "$i" -lt 6 ]; then kill -TERM "${pids[@]}" 2>/dev/null || true
        else kill -KILL "${pids[@]}" 2>/dev/null || true; fi
        sleep 1
    done
    mapfile -t pids < <(inside)
    [ ${#pids[@]} -eq 0 ] || echo "test-other-release: still running in the root: ${pids[*]}" >&2
    for m in $(mounts); do
        umount "$m" 2>/dev/null || umount -l "$m" || true
    done
    if [ -n "$(mounts)" ]; then
        echo "test-other-release: still mounted, the root is left as it is:" >&2
        mounts >&2
        return 1
    fi
    if [ "$keep" = 1 ] && [ "${1:-}" = end ]; then
        echo "test-other-release: the root is kept in $root (nothing mounted in it)"
    else
        echo "test-other-release: removing the root"
        rm -rf --one-file-system "$root"
    fi
}

# The fuzzing runs' findings outlive the root: copied to the build folder here.
save_findings() {
    local from=$root/work/pixelzaun/build/fuzz-findings to=build/fuzz-findings-$release
    [ -n "$(ls -A "$from" 2>/dev/null)" ] || return 0
    rm -rf "$to" && cp -R "$from" "$to"
    echo "test-other-release: the fuzzing findings made on $release are in $to"
}

finish() {
    local rc=$?
    trap - EXIT INT TERM HUP
    set +e
    save_findings
    release_root end || [ "$rc" -ne 0 ] || rc=1
    exit "$rc"
}

# A root left by a run that could not clean up (killed outright).
[ ! -e "$root" ] || release_root
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

commit=$(git rev-parse HEAD)
echo "test-other-release: Debian $release root in $root for $(git log -1 --format='%h %s' "$commit")"
start=$SECONDS
mmdebstrap --quiet --variant=minbase --include=git,ca-certificates "$release" "$root" \
    "deb [signed-by=$keyring] $uri $release main"
# apt in the root checks the index against the same keyring file; Debian's own
# comes with apt, any other keyring is copied in.
[ -e "$root$keyring" ] || install -D -m 644 "$keyring" "$root$keyring"
name=$(. "$root/etc/os-release" && echo "$PRETTY_NAME")
echo "test-other-release: $name root made in $((SECONDS - start)) s"

# The commit being tested, and nothing else from this work tree.
git -c safe.directory="$PWD" -c advice.defaultBranchName=false clone -q --no-hardlinks --no-checkout "$PWD" "$root/work/pixelzaun"
git -C "$root/work/pixelzaun" checkout -q --detach "$commit"

for m in proc sys dev dev/pts; do
    mount --bind "/$m" "$root/$m"
    mount --make-private "$root/$m"
done
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"

echo "test-other-release: running '${command[*]}' on $name"
# In the background, so that an interruption reaches the trap at once, and in
# a process group of its own (set -m), so that it does not start with SIGINT
# ignored as a background command would.
set -m
env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI="$CI"} \
    chroot "$root" /bin/sh -c 'cd /work/pixelzaun && exec "$@"' sh "${command[@]}" </dev/null &
set +m
rc=0
wait $! || rc=$?
if [ "$rc" -eq 0 ]; then
    echo "test-other-release: '${command[*]}' passed on $name ($((SECONDS - start)) s in all)"
else
    echo "test-other-release: '${command[*]}' FAILED on $name (exit $rc, $((SECONDS - start)) s in all)"
fi
exit "$rc"
