#!/usr/bin/env bash
# The Ansible role against a host made from the fresh Debian root, reached through Ansible's
# chroot connection as a real host is through ssh, with the example playbook: the package, the
# user and its lingering, each database's files and modes, its enabled timers (which systemd's
# own checker passes); a second run changes nothing; a database taken off the list, and a
# drill no longer asked, have their timers disabled, their backups and settings left alone.
# Usage: role.sh <package folder> <Debian root folder> <scratch folder>
set -uo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
deploy=$(cd "$(dirname "$0")/../../deploy/ansible" && pwd)

deb=$(package_in "$1") || exit $?
base=$(debian_root_in "$2") || exit $?
scratch=$3
command -v ansible-playbook >/dev/null || skip "ansible-playbook is not installed (Debian package ansible)"
command -v systemd-analyze >/dev/null || skip "systemd-analyze is not installed (Debian package systemd)"

rm -rf --one-file-system -- "$scratch"
mkdir -p "$scratch"
host=$scratch/host
trap 'rm -rf --one-file-system -- "$host"' EXIT
cp -a "$base" "$host"
# What every Debian host that Ansible manages has: its Python, and systemd.
in_debian_root "$host" sh -c 'apt-get update -q && apt-get install -y -q --no-install-recommends python3 systemd' \
    >"$scratch/host-apt.log" 2>&1 || { cat "$scratch/host-apt.log"; echo "FAILED: python3 and systemd did not install"; exit 1; }

drill_unit=$(dpkg-deb -c "$deb" | grep -c '/usr/lib/systemd/user/dbbackup-verify@\.timer$')
[ "$drill_unit" -eq 1 ] && drill=true || drill=false
[ "$drill" = true ] || echo "note: the package has no dbbackup-verify@.timer, so no drill is asked"

cat >"$scratch/inventory.ini" <<INVENTORY
[firebird_hosts]
$host ansible_connection=community.general.chroot ansible_python_interpreter=/usr/bin/python3
INVENTORY
# Three databases, with credentials that need quoting in the options file.
databases() {
    local with_stock=$1 sales_drill=$2
    cat <<VARS
ansible_become: false
dbbackup_package_path: $deb
vault_password: 'pa"ss\\word \$x'
dbbackup_databases:
  - {name: sales, server: localhost/3050, database: /srv/firebird/sales.fdb, folder: /srv/backups,
     to: /srv/copies/sales, keep_daily: 7, verify: true, drill: $sales_drill,
     isc_user: SYSDBA, isc_password: "{{ vault_password }}"}
VARS
    [ "$with_stock" = yes ] && echo '  - {name: stock, server: db2/3051, database: /srv/firebird/stock.fdb, folder: /srv/backups/, to: /srv/copies/stock, time: "03:15:00", schedule: ALL}'
    echo '  - {name: hr, server: localhost, database: /srv/firebird/hr.fdb, folder: /srv/backups/, isc_user: HR, isc_password: secret}'
}
databases yes "$drill" >"$scratch/three.yml"
databases no false >"$scratch/two.yml"

play() {
    ANSIBLE_ROLES_PATH=$deploy/roles ANSIBLE_NOCOLOR=1 ANSIBLE_HOST_KEY_CHECKING=0 \
        ANSIBLE_LOCAL_TEMP=$scratch/ansible-tmp ANSIBLE_HOME=$scratch/ansible-home \
        ansible-playbook -i "$scratch/inventory.ini" -e "@$1" "$deploy/examples/site.yml" >"$2" 2>&1
    local status=$?
    [ "$status" -eq 0 ] || { cat "$2"; echo "FAILED: ansible-playbook exited with $status"; }
    return "$status"
}
changes_of() {
    sed -n 's/.* changed=\([0-9]*\) .*/\1/p' "$1"
}

play "$scratch/three.yml" "$scratch/first.log" || finish_now=1
[ -z "${finish_now:-}" ] || { failures=1; finish; }

package_installed() {
    in_debian_root "$host" dpkg-query -W dbbackup >/dev/null
}
check "the package is installed" package_installed
home=/var/lib/dbbackup
user_line=$(in_debian_root "$host" getent passwd dbbackup)
check "a system user dbbackup with its home and no login" \
    sh -c '[ "$(echo "$1" | cut -d: -f6,7)" = "/var/lib/dbbackup:/usr/sbin/nologin" ] && [ "$(echo "$1" | cut -d: -f3)" -lt 1000 ]' sh "$user_line"
check "the user lingers" test -f "$host/var/lib/systemd/linger/dbbackup"
mode_and_owner() {
    in_debian_root "$host" stat -c '%a %U' "$1"
}
for name in sales stock hr; do
    for kind in ini env; do
        check "$name.$kind is the user's own, 0600" \
            test "$(mode_and_owner "$home/.config/dbbackup/$name.$kind")" = "600 dbbackup"
    done
    check "dbbackup-backup@$name.timer is enabled" \
        test "$(readlink "$host$home/.config/systemd/user/timers.target.wants/dbbackup-backup@$name.timer")" \
        = /usr/lib/systemd/user/dbbackup-backup@.timer
done
check "the settings file has the six lines, each ending in CR LF" \
    test "$(cat "$host$home/.config/dbbackup/stock.ini")" \
    = "$(printf 'db2/3051\r\n/srv/firebird/stock.fdb\r\n03:15:00\r\n12:00:00\r\nALL\r\n/srv/backups/\r')"
check "a folder without its final / gets one" grep -qx $'/srv/backups/\r' "$host$home/.config/dbbackup/sales.ini"
check "the options file has the options of the runs" \
    grep -qxF 'DBBACKUP_OPTIONS="--to /srv/copies/sales --keep-daily 7 --verify"' "$host$home/.config/dbbackup/sales.env"
check "the password is quoted as systemd reads it" \
    grep -qxF 'ISC_PASSWORD="pa\"ss\\word $x"' "$host$home/.config/dbbackup/sales.env"
check "no password shows in Ansible's output" sh -c '! grep -q "pa.\?\"ss\|secret" "$1"' sh "$scratch/first.log"
if [ "$drill" = true ]; then
    check "the drill of sales is enabled, and of sales only" test "$(cd "$host$home/.config/systemd/user/timers.target.wants" && ls dbbackup-verify@*)" = dbbackup-verify@sales.timer
else
    databases yes true >"$scratch/drill.yml"
    play "$scratch/drill.yml" "$scratch/drill.log" >/dev/null
    check "a drill asked of a package without its timer is refused, and no link left dangling" \
        sh -c 'grep -q "the installed package has no /usr/lib/systemd/user/dbbackup-verify@.timer" "$1" &&
               ! ls "$2"/dbbackup-verify@* >/dev/null 2>&1' sh "$scratch/drill.log" \
        "$host$home/.config/systemd/user/timers.target.wants"
fi

# systemd's checker, in the host, as its user, on the enabled timers and the services they
# start, each under its instance's name (the checker looks for a service's program only in the
# units it is given). The manual is checked by the package's own tests.
verify_units() {
    unshare --mount --fork sh -c '
        mount -t proc proc "$1/proc" && mount -t tmpfs tmpfs "$1/tmp" &&
        chroot "$1" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/var/lib/dbbackup LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/runtime \
            setpriv --reuid dbbackup --regid dbbackup --clear-groups sh -c "
                mkdir -m 0700 /tmp/runtime /tmp/units && cd ~/.config/systemd/user/timers.target.wants &&
                for timer in *.timer; do
                    service=\${timer%.timer}.service
                    ln -s /usr/lib/systemd/user/\${service%%@*}@.service /tmp/units/\$service
                    ln -s \"\$PWD/\$timer\" /tmp/units/\$timer
                done &&
                systemd-analyze --user --man=no verify /tmp/units/*" 2>&1' sh "$host"
}
verify_output=$(verify_units)
verify_status=$?
[ -z "$verify_output" ] || echo "$verify_output"
check "systemd-analyze verify passes the enabled timers and their services, without a warning" \
    test "$verify_status" -eq 0 -a -z "$verify_output"

play "$scratch/three.yml" "$scratch/second.log"
check "a second run changes nothing" test "$(changes_of "$scratch/second.log")" = 0

mkdir -p "$host/srv/copies/stock"
echo backup >"$host/srv/copies/stock/STOCK_2026-12-30.gbk"
play "$scratch/two.yml" "$scratch/removal.log"
check "taking a database off the list changes the host" test "$(changes_of "$scratch/removal.log")" -gt 0
wants=$host$home/.config/systemd/user/timers.target.wants
check "its timer is disabled" test ! -e "$wants/dbbackup-backup@stock.timer" -a ! -L "$wants/dbbackup-backup@stock.timer"
if [ "$drill" = true ]; then
    check "a drill no longer asked is disabled" test -z "$(cd "$wants" && ls dbbackup-verify@* 2>/dev/null)"
fi
check "the other databases' timers stay" test -L "$wants/dbbackup-backup@sales.timer" -a -L "$wants/dbbackup-backup@hr.timer"
check "its backups stay" test -f "$host/srv/copies/stock/STOCK_2026-12-30.gbk"
check "its settings file stays" test -f "$host$home/.config/dbbackup/stock.ini"

finish
