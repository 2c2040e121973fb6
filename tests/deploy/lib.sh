# shellcheck shell=bash
# Sourced by the deployment tests: the package tests' reporting, the shared Debian root and the
# functions that work in one (scripts/lib/debian-root.sh).
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/../package/lib.sh"
# shellcheck source-path=SCRIPTDIR/../../scripts/lib
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/debian-root.sh"

# The fresh Debian root that debian_root.sh left in <folder>/root; exit code 77 when it made
# none, since ctest runs the tests of a fixture whose setup it skipped all the same.
debian_root_in() {
    if [ -f "$1/skipped" ]; then
        echo "SKIPPED: no Debian root was made: $(cat "$1/skipped")" >&2
        return 77
    fi
    [ -x "$1/root/bin/bash" ] || { echo "FAILED: no Debian root in $1" >&2; return 1; }
    echo "$1/root"
}

