#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
# A run of the program's core (bench_core: load_source and fit_jpeg) against
# the least work any program must do for the same copy: libjpeg-turbo's
# decode of the photo into fresh memory plus its one encode of the accepted
# copy's size and quality. Both paths, a table row each a photo: the default
# build (the AVX2 kernels where the processor has them) against libjpeg-turbo
# at its default (it takes AVX2 likewise), and a build held to the SSE2
# kernels (PIXELZAUN_KERNELS=sse2) against libjpeg-turbo held to SSE2
# (JSIMD_FORCESSE2=1). Best of ROUNDS (default 5) for each figure; each row
# also gives the program's load against the decode and its one encode (the
# accepted one) against libjpeg-turbo's (decoder_vs_turbo, writer_vs_turbo).
# The two builds must fit the same bytes, or it stops.
#
#   bench/least_work.sh BUILD_DIR SSE2_BUILD_DIR PHOTO.jpg...   (ROUNDS=N to change)
#
# Both are native builds with the benchmarks built, SSE2_BUILD_DIR configured
# with -DPIXELZAUN_KERNELS=sse2, e.g.
#   cmake --preset linux -B build/linux-sse2 -DPIXELZAUN_KERNELS=sse2
#   cmake --build --preset linux --target bench_core decoder_vs_turbo writer_vs_turbo
#   cmake --build build/linux-sse2 --target bench_core decoder_vs_turbo writer_vs_turbo
#   bench/least_work.sh build/linux build/linux-sse2 PHOTO.jpg
set -euo pipefail
paths=(default sse2)
declare -A build=([default]=$1 [sse2]=$2)
declare -A kernels=([default]=auto [sse2]=sse2)
declare -A label=([default]="default build, libjpeg-turbo at its default"
                  [sse2]="SSE2 build, libjpeg-turbo held to SSE2")
shift 2
rounds=${ROUNDS:-5}
work=$(mktemp -d /tmp/pixelzaun-least-work.XXXXXX)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
. "$(dirname "$0")/measure.sh" # ratio

# The kernels each build may choose, from its cache: builds given in the
# wrong order would print one path's figures under the other's name.
for path in "${paths[@]}"; do
    [ "$(sed -n 's/^PIXELZAUN_KERNELS:STRING=//p' "${build[$path]}/CMakeCache.txt")" = "${kernels[$path]}" ] || {
        echo "least_work: ${build[$path]} is not configured with PIXELZAUN_KERNELS=${kernels[$path]}" >&2
        exit 1
    }
done

field() { sed -n "s/.*[ ]$1=\([^ ]*\).*/\1/p;s/^$1=\([^ ]*\).*/\1/p"; }
# Runs a benchmark program of path $1, named $2, with the rest as its
# arguments; on the SSE2 path libjpeg-turbo is held to SSE2.
on() {
    local path=$1 program=$2
    shift 2
    if [ "$path" = sse2 ]; then JSIMD_FORCESSE2=1 "${build[$path]}/bench/$program" "$@"
    else "${build[$path]}/bench/$program" "$@"; fi
}
# The smallest of the numbers in a file, one a line.
least() { sort -g "$1" | head -1; }

echo "| photo | copy | run ms | turbo decode + encode ms | run / least | load / decode | one encode / turbo's |"
echo "| --- | --- | ---: | ---: | ---: | ---: | ---: |"
for photo in "$@"; do
    for path in "${paths[@]}"; do on "$path" bench_core "$photo" "$work/copy-$path.jpg" >"$work/run.txt"; done
    cmp -s "$work/copy-default.jpg" "$work/copy-sse2.jpg" ||
        { echo "least_work: the two builds fit different bytes for $photo" >&2; exit 1; }
    source=$(field source <"$work/run.txt")
    out=$(field out <"$work/run.txt")
    bytes=$(field bytes <"$work/run.txt")
    # Halvings from the sizes; the quality is the rung whose encode of the
    # same pixels gives the accepted copy's length.
    halvings=0
    width=${source%x*}
    while [ "$width" -gt "${out%x*}" ]; do width=$(((width + 1) / 2)); halvings=$((halvings + 1)); done
    quality=""
    for q in 90 78 66 54; do
        if [ "$(on default writer_vs_turbo "$photo" "$q" "$halvings" 1 | field writer_bytes)" = "$bytes" ]; then
            quality=$q
            break
        fi
    done
    [ -n "$quality" ] || { echo "least_work: no rung of the ladder gives $bytes bytes for $photo" >&2; exit 1; }
    # Every figure once a round, in turn, each program on both paths one after
    # the other, so that a slow stretch of a shared machine falls on all of
    # them alike. The run is a whole process, as a user's is; the decodes and
    # encodes are each the best of a process's three, the program's load
    # alongside libjpeg-turbo's decode.
    for path in "${paths[@]}"; do
        for figure in run load decode writer encode; do : >"$work/$path.$figure"; done
    done
    for _ in $(seq "$rounds"); do
        for path in "${paths[@]}"; do
            on "$path" bench_core "$photo" | field total_ms >>"$work/$path.run"
        done
        for path in "${paths[@]}"; do
            on "$path" decoder_vs_turbo "$photo" 3 >"$work/dec.txt"
            field program_ms <"$work/dec.txt" >>"$work/$path.load"
            field turbo_ms <"$work/dec.txt" >>"$work/$path.decode"
        done
        for path in "${paths[@]}"; do
            on "$path" writer_vs_turbo "$photo" "$quality" "$halvings" 3 >"$work/enc.txt"
            field writer_ms <"$work/enc.txt" >>"$work/$path.writer"
            field turbo_ms <"$work/enc.txt" >>"$work/$path.encode"
        done
    done
    for path in "${paths[@]}"; do
        run=$(least "$work/$path.run")
        load=$(least "$work/$path.load")
        decode=$(least "$work/$path.decode")
        writer=$(least "$work/$path.writer")
        encode=$(least "$work/$path.encode")
        sum=$(awk -v a="$decode" -v b="$encode" 'BEGIN {printf "%.1f", a + b}')
        echo "| $(basename "$photo") (${label[$path]}) | $out q$quality | $run | $decode + $encode |" \
            "$(ratio "$run" "$sum") | $(ratio "$load" "$decode") | $(ratio "$writer" "$encode") |"
    done
done
