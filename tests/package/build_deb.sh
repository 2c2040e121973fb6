#!/usr/bin/env bash
# Makes the Debian package of the build tree this suite runs in, into <output folder>.
# Usage: build_deb.sh <cpack> <CPackConfig.cmake> <output folder>
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

cpack=$1 config=$2 output=$3

# A package left over from an earlier version would otherwise be tested in place of this one.
rm -rf "$output"
mkdir -p "$output"

# CPack finds the program's libraries with `file` and dpkg-shlibdeps.
for tool in dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev file:file; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "${tool%%:*} is not installed (Debian package ${tool#*:})" >"$output/skipped"
        skip "$(cat "$output/skipped")"
    fi
done

"$cpack" -G DEB --config "$config" -B "$output"
package_in "$output"
