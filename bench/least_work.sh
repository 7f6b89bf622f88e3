#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
# A run of the program's core (bench_core: load_source and fit_jpeg) against
# the least work any program must do for the same copy: libjpeg-turbo's
# decode of the photo into fresh memory plus its one encode of the accepted
# copy's size and quality. libjpeg-turbo once at its default (it takes AVX2
# where the processor has it) and once held to SSE2 (JSIMD_FORCESSE2=1).
# Best of ROUNDS (default 5) for each figure; prints one table row a photo.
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
for photo in "$@"; do
    best_run=""
    best_load=""
    for _ in $(seq "$rounds"); do
        "$bench/bench_core" "$photo" "$work/copy.jpg" >"$work/run.txt"
        total=$(field total_ms <"$work/run.txt")
        load=$(field load_ms <"$work/run.txt")
        best_run=$(printf '%s\n' $best_run "$total" | sort -g | head -1)
        best_load=$(printf '%s\n' $best_load "$load" | sort -g | head -1)
    done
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
    for mode in default sse2; do
        env=()
        [ $mode = sse2 ] && env=(JSIMD_FORCESSE2=1)
        decode=$(env "${env[@]}" "$bench/decoder_vs_turbo" "$photo" "$rounds" | field turbo_ms)
        encode=$(env "${env[@]}" "$bench/writer_vs_turbo" "$photo" "$quality" "$halvings" "$rounds" >"$work/enc.txt" &&
            field turbo_ms <"$work/enc.txt")
        writer=$(field writer_ms <"$work/enc.txt")
        least=$(awk -v a="$decode" -v b="$encode" 'BEGIN {printf "%.1f", a + b}')
        label="libjpeg-turbo at its default"
        [ $mode = sse2 ] && label="libjpeg-turbo held to SSE2"
        echo "| $(basename "$photo") ($label) | $out q$quality | $best_run | $decode + $encode |" \
            "$(ratio "$best_run" "$least") | $(ratio "$best_load" "$decode") | $(ratio "$writer" "$encode") |"
    done
done
