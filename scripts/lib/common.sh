# shellcheck shell=bash
# Shared by the scripts in scripts/: where things are and how to run a command with privileges.
# Sourced, never run.

DBBACKUP_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DBBACKUP_SCRIPTS=$DBBACKUP_REPO/scripts
# Overridable so that a developer can keep several build trees side by side.
DBBACKUP_BUILD_DIR=${DBBACKUP_BUILD_DIR:-$DBBACKUP_REPO/build}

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

# Configures and builds the tree; with target names, builds only those.
dbbackup_build() {
    local targets=()
    local target
    for target in "$@"; do
        targets+=(--target "$target")
    done
    cmake -S "$DBBACKUP_REPO" -B "$DBBACKUP_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
        || die "cmake configure failed in $DBBACKUP_BUILD_DIR"
    cmake --build "$DBBACKUP_BUILD_DIR" -j"$(nproc)" "${targets[@]}" \
        || die "build failed in $DBBACKUP_BUILD_DIR"
}
