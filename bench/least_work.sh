#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
# A run of the program's core (bench_core: load_source and fit_jpeg) against
# the least work any program must do for the same copy: libjpeg-turbo's
# decode of the photo into fresh memory plus its one encode of the accepted
# copy's size and quality. libjpeg-turbo once at its default (it takes AVX2
# where the processor has it) and once held to SSE2 (JSIMD_FORCESSE2=1).
# Best of ROUNDS (default 5) for each figure; prints two table rows a photo,
# with the program's load against the decode and its one encode (the
# accepted one) against libjpeg-turbo's (decoder_vs_turbo, writer_vs_turbo).
#
#   bench/least_work.sh BUILD_DIR PHOTO.jpg...   (ROUNDS=N to change)
#
# BUILD_DIR is a native build with the benchmarks built, e.g.
#   cmake --build --preset linux --target bench_core decoder_vs_turbo writer_vs_turbo
#   bench/least_work.sh build/linux PHOTO.jpg
set -euo pipefail
bench=$1/bench
shift
rounds=${ROUNDS:-5}
work=$(mktemp -d /tmp/pixelzaun-least-work.XXXXXX)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
. "$(dirname "$0")/measure.sh" # ratio

field() { sed -n "s/.*[ ]$1=\([^ ]*\).*/\1/p;s/^$1=\([^ ]*\).*/\1/p"; }

echo "| photo | copy | run ms | turbo decode + encode ms | run / least | load / decode | one encode / turbo's |"
echo "| --- | --- | ---: | ---: | ---: | ---: | ---: |"
# The smallest of a list of numbers.
least() { printf '%s\n' "$@" | sort -g | head -1; }
for photo in "$@"; do
    "$bench/bench_core" "$photo" "$work/copy.jpg" >"$work/run.txt"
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
        if [ "$("$bench/writer_vs_turbo" "$photo" "$q" "$halvings" 1 | field writer_bytes)" = "$bytes" ]; then
            quality=$q
            break
        fi
    done
    [ -n "$quality" ] || { echo "least_work: no rung of the ladder gives $bytes bytes for $photo" >&2; exit 1; }
    # Every figure once a round, in turn, so that a slow stretch of a shared
    # machine falls on all of them alike. The run is a whole process, as a
    # user's is; the decodes and encodes are each the best of a process's
    # three, the program's load alongside libjpeg-turbo's decode.
    runs=() loads=() writers=() decodes_default=() decodes_sse2=() encodes_default=() encodes_sse2=()
    for _ in $(seq "$rounds"); do
        "$bench/bench_core" "$photo" >"$work/run.txt"
        runs+=("$(field total_ms <"$work/run.txt")")
        "$bench/decoder_vs_turbo" "$photo" 3 >"$work/dec.txt"
        loads+=("$(field program_ms <"$work/dec.txt")")
        decodes_default+=("$(field turbo_ms <"$work/dec.txt")")
        decodes_sse2+=("$(JSIMD_FORCESSE2=1 "$bench/decoder_vs_turbo" "$photo" 3 | field turbo_ms)")
        "$bench/writer_vs_turbo" "$photo" "$quality" "$halvings" 3 >"$work/enc.txt"
        writers+=("$(field writer_ms <"$work/enc.txt")")
        encodes_default+=("$(field turbo_ms <"$work/enc.txt")")
        encodes_sse2+=("$(JSIMD_FORCESSE2=1 "$bench/writer_vs_turbo" "$photo" "$quality" "$halvings" 3 | field turbo_ms)")
    done
    run=$(least "${runs[@]}")
    load=$(least "${loads[@]}")
    writer=$(least "${writers[@]}")
    for mode in default sse2; do
        if [ $mode = default ]; then
            decode=$(least "${decodes_default[@]}") encode=$(least "${encodes_default[@]}")
            label="libjpeg-turbo at its default"
        else
            decode=$(least "${decodes_sse2[@]}") encode=$(least "${encodes_sse2[@]}")
            label="libjpeg-turbo held to SSE2"
        fi
        sum=$(awk -v a="$decode" -v b="$encode" 'BEGIN {printf "%.1f", a + b}')
        echo "| $(basename "$photo") ($label) | $out q$quality | $run | $decode + $encode |" \
            "$(ratio "$run" "$sum") | $(ratio "$load" "$decode") | $(ratio "$writer" "$encode") |"
    done
done
