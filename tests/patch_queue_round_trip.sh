#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
#
# Imports each library's series into a patch queue (scripts/patch-queue.sh)
# and exports it again into a copy of the series, which must then be the
# tracked series byte for byte. Before the export every patch of the copy gets
# a line more and series loses its names, so that an export that leaves a
# file alone fails too.
#   patch_queue_round_trip.sh SCRIPT WORK LIB SOURCE PATCHES [LIB SOURCE PATCHES]...
set -euo pipefail
if [ $# -lt 5 ] || [ $((($# - 2) % 3)) != 0 ]; then
    echo "usage: $0 SCRIPT WORK LIB SOURCE PATCHES [LIB SOURCE PATCHES]..." >&2
    exit 2
fi
script=$1 work=$2
shift 2
while [ $# -gt 0 ]; do
    lib=$1 source=$2 patches=$3
    shift 3
    copy=$work/$lib
    rm -rf "$copy" && mkdir -p "$copy" && cp -R "$patches" "$copy/patches"
    queue=(bash "$script" --source="$source" --patches="$copy/patches" --queue="$copy/queue")
    "${queue[@]}" import "$lib"
    for patch in "$copy"/patches/*.patch; do echo 'left by the test' >>"$patch"; done
    sed -i '/^#/!d' "$copy/patches/series"
    "${queue[@]}" export "$lib"
    diff -r "$patches" "$copy/patches"
    echo "$lib: the series came back byte for byte"
done
