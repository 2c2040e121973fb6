#!/usr/bin/env bash
# Makes the fresh Debian root (this machine's release, minimal, from its apt mirror) that the
# role and image tests start from, once for both: in <folder>/root, or the reason it could not
# in <folder>/skipped.
# Usage: debian_root.sh <folder>
set -uo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
folder=$1
rm -rf --one-file-system -- "$folder"
mkdir -p "$folder"
skip_all() {
    echo "$*" >"$folder/skipped"
    skip "$*"
}

[ "$(id -u)" -eq 0 ] || skip_all "debootstrap and chroot need root"
command -v debootstrap >/dev/null || skip_all "debootstrap is not installed (Debian package debootstrap)"
# shellcheck source-path=SCRIPTDIR/../../scripts/lib
source "$(dirname "$0")/../../scripts/lib/common.sh"
# shellcheck source-path=SCRIPTDIR/../../scripts/lib
source "$DBBACKUP_SCRIPTS/lib/debian-root.sh"
[ -n "$(debian_release)" ] || skip_all "this machine is no Debian"
find_debian_mirrors
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
python3 - "$debian_mirror/dists/$suite/Release" <<'PY' || skip_all "the mirror $debian_mirror is out of reach"
import sys, urllib.request
urllib.request.urlopen(sys.argv[1], timeout=20).read(1)
PY
mkdir "$folder/root"
(make_debian_root "$folder/root" "$suite") || exit 1
echo "ok: a $suite root in $folder/root"
