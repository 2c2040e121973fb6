#!/usr/bin/env bash
# The image that scripts/image makes from the fresh Debian root, run by podman: as its own
# non-root user, with dbbackup as the entry point, the settings from a mounted folder; with no
# run recorded in its state volume, --check answers UNKNOWN (3); with the test server named,
# --backup --verify in the container, the credentials from its environment and the server on
# the host's loopback, makes a backup on that server that restores. The image lives in a podman
# store of the test's own, removed afterwards.
# Usage: image.sh <package folder> <Debian root folder> <scratch folder>
set -uo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)

deb=$(package_in "$1") || exit $?
base=$(debian_root_in "$2") || exit $?
scratch=$3
command -v podman >/dev/null || skip "podman is not installed (Debian package podman)"
command -v runc >/dev/null || skip "runc is not installed (Debian package runc)"

rm -rf --one-file-system -- "$scratch"
mkdir -p "$scratch"
cleanup() {
    rm -rf --one-file-system -- "$scratch"
}
trap cleanup EXIT
printf '[storage]\ndriver = "vfs"\ngraphroot = "%s"\nrunroot = "%s"\n' "$scratch/storage" "$scratch/run" \
    >"$scratch/storage.conf"
export CONTAINERS_STORAGE_CONF=$scratch/storage.conf

tag=localhost/dbbackup-test:$$
if ! "$scripts/image" --deb "$deb" --base "$base" --tag "$tag" >"$scratch/image.log" 2>&1; then
    cat "$scratch/image.log"
    echo "FAILED: scripts/image"
    exit 1
fi
grep 'MB$' "$scratch/image.log"
check "scripts/image names the image it made" test "$(tail -n 1 "$scratch/image.log")" = "$tag"

# The same podman configuration as the script's.
write_podman_conf "$scratch/containers.conf"
export CONTAINERS_CONF=$scratch/containers.conf
check "the image runs as a user other than root" \
    test "$(podman image inspect --format '{{.Config.User}}' "$tag")" = 10001:10001
check "its entry point is dbbackup" \
    test "$(podman image inspect --format '{{json .Config.Entrypoint}}' "$tag")" = '["dbbackup"]'

mkdir -p "$scratch/config" "$scratch/state" "$scratch/backups"
chown 10001:10001 "$scratch/state" "$scratch/backups"
printf 'localhost/3050\r\n/srv/firebird/sales.fdb\r\n02:00:00\r\n12:00:00\r\nIN\r\n/srv/backups/\r\n' \
    >"$scratch/config/sales.ini"
podman run --rm --network none -v "$scratch/config:/config:ro" -v "$scratch/state:/state" \
    -v "$scratch/backups:/backups" "$tag" --check --settings /config/sales.ini >"$scratch/check.out" 2>&1
status=$?
cat "$scratch/check.out"
check "--check with no run recorded answers UNKNOWN (3)" test "$status" -eq 3
check "--check says so in its line" grep -q '^DBBACKUP UNKNOWN - localhost/3050:/srv/firebird/sales.fdb: ' "$scratch/check.out"
podman run --rm --network none --entrypoint id "$tag" -u >"$scratch/uid.out" 2>&1
check "the container's process is not root" test "$(cat "$scratch/uid.out")" = 10001

if [ -z "${DBBACKUP_TEST_SERVER:-}" ] || ! command -v isql-fb >/dev/null; then
    echo "note: no test server named (DBBACKUP_TEST_SERVER) or no isql-fb, so no backup is made from the container"
else
    database=$DBBACKUP_TEST_DIR/IMAGE_$$.FDB
    echo "create database '$DBBACKUP_TEST_SERVER:$database' user '$DBBACKUP_TEST_USER' password '$DBBACKUP_TEST_PASSWORD';
          create table sample(n integer); insert into sample values (1); commit;" \
        | isql-fb -q >"$scratch/isql.log" 2>&1 || { cat "$scratch/isql.log"; echo "FAILED: the test database was not made"; }
    # The server writes the backup into a folder of its own, which its user may write.
    folder=$DBBACKUP_TEST_DIR/image-$$/
    install -d -m 0777 "$folder"
    printf '%s\r\n%s\r\n02:00:00\r\n12:00:00\r\nIN\r\n%s\r\n' "$DBBACKUP_TEST_SERVER" "$database" "$folder" \
        >"$scratch/config/image.ini"
    ISC_USER=$DBBACKUP_TEST_USER ISC_PASSWORD=$DBBACKUP_TEST_PASSWORD \
        podman run --rm --network host -e ISC_USER -e ISC_PASSWORD -v "$scratch/config:/config:ro" \
        -v "$scratch/state:/state" "$tag" --backup --verify --settings /config/image.ini >"$scratch/backup.out" 2>&1
    status=$?
    cat "$scratch/backup.out"
    backups=("$folder"*.gbk)
    check "--backup --verify in the container succeeds" test "$status" -eq 0
    check "it made one backup in the server's folder" test ${#backups[@]} -eq 1 -a -s "${backups[0]}"
    check "that backup restores" grep -qF "verify: ${backups[0]} verified" "$scratch/backup.out"
    # The backup streamed into the mounted folder, verified from there, then the check of its record.
    ISC_USER=$DBBACKUP_TEST_USER ISC_PASSWORD=$DBBACKUP_TEST_PASSWORD \
        podman run --rm --network host -e ISC_USER -e ISC_PASSWORD -v "$scratch/config:/config:ro" \
        -v "$scratch/state:/state" -v "$scratch/backups:/backups" "$tag" \
        --backup --to /backups --verify --settings /config/image.ini >"$scratch/to.out" 2>&1
    status=$?
    cat "$scratch/to.out"
    streamed=("$scratch/backups/"*.gbk)
    check "--backup --to /backups --verify in the container succeeds" test "$status" -eq 0
    check "the file landed in the mounted folder" test ${#streamed[@]} -eq 1 -a -s "${streamed[0]}"
    check "and verified from there" grep -qF "verify: /backups/${streamed[0]##*/} verified" "$scratch/to.out"
    podman run --rm --network none -v "$scratch/config:/config:ro" -v "$scratch/state:/state" \
        "$tag" --check --settings /config/image.ini >"$scratch/check-after.out" 2>&1
    status=$?
    cat "$scratch/check-after.out"
    check "--check then answers OK (0)" test "$status" -eq 0
    echo "drop database;" | isql-fb -q "$DBBACKUP_TEST_SERVER:$database" -user "$DBBACKUP_TEST_USER" \
        -password "$DBBACKUP_TEST_PASSWORD" >/dev/null 2>&1
    rm -rf -- "$folder"
fi

podman rmi -f "$tag" >/dev/null 2>&1
finish
