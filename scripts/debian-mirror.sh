#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
#
# Prints "URI KEYRING": the Debian mirror and keyring of this machine's own apt
# entry for a release's main suite (default: the machine's release), from
# .sources files (deb822) and one-line sources.list entries. The same archive
# serves every release, so scripts that fetch another release's files take
# its mirror from here and no host is named in the project. KEYRING is the
# entry's signed-by file, or Debian's archive keyring when it names none.
# Usage: debian-mirror.sh [CODENAME]
set -euo pipefail

codename=${1:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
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
    echo "debian-mirror: no apt entry for $codename on this machine to find Debian's mirror by" >&2
    exit 1
fi
echo "$uri" "${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}"
