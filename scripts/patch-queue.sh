#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
#
# The patch series of a library as a git repository, one commit a patch, and
# back: the way to move the series to a new upstream version.
#
#   bash scripts/patch-queue.sh [OPTIONS] import stb|libdeflate [--continue]
#   bash scripts/patch-queue.sh [OPTIONS] export stb|libdeflate
#
# import makes build/patch-queue/LIB/, a git repository whose first commit,
# tagged upstream, holds the library as scripts/fetch-sources.sh fetched it
# (for stb the two headers, for libdeflate its source tree), and then one
# commit per patch of imaging/LIB/patches/series, in order, applied as the
# build applies it (patch -p1 --fuzz=0). A commit's subject is the patch's
# Description line, its body the patch's header, every line of it, and its
# last line names the patch file: "Gbp-Pq: Name NAME.patch".
# export writes the commits since upstream back to imaging/LIB/patches/: each
# to the file its Gbp-Pq line names, the message's body as the header and the
# commit's diff as plain "diff -u" (the order of the files in a patch is kept),
# and series in commit order under its leading comment lines. A patch no
# commit names any more is deleted. Import and export with nothing changed
# give the series back byte for byte (the test patch_queue_round_trip), but
# for a patch that applies at other lines than it names: export gives it the
# lines it applies at.
#
# Options, for a copy of the series or another source (defaults in brackets):
#   --source=DIR   the upstream files        [build/debian-sources/libstb or libdeflate]
#   --patches=DIR  the patches and series    [imaging/LIB/patches]
#   --queue=DIR    the git repository        [build/patch-queue/LIB]
#
# Moving to a new stb (libdeflate alike):
#  1. Raise the libstb pin (version, release) in scripts/debian-sources.txt.
#  2. bash scripts/fetch-sources.sh
#  3. bash scripts/patch-queue.sh import stb
#     When a patch does not apply, the import stops there and prints patch's
#     output: the queue is at the last patch that applied, the hunks of the
#     failing one that did apply are in the working tree, the others in .rej
#     files beside their file (git -C build/patch-queue/stb status).
#  4. Make the change by hand in build/patch-queue/stb, delete the .rej files
#     and run  bash scripts/patch-queue.sh import stb --continue  : it commits
#     the working tree as that patch, with its header, and goes on with the
#     next. If upstream now does what the patch did, discard it instead
#     (git reset --hard && git clean -fd in the queue) and continue: with
#     nothing to commit, the patch leaves the series.
#     Repeat until the import ends.
#  5. Where a patch had to change, say so in its header: in the queue,
#     git rebase -i upstream and "reword" it (the message's body is the
#     header; its subject line is only for git log). A new patch is a new
#     commit (on top, or moved to its place by a rebase) whose body is a
#     header of the same fields, named by
#     git commit --trailer 'Gbp-Pq: Name NAME.patch'.
#  6. bash scripts/patch-queue.sh export stb
#     and read git diff imaging/stb/patches: the patches now carry the new
#     version's line numbers.
#  7. Rebuild and run every test: bash scripts/test.sh
#     Commit the pin and the series together; rm -rf build/patch-queue/stb
#     (import does not overwrite a queue).
set -euo pipefail
export LC_ALL=C # patch's and diff's words and order the same for everyone

die() { echo "patch-queue: $*" >&2; exit 1; }
usage() { die "usage: patch-queue.sh [--source=DIR] [--patches=DIR] [--queue=DIR] import|export stb|libdeflate [--continue]"; }

root=$(cd "$(dirname "$0")/.." && pwd)
source_dir='' patches='' queue='' continue=no args=()
for arg; do
    case $arg in
        --source=?*) source_dir=$(realpath -m -- "${arg#*=}") ;;
        --patches=?*) patches=$(realpath -m -- "${arg#*=}") ;;
        --queue=?*) queue=$(realpath -m -- "${arg#*=}") ;;
        --continue) continue=yes ;;
        -*) usage ;;
        *) args+=("$arg") ;;
    esac
done
[ ${#args[@]} = 2 ] || usage
action=${args[0]} lib=${args[1]}
case $lib in
    stb) package=libstb upstream_files=(stb_image.h stb_image_write.h) ;;
    libdeflate) package=libdeflate upstream_files=(.) ;;
    *) usage ;;
esac
source_dir=${source_dir:-$root/build/debian-sources/$package}
patches=${patches:-$root/imaging/$lib/patches}
queue=${queue:-$root/build/patch-queue/$lib}
rest=$queue/.git/patch-queue-rest # the patches an import has still to apply

q() { git -C "$queue" -c commit.gpgsign=false "$@"; }
# The names in a series, as imaging/stb/apply_patches.cmake reads them.
series_names() { awk '/^[^#]/' "$1"; }
# A patch file's header: the lines before its diff.
patch_header() { awk '/^--- / { exit } { print }' "$1"; }

# Commits the working tree as patch NAME.
commit_patch() {
    local name=$1 subject
    subject=$(sed -n '/^Description: */{s///p;q}' "$patches/$name")
    q add -A
    { printf '%s\n\n' "${subject:-$name}"; patch_header "$patches/$name"; printf '\nGbp-Pq: Name %s\n' "$name"; } |
        q commit -q --no-verify --cleanup=verbatim -F -
}

# Applies the patches named in $rest in order, a commit each; stops at the
# first that does not apply.
apply_rest() {
    local name output
    while name=$(sed -n 1p "$rest") && [ -n "$name" ]; do
        if ! output=$(cd "$queue" && patch -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -i "$patches/$name" 2>&1); then
            echo "$output" >&2
            die "$name does not apply (patch's output above). $queue is at the last patch that applied;
  the hunks of $name that applied are in its working tree, the others in .rej files beside their file.
  Make the change by hand, delete the .rej files and run the same command with --continue;
  or, to leave $name out of the series, run git reset --hard && git clean -fd there first."
        fi
        case $output in *offset*) echo "patch-queue: $name applies at other lines; export gives it the new ones" ;; esac
        commit_patch "$name"
        sed -i 1d "$rest"
    done
    rm "$rest"
    echo "patch-queue: $queue holds $package and the series' $(q rev-list --count upstream..HEAD) commits; export them when done"
}

import_queue() {
    local name version
    [ ! -e "$queue" ] || die "$queue exists: export what it holds first, then remove it (rm -rf $queue)"
    [ -f "$patches/series" ] || die "no series in $patches"
    for name in $(series_names "$patches/series"); do
        [ -f "$patches/$name" ] || die "series names $name, but there is no $patches/$name"
    done
    for name in "${upstream_files[@]}"; do
        [ -e "$source_dir/$name" ] || die "no $name in $source_dir: run scripts/fetch-sources.sh, or name the folder with --source=DIR"
    done
    git init -q -b queue "$queue"
    q config user.name 'patch queue' && q config user.email ''
    (cd "$source_dir" && cp -a -- "${upstream_files[@]}" "$queue/")
    q add -A -f # even what the library's own .gitignore names
    version=$(cat "$source_dir/debian-version" 2>/dev/null || echo '(no debian-version)')
    q commit -q --no-verify -m "$package $version as fetched, from $source_dir"
    q tag upstream
    series_names "$patches/series" >"$rest"
    apply_rest
}

continue_import() {
    local name
    [ -f "$rest" ] || die "no import of $lib stopped in $queue"
    name=$(sed -n 1p "$rest")
    [ -z "$(find "$queue" -path "$queue/.git" -prune -o -name '*.rej' -print)" ] ||
        die "delete the .rej files in $queue once their hunks are in, then continue"
    if [ -n "$(q status --porcelain)" ]; then
        commit_patch "$name"
        echo "patch-queue: committed the working tree as $name"
    else
        echo "patch-queue: nothing to commit for $name: it leaves the series"
    fi
    sed -i 1d "$rest"
    apply_rest
}

# Commit C's diff as "diff -u" makes it: no timestamps, no function names.
# Its files come in the order of OLD, the patch as it was, new ones after.
commit_diff() {
    local c=$1 old=$2 f
    q diff-tree --no-commit-id --no-renames -r --name-only "$c" >"$tmp/files"
    [ -s "$tmp/files" ] || die "$what changes no file"
    { [ ! -f "$old" ] || sed -n 's|^+++ b/||p' "$old"; cat "$tmp/files"; } |
        awk -v files="$tmp/files" 'BEGIN { while ((getline f < files) > 0) changed[f] = 1 }
            ($0 in changed) && !seen[$0]++' |
        while IFS= read -r f; do
            q cat-file blob "$c^:$f" >"$tmp/a" 2>/dev/null || : >"$tmp/a" # a file added or deleted
            q cat-file blob "$c:$f" >"$tmp/b" 2>/dev/null || : >"$tmp/b"
            diff -u --label "a/$f" --label "b/$f" "$tmp/a" "$tmp/b" || [ $? = 1 ]
        done
}

export_queue() {
    local c name names=() old
    [ -d "$queue/.git" ] || die "no queue in $queue: import it first"
    [ ! -f "$rest" ] || die "the import stopped at $(sed -n 1p "$rest"): finish it first (import $lib --continue)"
    if [ -d "$queue/.git/rebase-merge" ] || [ -d "$queue/.git/rebase-apply" ]; then die "finish the rebase in $queue first"; fi
    [ -z "$(q status --porcelain)" ] ||
        die "$queue has changes not committed: commit them to their patch (git commit --amend, or --fixup and a rebase) or discard them"
    q merge-base --is-ancestor upstream HEAD || die "the queue's HEAD does not descend from its tag upstream"
    [ -z "$(q rev-list --merges upstream..HEAD)" ] || die "the queue has merge commits: it must be a straight line of patches"
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    mkdir "$tmp/out"
    for c in $(q rev-list --reverse upstream..HEAD); do
        what="commit $(q log -1 --format='%h "%s"' "$c")"
        q cat-file commit "$c" | sed '1,/^$/d' >"$tmp/message"
        name=$(sed -n 's/^Gbp-Pq: Name //p' "$tmp/message")
        [ -n "$name" ] || die "$what names no patch file. Give it the last line 'Gbp-Pq: Name NAME.patch'
  (git -C $queue rebase -i upstream, 'reword' it; or git commit --amend --no-edit --trailer 'Gbp-Pq: Name NAME.patch' for the last one)"
        [[ $name =~ ^[A-Za-z0-9][A-Za-z0-9._+-]*\.patch$ ]] ||
            die "$what: not one patch file name (letters, digits, . _ + -, ending .patch) in its Gbp-Pq line(s): $name"
        [ ! -e "$tmp/out/$name" ] || die "$what names $name, as an earlier commit does"
        # The header: the message after its subject, without the Gbp-Pq line
        # and the blank lines at the end.
        awk 'body && !/^Gbp-Pq: Name / { line[++n] = $0 } /^$/ { body = 1 }
            END { while (n && line[n] == "") n--; for (i = 1; i <= n; i++) print line[i] }' \
            "$tmp/message" >"$tmp/out/$name"
        grep -q '^Description: ' "$tmp/out/$name" || die "$what has no patch header in its message: after the subject
  and a blank line, the lines a patch here starts with (SPDX-FileCopyrightText, SPDX-License-Identifier,
  Description, Origin, Forwarded; look at any patch in $patches)"
        commit_diff "$c" "$patches/$name" >>"$tmp/out/$name"
        names+=("$name")
    done
    { awk '!/^#/ { exit } { print }' "$patches/series"; [ ${#names[@]} = 0 ] || printf '%s\n' "${names[@]}"; } >"$tmp/series"
    for old in $(series_names "$patches/series"); do
        [ -e "$tmp/out/$old" ] || { rm -f "$patches/$old"; echo "patch-queue: removed $old"; }
    done
    for name in "${names[@]}"; do
        [ -f "$patches/$name" ] || echo "patch-queue: new $name"
        cp "$tmp/out/$name" "$patches/$name"
    done
    cp "$tmp/series" "$patches/series"
    echo "patch-queue: wrote ${#names[@]} patches and the series to $patches"
}

case $action/$continue in
    import/no) import_queue ;;
    import/yes) continue_import ;;
    export/no) export_queue ;;
    *) usage ;;
esac
