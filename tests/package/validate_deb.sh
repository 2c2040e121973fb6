#!/usr/bin/env bash
# The package and its desktop metadata as Debian's and freedesktop's own checkers see them.
# Usage: validate_deb.sh <package folder>
set -uo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

deb=$(package_in "$1") || exit $?

unpack_into_scratch_root "$deb" || exit 1

metainfo=$(metainfo_in "$root") || exit 1
desktop=$root/usr/share/applications/$(basename "$metainfo" .metainfo.xml).desktop

missing=()
# validate <tool> <Debian package> <what> <command...>
validate() {
    local tool=$1 package=$2 what=$3
    shift 3
    if command -v "$tool" >/dev/null; then
        check "$what" "$@"
    else
        missing+=("$tool ($package)")
    fi
}

validate desktop-file-validate desktop-file-utils "desktop-file-validate passes the desktop entry" \
    desktop-file-validate "$desktop"
validate appstreamcli appstream "appstreamcli passes the metainfo file" \
    appstreamcli validate --no-net "$metainfo"
validate lintian lintian "lintian finds no error in the package" \
    lintian --fail-on error "$deb"

[ "$failures" -eq 0 ] && [ ${#missing[@]} -ne 0 ] && skip "not installed: ${missing[*]}"
finish
