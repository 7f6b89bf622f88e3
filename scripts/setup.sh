#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
#
# Installs what building and testing Pixelzaun needs on Debian 12 or 13, and
# the German locale the Wine prefixes run under, then fetches the pinned
# libraries (scripts/fetch-sources.sh). Idempotent: when everything is there
# already it only checks and returns.
set -euo pipefail

PACKAGES=(
    cmake make patch git g++ clang libclang-rt-dev valgrind
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 fonts-wine xvfb x11-apps imagemagick
    googletest locales time dpkg-dev python3 reuse
    qemu-user  # the native tests again on an emulated CPU without AVX2
    libjpeg62-turbo-dev  # only bench/writer_vs_turbo links it
)
# Wine takes its dialogs' language from the Unix locale, which must exist on the machine.
LOCALE=de_DE.UTF-8

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
has_locale() { locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; }

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if ! has_locale; then
    echo "setup: generating the locale $LOCALE"
    # Listed in /etc/locale.gen, so that a later locale-gen keeps it.
    grep -qx "$LOCALE UTF-8" /etc/locale.gen 2>/dev/null || echo "$LOCALE UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
fi
# The libraries are the pinned ones on every machine, never the machine's own.
bash "$(dirname "$0")/fetch-sources.sh"
