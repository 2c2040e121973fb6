#!/usr/bin/env bash
# Unpacks the package into a scratch root and starts the program from there, under a real X
# server, as a user who may not write the program's folder. Such a copy reads its settings from
# the user's own folder: one is put there whose interval (01:23:45) the window's title shows from
# the first tick on, so the title proves that the window is up, its timer runs and it read that
# file. The program must then keep running until it is told to stop, and end cleanly when it is.
# Usage: run_installed.sh <package folder>
set -uo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

deb=$(package_in "$1") || exit $?

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages xvfb, xdotool)"
done

scratch=$(mktemp -d)
cleanup() {
    stop_program_and_display
    chmod -R u+w "$scratch"
    rm -rf "$scratch"
}
trap cleanup EXIT

# Others may have to pass through to reach the root and the home folder below.
chmod 755 "$scratch"
root=$scratch/root
mkdir "$root"
dpkg-deb -x "$deb" "$root" || exit 1
chmod 755 "$root"

home=$scratch/home
runtime=$scratch/runtime
mkdir -p "$home/.config/dbbackup" "$runtime"
chmod 700 "$runtime"
# The six lines in the C locale's formats; the fifth names no mode, so that no backup ever starts.
printf 'localhost\r\nBASE.GDB\r\n2009-04-23 22:00:00\r\n2009-04-23 01:23:45\r\n\r\nc:\\\r\n' \
    >"$home/.config/dbbackup/setings.ini"

# Root may write any folder, so root runs it as nobody; anyone else runs it as themselves with
# the folder made read-only.
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || skip "setpriv is not installed (Debian package util-linux)"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    chown -R nobody "$home" "$runtime"
else
    as_user=()
    chmod a-w "$root/usr/bin"
fi
check "the user may not write the program's folder" \
    "${as_user[@]}" sh -c '! test -w "$1"' sh "$root/usr/bin"

start_display "$scratch"

"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" \
    QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$root/usr/bin/dbbackup" >"$scratch/output.log" 2>&1 &
program=$!

window=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$program" --name '^[0-9]+//5025$')
check "its window came up and its title shows the interval of the user's settings file" \
    test -n "$window"
check "it is still running" kill -0 "$program"
check "it printed nothing" test ! -s "$scratch/output.log"

kill -TERM "$program"
wait "$program"
status=$?
program=
check "SIGTERM closed its window and it ended with status 0 (exit status $status)" test "$status" -eq 0

if [ "$failures" -ne 0 ]; then
    echo "--- its output:"
    cat "$scratch/output.log"
fi
finish
