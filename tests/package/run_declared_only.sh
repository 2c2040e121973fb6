#!/usr/bin/env bash
# Starts the unpacked program as a clean system with only the package's declared dependencies
# would: apt's own resolver, on an empty package database, names what such a system gets
# (`--no-install-recommends`, on top of the packages every Debian system has); the program then
# sees the fonts of exactly those packages, and every Qt plugin its window loads must come from
# one of them (a style or platform theme from elsewhere would change the look). Its time pickers must show their whole texts: with the fonts a bare
# system falls back to (DejaVu Sans) the last digit is cut ("22:00:0").
# Usage: run_declared_only.sh <package folder>
set -uo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

deb=$(package_in "$1") || exit $?

for tool in Xvfb:xvfb xdotool:xdotool import:imagemagick python3:python3 apt-get:apt; do
    command -v "${tool%%:*}" >/dev/null || skip "${tool%%:*} is not installed (Debian package ${tool#*:})"
done

scratch=$(mktemp -d)
cleanup() {
    stop_program_and_display
    rm -rf "$scratch"
}
trap cleanup EXIT

root=$scratch/root
dpkg-deb -x "$deb" "$root" || exit 1

# What `apt install ./dbbackup.deb` adds to a system on which nothing is installed yet.
: >"$scratch/status"
if ! apt-get install --simulate --no-install-recommends -o Dir::State::status="$scratch/status" \
    -o Debug::NoLocking=1 "$(realpath "$deb")" >"$scratch/simulation" 2>&1; then
    cat "$scratch/simulation"
    echo "FAILED: apt cannot resolve the package's dependencies"
    exit 1
fi
package=$(dpkg-deb -f "$deb" Package)
awk '/^Inst /{print $2}' "$scratch/simulation" | grep -vx "$package" >"$scratch/declared"
# Every Debian system has its essential and required packages, whatever it installs.
dpkg-query -W -f='${Package} ${Essential} ${Priority}\n' | awk '$2 == "yes" || $3 == "required" {print $1}' \
    >>"$scratch/declared"
sort -u -o "$scratch/declared" "$scratch/declared"

# Their fonts: from this system where the package is installed, else from the package itself.
font_files='^\.?/usr/share/fonts/.*\.(ttf|otf|ttc|pfb|pcf\.gz|otb)$'
mkdir -p "$scratch/fonts" "$scratch/fontcache" "$scratch/downloads" "$scratch/extracted"
while read -r name; do
    if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
        dpkg -L "$name" | grep -E "$font_files"
    else
        (cd "$scratch/downloads" && apt-get download -q "$name" >/dev/null 2>&1) || {
            echo "FAILED: $name, which a clean system gets with the package, can neither be found here nor downloaded"
            exit 1
        }
        dpkg-deb -x "$scratch/downloads/${name}"_*.deb "$scratch/extracted"
        dpkg-deb --fsys-tarfile "$scratch/downloads/${name}"_*.deb | tar -t | grep -E "$font_files" \
            | sed "s|^\.||; s|^|$scratch/extracted|"
    fi
done <"$scratch/declared" | while read -r font; do ln -sf "$font" "$scratch/fonts/"; done
cat >"$scratch/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$scratch/fonts</dir>
  <cachedir>$scratch/fontcache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
CONF

start_display "$scratch"

# The interval mode puts 01:23:45 (5025 s) into the title from the first tick on; no daily
# time is ever reached, since the mode is not the daily one.
printf 'localhost\nBASE.GDB\n2009-04-23 22:00:00\n2009-04-23 01:23:45\nALL\n/srv/\n' >"$scratch/settings.ini"
env -i PATH=/usr/bin:/bin HOME="$scratch" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    FONTCONFIG_FILE="$scratch/fonts.conf" \
    "$root/usr/bin/dbbackup" --settings "$scratch/settings.ini" >"$scratch/output.log" 2>&1 &
program=$!

window=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$program" --name '^[0-9]+//5025$' | head -n 1)
check "its window came up" test -n "$window"
if [ -z "$window" ]; then
    cat "$scratch/output.log"
    finish
fi

# The Qt plugins the running window has loaded.
plugins_declared() {
    local path owner missing=0
    while read -r path; do
        case $path in "$root"/* | "$scratch"/*) continue ;; esac
        # Debian 12 packages name /lib, which the merged /usr holds.
        owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null)
        owner=$(head -n 1 <<<"$owner" | cut -d: -f1)
        if [ -z "$owner" ] || ! grep -qx "$owner" "$scratch/declared"; then
            echo "  $path comes from ${owner:-no package}, which the package does not bring"
            missing=1
        fi
    done < <(awk '$6 ~ /\/qt6\/plugins\// {print $6}' "/proc/$program/maps" | sort -u)
    return $missing
}
check "every Qt plugin the window loads comes from a declared dependency" plugins_declared

import -window "$window" -depth 8 "$scratch/window.ppm" 2>/dev/null
# The edit inside a picker clips its text two columns before the line that sets the spin
# buttons apart. A whole text leaves blank columns inside that clip; a cut one runs right up to
# it (seen with Liberation Sans: 5 blank columns before the line; with DejaVu Sans: 2, the
# last digit cut in half).
whole_text() {
    python3 - "$scratch/window.ppm" "$1" "$2" <<'PY'
import sys
import re
data = open(sys.argv[1], 'rb').read()
header = re.match(rb'P6\s+(\d+)\s+(\d+)\s+255\s', data)
assert header, "not an 8-bit PPM"
width, height = int(header[1]), int(header[2])
pixels = data[header.end():]
assert (width, height) == (430, 293), f"window is {width}x{height}"
left, top = int(sys.argv[2]), int(sys.argv[3])
right, bottom = left + 67, top + 21

def luminance(x, y):
    i = (y * width + x) * 3
    return (299 * pixels[i] + 587 * pixels[i + 1] + 114 * pixels[i + 2]) // 1000

inner = range(top + 3, bottom - 3)
separator = next(x for x in range(left + 4, right - 2)
                 if sum(luminance(x, y) < 245 for y in inner) >= 0.9 * len(inner))
inked = [x for x in range(left + 3, separator) if any(luminance(x, y) < 200 for y in inner)]
if not inked:
    sys.exit("no text at all")
gap = separator - inked[-1] - 1
print(f"  text from x={inked[0]} to x={inked[-1]}, spin buttons from x={separator}: {gap} blank columns")
sys.exit(0 if gap > 2 else 1)
PY
}
# The designed bounds: GroupBox1 at 2, 15 in the window; DTP_IN at 128, 10 and DTP_ALL at 128, 32 in it.
check "DTP_IN shows its whole time (22:00:00)" whole_text 130 25
check "DTP_ALL shows its whole time (01:23:45)" whole_text 130 47

if [ "$failures" -ne 0 ]; then
    cp "$scratch/window.ppm" "${TMPDIR:-/tmp}/dbbackup-declared-only.ppm" 2>/dev/null \
        && echo "the window as it was: ${TMPDIR:-/tmp}/dbbackup-declared-only.ppm"
    echo "--- its output:"
    cat "$scratch/output.log"
fi
finish
