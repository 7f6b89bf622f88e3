#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
#
# Fetches the libraries pinned in scripts/debian-sources.txt into
# build/debian-sources/, from the Debian mirror this machine already uses,
# through an apt state of its own in that folder: the machine's own apt
# configuration and its installed packages are left as they are, and nothing
# is installed. apt checks every file against the release's signed index.
#   build/debian-sources/libstb/      stb_image.h, stb_image_write.h, copyright
#   build/debian-sources/libdeflate/  the upstream source, debian/copyright
# Each folder holds a file debian-version; a folder whose version is the
# pinned one is kept as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
PINS=scripts/debian-sources.txt
OUT=build/debian-sources
STATE=$OUT/apt

# pin PACKAGE: "VERSION RELEASE" from the pins file.
pin() { awk -v p="$1" '$1 == p { print $2, $3 }' "$PINS"; }
fetched() { [ "$(cat "$OUT/$1/debian-version" 2>/dev/null)" = "$2" ]; }

read -r stb_version release < <(pin libstb)
read -r deflate_version deflate_release < <(pin libdeflate)
[ "$release" = "$deflate_release" ] || { echo "fetch-sources: every pin in $PINS names one release" >&2; exit 1; }
fetched libstb "$stb_version" && fetched libdeflate "$deflate_version" && exit 0

# The mirror and keyring of the machine's own entry for its release's main
# suite, from .sources files (deb822) and one-line sources.list entries: the
# same archive serves every release, so no host is named here.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror_entry() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # Paragraph mode: one stanza a record; a line starting with blank
        # continues the field before it.
        awk -v want="$codename" 'BEGIN { RS = ""; FS = "\n" }
        {
            delete v; key = ""
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^#/) continue
                if ($i ~ /^[ \t]/ && key != "") { v[key] = v[key] "\n" $i; continue }
                key = tolower(substr($i, 1, index($i, ":") - 1))
                v[key] = substr($i, index($i, ":") + 1); sub(/^[ \t]+/, "", v[key])
            }
            if (tolower(v["enabled"]) == "no" || (" " v["types"] " ") !~ / deb /) next
            if ((" " v["suites"] " ") !~ (" " want " ") || v["signed-by"] ~ /\n/) next
            split(v["uris"], u, /[ \t]+/)
            print u[1], v["signed-by"]
        }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v want="$codename" '{ sub(/#.*/, "") }
        $1 == "deb" {
            signed = ""; i = 2
            if ($2 ~ /^\[/) {
                for (; i <= NF; i++) {
                    opt = $i; gsub(/[][]/, "", opt)
                    if (opt ~ /^signed-by=/) signed = substr(opt, 11)
                    if ($i ~ /\]$/) break
                }
                i++
            }
            if ($(i + 1) == want) print $i, signed
        }' "$f"
    done
}
read -r uri keyring < <(mirror_entry | head -n 1) || true
if [ -z "${uri:-}" ]; then
    echo "fetch-sources: no apt entry for this machine's release ($codename) to find Debian's mirror by" >&2
    exit 1
fi
keyring=${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}

rm -rf "$STATE"
mkdir -p "$STATE/lists/partial" "$STATE/cache/archives/partial" "$STATE/work"
: >"$STATE/status"
printf 'deb [arch=%s signed-by=%s] %s %s main\ndeb-src [signed-by=%s] %s %s main\n' \
    "$(dpkg --print-architecture)" "$keyring" "$uri" "$release" "$keyring" "$uri" "$release" >"$STATE/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$PWD/$STATE/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$PWD/$STATE/lists" -o "Dir::Cache=$PWD/$STATE/cache"
    -o "Dir::State::status=$PWD/$STATE/status" -o "APT::Sandbox::User=$(id -un)" -o Debug::NoLocking=1)
echo "fetch-sources: Debian $release's index, for libstb $stb_version and libdeflate $deflate_version"
apt-get "${apt_options[@]}" update -qq

# Stops, naming the pin, when the release no longer has that version.
require() { # PACKAGE VERSION SOURCE-PACKAGE HOW
    local have
    if [ "$4" = binary ]; then
        have=$(apt-cache "${apt_options[@]}" madison "$1" | awk -F'|' '{ gsub(/ /, "", $2); print $2 }' | sort -u | paste -sd' ')
    else
        have=$(apt-cache "${apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -u | paste -sd' ')
    fi
    case " $have " in *" $2 "*) return 0 ;; esac
    echo "fetch-sources: Debian $release no longer has $3 $2 (it has: ${have:-nothing}). Raise the pin in $PINS" >&2
    echo "  and rebase the patch series onto it (README: Moving to a new stb or libdeflate)." >&2
    exit 1
}

# One binary package, unpacked (not installed) into DIR.
unpack_deb() { # PACKAGE VERSION DIR
    (cd "$STATE/work" && apt-get "${apt_options[@]}" download -qq "$1=$2")
    dpkg-deb -x "$STATE/work/$1_"*.deb "$3"
}

work=$STATE/work
if ! fetched libstb "$stb_version"; then
    require libstb-dev "$stb_version" libstb binary
    unpack_deb libstb-dev "$stb_version" "$work/stb"
    rm -rf "$OUT/libstb" && mkdir -p "$OUT/libstb"
    cp "$work/stb/usr/include/stb/stb_image.h" "$work/stb/usr/include/stb/stb_image_write.h" \
        "$work/stb/usr/share/doc/libstb-dev/copyright" "$OUT/libstb/"
    echo "$stb_version" >"$OUT/libstb/debian-version"
fi
if ! fetched libdeflate "$deflate_version"; then
    # The upstream tarball as Debian ships it for this version; the build
    # compiles three files of its lib/ and needs nothing of Debian's packaging
    # but the copyright file, which the -dev package carries.
    require libdeflate "$deflate_version" libdeflate source
    require libdeflate-dev "$deflate_version" libdeflate binary
    (cd "$work" && apt-get "${apt_options[@]}" source -qq --tar-only "libdeflate=$deflate_version")
    unpack_deb libdeflate-dev "$deflate_version" "$work/deflate-dev"
    rm -rf "$OUT/libdeflate" && mkdir -p "$OUT/libdeflate/debian"
    tar -xf "$work"/libdeflate_*.orig.tar.* -C "$OUT/libdeflate" --strip-components=1
    cp "$work/deflate-dev/usr/share/doc/libdeflate-dev/copyright" "$OUT/libdeflate/debian/"
    echo "$deflate_version" >"$OUT/libdeflate/debian-version"
fi
rm -rf "$work"
