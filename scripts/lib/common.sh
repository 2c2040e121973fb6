# shellcheck shell=bash
# Shared by the scripts in scripts/: where things are and how to run a command with privileges.
# Sourced, never run.

DBBACKUP_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DBBACKUP_SCRIPTS=$DBBACKUP_REPO/scripts
# Overridable so that a developer can keep several build trees side by side.
DBBACKUP_BUILD_DIR=${DBBACKUP_BUILD_DIR:-$DBBACKUP_REPO/build}
# The password a build offers in its login box, and the SYSDBA password of the servers these
# scripts set up, so that the demo needs no typing. CMakeLists.txt holds the default.
DBBACKUP_DEFAULT_PASSWORD=${DBBACKUP_DEFAULT_PASSWORD:-$(sed -n 's/^set(DBBACKUP_DEFAULT_PASSWORD "\([^"]*\)".*/\1/p' "$DBBACKUP_REPO/CMakeLists.txt")}

die() {
    echo "${0##*/}: $*" >&2
    exit 1
}

note() {
    echo "${0##*/}: $*" >&2
}

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        die "needs root for: $* (run as root or install sudo)"
    fi
}

# dbbackup_configure_and_build <tree> [cmake option...] [-- target...]
# Configures the build tree with the options (and the password above) and builds it: only the
# targets after "--" when there are any. What the build prints goes to stderr.
dbbackup_configure_and_build() {
    local tree=$1
    shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    local target
    for target in "$@"; do
        targets+=(--target "$target")
    done
    cmake -S "$DBBACKUP_REPO" -B "$tree" -DDBBACKUP_DEFAULT_PASSWORD="$DBBACKUP_DEFAULT_PASSWORD" "${options[@]}" \
        >/dev/null || die "cmake configure failed in $tree"
    cmake --build "$tree" -j"$(nproc)" "${targets[@]}" >&2 || die "build failed in $tree"
}

# The ordinary build tree; with target names, builds only those.
dbbackup_build() {
    dbbackup_configure_and_build "$DBBACKUP_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- "$@"
}
