#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
# Reads the built program's headers and bytes: a GUI-subsystem program that
# imports from KERNEL32, USER32, COMDLG32, the C runtime msvcrt.dll and
# ADVAPI32 (which seeds the stack protector's canary) only, carries no
# resources (no icon, version information or manifest), has ASLR with 64-bit
# entropy, DEP and the stack protector, the decoder's and encoder's unit
# included, names 256-bit registers only in the AVX2 kernels and moves them
# to and from memory only unaligned, and holds neither a time stamp nor a
# path of the folders it was built from.
# Usage: app_exe_check.sh OBJDUMP PROGRAM.exe LIBSTB_LIBRARIES.a SOURCE_DIR BUILD_DIR LINK_MAP
set -eu
objdump=$1
exe=$2
library=$3
source_dir=$4
build_dir=$5
map=$6
fail=0

headers=$("$objdump" -p "$exe")
sections=$("$objdump" -h "$exe")

if ! printf '%s\n' "$headers" | grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]+\(Windows GUI\)'; then
    echo "not a Windows GUI program:"; printf '%s\n' "$headers" | grep '^Subsystem' || true
    fail=1
fi

dlls=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
if [ "$dlls" != "advapi32.dll comdlg32.dll kernel32.dll msvcrt.dll user32.dll " ]; then
    echo "imports from: $dlls"
    fail=1
fi

if printf '%s\n' "$sections" | grep -q '\.rsrc'; then
    echo "has a resource section"
    fail=1
fi
# The resource entry of the data directory must be empty as well.
if ! printf '%s\n' "$headers" | grep -Eq '^Entry 2 0+ 0+ Resource Directory'; then
    echo "resource directory not empty:"; printf '%s\n' "$headers" | grep 'Resource Directory' || true
    fail=1
fi

# ASLR needs the flags and relocations to move the image by.
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    if ! printf '%s\n' "$headers" | grep -Eq "^[[:space:]]+$flag\$"; then
        echo "DllCharacteristics lack $flag"
        fail=1
    fi
done
if printf '%s\n' "$headers" | grep -Eq '^Entry 5 0+ 0+ Base Relocation Directory'; then
    echo "no base relocations: the image cannot be moved"
    fail=1
fi

# The protector's failure routine is linked only when some function calls
# it, and its canary is seeded from the system's random numbers at start.
if ! grep -aqF '*** stack smashing detected ***' "$exe"; then
    echo "no stack protector in the program"
    fail=1
fi
if ! printf '%s\n' "$headers" | grep -Eq '[[:space:]]CryptGenRandom$'; then
    echo "the stack protector's canary is not seeded (no CryptGenRandom import)"
    fail=1
fi
# The decoder and encoder, which read the files, must be protected themselves.
if ! "$objdump" -t "$library" | awk '/file format/ {unit = $1} unit ~ /stb_libraries/ && /\(sec  0\).* __stack_chk_fail$/ {found = 1} END {exit !found}'; then
    echo "the decoder's unit in $library is built without the stack protector"
    fail=1
fi

# 256-bit registers only where the processor was asked first: in the code of
# the AVX2 kernels (the *_avx2 objects, whose addresses the link map gives),
# and no 512-bit ones. Those objects may hold no code the linker could keep
# for other callers too (COMDAT sections, .text$...), which would run AVX2
# instructions on any processor.
disassembly=$("$objdump" -d --no-show-raw-insn "$exe")
kernels=$(awk '
    function report() { if (object ~ /_avx2\.cpp\.obj\)?$/) print section, address, size }
    /^ \.text/ { section = $1; if (NF >= 4) { address = $2; size = $3; object = $4; report(); section = "" }; next }
    section != "" && $1 ~ /^0x/ && NF >= 3 { address = $1; size = $2; object = $3; report() }
    { section = "" }' "$map")
if [ -z "$kernels" ]; then
    echo "the link map $map names no AVX2 kernel"
    fail=1
fi
shared=$(printf '%s\n' "$kernels" | awk '$1 !~ /^\.text(\.|$)/ && $3 != "0x0"')
if [ -n "$shared" ]; then
    echo "AVX2 kernels hold code the linker may share with other callers:"; printf '%s\n' "$shared" | head -5
    fail=1
fi
outside=$(printf '%s\n' "$disassembly" | awk -v kernels="$kernels" '
    function hex(text,    i, n, digit) {
        sub(/^0x/, "", text); n = 0
        for (i = 1; i <= length(text); i++) { digit = index("0123456789abcdef", substr(tolower(text), i, 1)) - 1; n = n * 16 + digit }
        return n
    }
    BEGIN { count = split(kernels, rows, "\n"); for (k = 1; k <= count; k++) { split(rows[k], f, " "); low[k] = hex(f[2]); high[k] = low[k] + hex(f[3]) } }
    /%[yz]mm[0-9]/ {
        at = $1; sub(/:$/, "", at); a = hex(at); inside = 0
        for (k = 1; k <= count; k++) if (a >= low[k] && a < high[k]) inside = 1
        if (!inside || /%zmm/) print
    }')
if [ -n "$outside" ]; then
    echo "256- or 512-bit registers outside the AVX2 kernels:"; printf '%s\n' "$outside" | head -5
    fail=1
fi
# Windows aligns the stack to 16 bytes only, and GCC may spill a 256-bit
# register to it with an aligned move (GCC bug 54412): a crash on Windows
# though never under Wine, whose stacks happen to be 32-byte aligned. So no
# aligned or non-temporal move between a 256-bit register and memory at all;
# the kernels' build options assemble every move unaligned.
aligned=$(printf '%s\n' "$disassembly" | grep -E '[[:space:]](vmovap[sd]|vmovdqa(32|64)?|vmovnt[a-z0-9]*)[[:space:]].*\(.*%ymm|[[:space:]](vmovap[sd]|vmovdqa(32|64)?|vmovnt[a-z0-9]*)[[:space:]].*%ymm.*\(' || true)
if [ -n "$aligned" ]; then
    echo "aligned moves of 256-bit registers to or from memory:"; printf '%s\n' "$aligned" | head -5
    fail=1
fi

# Reproducible bytes: the PE header's TimeDateStamp (COFF header, 8 bytes
# after the PE signature, whose offset is at 0x3c) is zero, and no path of
# the sources or the build folder is in the file.
pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
stamp=$(od -An -tu4 -j$((pe + 8)) -N4 "$exe" | tr -d ' ')
if [ "$stamp" != 0 ]; then
    echo "PE time stamp is $stamp, not 0"
    fail=1
fi
for dir in "$source_dir" "$build_dir"; do
    if grep -aqF "$dir" "$exe"; then
        echo "holds the path $dir"
        fail=1
    fi
done

[ $fail -eq 0 ] && echo "$exe: GUI subsystem, imports $dlls no resources, ASLR (high entropy), DEP," \
    "stack protector (decoder included), 256-bit registers only in the AVX2 kernels and never aligned to memory," \
    "no time stamp, no build path"
exit $fail
