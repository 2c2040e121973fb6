# shellcheck shell=bash
# Sourced by the package tests: how a check is reported and how the suite's package is found.

failures=0

# check <what> <command...>: runs the command, reports it, and counts it when it fails.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}

# ctest reads this exit code as "skipped" (SKIP_RETURN_CODE in CMakeLists.txt).
skip() {
    echo "SKIPPED: $*"
    exit 77
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    exit 0
}

# The one .deb that the package_deb test left in <folder>; exit code 77 when that test was
# skipped, since ctest runs the tests of a fixture whose setup it skipped all the same.
package_in() {
    if [ -f "$1/skipped" ]; then
        echo "SKIPPED: no package was made: $(cat "$1/skipped")" >&2
        return 77
    fi
    local found=("$1"/*.deb)
    if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
        echo "no single .deb in $1 (the package_deb test builds it)" >&2
        return 1
    fi
    echo "${found[0]}"
}

# The one AppStream file of an unpacked package; its name is the desktop id.
metainfo_in() {
    local found=("$1"/usr/share/metainfo/*.metainfo.xml)
    if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
        echo "no single metainfo file in $1/usr/share/metainfo" >&2
        return 1
    fi
    echo "${found[0]}"
}

# Unpacks <deb> into a scratch folder that goes when the script ends; the folder is $root.
unpack_into_scratch_root() {
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    dpkg-deb -x "$1" "$root"
}

# Scripts that start the program under a virtual display set these two to the pids they start;
# stop_program_and_display, run at exit, ends what is still running.
program=
xvfb=
stop_program_and_display() {
    [ -n "$program" ] && kill -KILL "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill -TERM "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
}

# start_display <scratch folder>: a virtual X server of its own, on the display number it
# picks itself, exported as DISPLAY; the test fails when it does not come up.
start_display() {
    mkfifo "$1/display"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb=$!
    local display
    if ! read -r -t 30 display <"$1/display"; then
        cat "$1/xvfb.log"
        echo "FAILED: Xvfb did not start"
        exit 1
    fi
    export DISPLAY=:$display
}
