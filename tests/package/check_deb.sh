#!/usr/bin/env bash
# What the package holds, where, and what it asks of the system it is installed on.
# Usage: check_deb.sh <package folder>
set -uo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

deb=$(package_in "$1") || exit $?

unpack_into_scratch_root "$deb" || exit 1

field() {
    dpkg-deb -f "$deb" "$1"
}

# The package names in Depends, alternatives included, without versions or architectures.
depends_on() {
    field Depends | tr ',|' '\n\n' | sed -E 's/^ *([^ (:]+).*/\1/' | grep -qx "$1"
}

# apt's own resolver, on this system's packages, without installing anything. apt takes a
# file for a package only with a path that has a slash before the name, hence the absolute one.
installable_here() {
    local log
    log=$(apt-get install --simulate --no-install-recommends "$(realpath "$deb")" 2>&1) || {
        echo "$log"
        return 1
    }
}

changelog_names_version() {
    zcat "$root/usr/share/doc/dbbackup/changelog.gz" | head -n 1 | grep -qF "dbbackup ($(field Version))"
}

# Width x height from the PNG header, after checking that it is one.
png_size() {
    local bytes
    read -r -a bytes < <(od -An -v -tu1 -N24 "$1" | tr -s ' \n' '  ')
    [ "${bytes[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || return 1
    echo "$(( (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19] ))x$(( (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23] ))"
}

desktop_has() {
    grep -qxF "$1" "$desktop"
}

in_categories() {
    grep '^Categories=' "$desktop" | cut -d= -f2- | tr ';' '\n' | grep -qx "$1"
}

check "package is named dbbackup" test "$(field Package)" = dbbackup
# The Firebird client is opened at run time, so only the package can ask for it.
for dependency in libfbclient2 libqt6widgets6 fonts-liberation2; do
    check "Depends names $dependency" depends_on "$dependency"
done
check "its dependencies resolve on this system" installable_here
check "the changelog's first entry is this version" changelog_names_version

metainfo=$(metainfo_in "$root") || exit 1
app_id=$(basename "$metainfo" .metainfo.xml)
desktop=$root/usr/share/applications/$app_id.desktop
icons=$root/usr/share/icons/hicolor

for file in "$desktop" "$metainfo" "$icons/scalable/apps/dbbackup.svg" \
    "$root/usr/share/man/man1/dbbackup.1.gz" "$root/usr/share/doc/dbbackup/copyright"; do
    check "holds ${file#"$root"}" test -f "$file"
done
check "holds /usr/bin/dbbackup, executable" test -x "$root/usr/bin/dbbackup"
for size in 64 128; do
    check "the ${size}x${size} icon is a PNG of that size" \
        test "$(png_size "$icons/${size}x${size}/apps/dbbackup.png")" = "${size}x${size}"
done

for entry in "Type=Application" "Name=БД бакап" "Exec=dbbackup" "Icon=dbbackup" "Terminal=false"; do
    check "desktop entry has $entry" desktop_has "$entry"
done
check "desktop entry has a Russian comment" grep -qP '^Comment=.*\p{Cyrillic}' "$desktop"
for category in Development Database; do
    check "desktop entry is in category $category" in_categories "$category"
done

check "the desktop id $app_id is a reverse-DNS name" grep -qE '^[a-z0-9-]+(\.[A-Za-z0-9_-]+){2,}$' <<<"$app_id"
check "metainfo has the desktop id as its id" grep -qF "<id>$app_id</id>" "$metainfo"
check "metainfo launches the desktop entry" \
    grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
check "metainfo names the program" grep -qF "<binary>dbbackup</binary>" "$metainfo"

finish
