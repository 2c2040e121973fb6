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

# The major version of the Debian release this runs on (12, 13, ...), empty on another system.
debian_release() {
    local id='' version_id=''
    # shellcheck disable=SC1091
    eval "$(. /etc/os-release 2>/dev/null && printf 'id=%q version_id=%q' "${ID:-}" "${VERSION_ID:-}")"
    if [ "$id" = debian ]; then
        echo "${version_id%%.*}"
    fi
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

# How long apt-get waits for another package manager (an unattended upgrade, a second apt) to
# let go of the dpkg lock, and apt-get update for the lock of the package lists.
DBBACKUP_APT_LOCK_WAIT=${DBBACKUP_APT_LOCK_WAIT:-600}

# apt-get update, again every few seconds while another apt holds the lists' lock: apt-get waits
# for the dpkg lock when told to (DPkg::Lock::Timeout), but not for that one.
apt_update_waiting() {
    local errors waited=0 status
    errors=$(mktemp)
    while :; do
        status=0
        as_root env LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
            apt-get -o DPkg::Lock::Timeout="$DBBACKUP_APT_LOCK_WAIT" update -q 2>"$errors" || status=$?
        if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' "$errors" \
            || [ "$waited" -ge "$DBBACKUP_APT_LOCK_WAIT" ]; then
            cat "$errors" >&2
            rm -f "$errors"
            return "$status"
        fi
        [ "$waited" -gt 0 ] || note "another apt holds the package lists; waiting up to $DBBACKUP_APT_LOCK_WAIT s"
        sleep 5
        waited=$((waited + 5))
    done
}

# Installs those of the named Debian packages that are not installed yet.
dbbackup_apt_updated=
install_missing() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    note "installing ${missing[*]}"
    if [ -z "$dbbackup_apt_updated" ]; then
        apt_update_waiting
        dbbackup_apt_updated=1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$DBBACKUP_APT_LOCK_WAIT" \
        install -y -q --no-install-recommends "${missing[@]}"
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
