#!/usr/bin/env bash
# The systemd user units of the package: where they are, what they run, that systemd's own
# checker passes them, and that nothing turns them on by itself.
# Usage: check_units.sh <package folder>
set -uo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

deb=$(package_in "$1") || exit $?
command -v systemd-analyze >/dev/null || skip "systemd-analyze is not installed (Debian package systemd)"

unpack_into_scratch_root "$deb" || exit 1
units=$root/usr/lib/systemd/user
service=$units/dbbackup-backup@.service
timer=$units/dbbackup-backup@.timer
drill=$units/dbbackup-verify@.service
drill_timer=$units/dbbackup-verify@.timer

for unit in "$service" "$timer" "$drill" "$drill_timer"; do
    check "holds ${unit#"$root"}" test -f "$unit"
done
check "the service runs one backup of the instance's settings file, with the instance's options" \
    grep -qxF 'ExecStart=dbbackup --backup --settings %h/.config/dbbackup/%i.ini $DBBACKUP_OPTIONS' "$service"
check "the service is a one-shot" grep -qxF 'Type=oneshot' "$service"
check "a run that hangs is stopped before the next day's run" grep -qxF 'TimeoutStartSec=23h' "$service"
check "a stop that times out ends the run with a second SIGTERM, not SIGKILL" \
    grep -qxF 'FinalKillSignal=SIGTERM' "$service"
check "the service has no [Install] section (the timer starts it)" \
    sh -c '! grep -qxF "[Install]" "$1"' sh "$service"
check "the timer fires daily" grep -qxF 'OnCalendar=daily' "$timer"
check "the timer makes up a day the machine was off" grep -qxF 'Persistent=true' "$timer"
check "the instances do not all start at midnight" grep -qxF 'RandomizedDelaySec=1h' "$timer"
check "each instance keeps its moment from day to day" grep -qxF 'FixedRandomDelay=true' "$timer"
check "the timer can be enabled for timers.target" grep -qxF 'WantedBy=timers.target' "$timer"

# The drill: the newest backup of the same instance verified weekly, with the options of the
# instance's environment file, which the backup reads as well.
check "the drill verifies the newest backup of the instance's settings file, with the instance's options" \
    grep -qxF 'ExecStart=dbbackup --verify --latest --settings %h/.config/dbbackup/%i.ini $DBBACKUP_VERIFY_OPTIONS' "$drill"
check "the drill reads the backup's environment file" \
    test "$(grep '^EnvironmentFile=' "$drill")" = "$(grep '^EnvironmentFile=' "$service")"
check "the drill is a one-shot" grep -qxF 'Type=oneshot' "$drill"
check "the drill has no [Install] section (its timer starts it)" \
    sh -c '! grep -qxF "[Install]" "$1"' sh "$drill"
check "the drill's timer fires weekly" grep -qxF 'OnCalendar=weekly' "$drill_timer"
check "the drill's timer makes up a week the machine was off" grep -qxF 'Persistent=true' "$drill_timer"
check "the drill's timer spreads its start" grep -qE '^RandomizedDelaySec=[1-9]' "$drill_timer"
check "the drill's timer can be enabled for timers.target" grep -qxF 'WantedBy=timers.target' "$drill_timer"

# Disabled by default: no unit is linked into a .wants folder, and the package has no script
# that could enable one at install.
check "no unit is enabled in the package" \
    test -z "$(find "$root" -path '*.wants/*' -o -path '*/etc/systemd/*' -type f)"
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(pre|post)(inst|rm)$')
check "the package runs no maintainer script" test -z "$scripts"

# systemd-analyze checks an instance. The program must exist where the unit runs it: the copy
# is pointed at the unpacked program, and man pages are looked up in the unpacked tree, so that
# the unit's Documentation= is checked against the package's own manual. Warnings fail too.
instances=$(mktemp -d)
runtime=$(mktemp -d)
trap 'rm -rf "$root" "$instances" "$runtime"' EXIT
for unit in "$service" "$timer" "$drill" "$drill_timer"; do
    name=$(basename "$unit")
    sed "s|^ExecStart=dbbackup |ExecStart=$root/usr/bin/dbbackup |" "$unit" >"$instances/${name/@./@sales.}"
done
verify() {
    local output
    output=$(XDG_RUNTIME_DIR=$runtime MANPATH=$root/usr/share/man \
        systemd-analyze --user verify "$@" 2>&1)
    local status=$?
    [ -n "$output" ] && echo "$output"
    [ "$status" -eq 0 ] && [ -z "$output" ]
}
check "systemd-analyze verify passes the backup's units, without a warning" \
    verify "$instances/dbbackup-backup@sales.service" "$instances/dbbackup-backup@sales.timer"
check "systemd-analyze verify passes the drill's units, without a warning" \
    verify "$instances/dbbackup-verify@sales.service" "$instances/dbbackup-verify@sales.timer"

finish
