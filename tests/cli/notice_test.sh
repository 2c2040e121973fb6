#!/usr/bin/env bash
# The desktop notice of a failed unattended run, through the built program: under a session bus of
# its own (dbus-run-session) with a real notification server (dunst on a virtual display), where
# dbus-monitor sees every Notify call, for a failed run, for one whose settings file keeps it
# from starting and for one whose --to folder is not there; then with a bus but no notification
# server; then with no bus at all. The backups fail at once: the settings name a port nothing
# listens on.
#
#   notice_test.sh <dbbackup>
set -euo pipefail

program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
database=/var/db/NOTICE.GDB
password=notice-secret-$$
printf 'localhost/%s\n%s\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%s/\n' "$port" "$database" "$work" >"$work/notice.ini"

# The program as cron starts it: no display, C locale, the password in the environment.
run_backup() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 XDG_STATE_HOME="$work/state" \
        ISC_USER=SYSDBA ISC_PASSWORD="$password" "$@" "$program" --backup --settings "${settings:-$work/notice.ini}" \
        ${to:+--to "$to"}
}

# A run that cannot start: its settings file is not there.
run_not_started() {
    settings="$work/missing.ini" run_backup
}

# A run refused before anything is sent: the folder of --to is not there.
run_to_missing_folder() {
    to="$work/no-such-folder" run_backup
}

# Runs inside the private session bus: the display, the notification server, the monitor, the run.
inside_bus() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    local xvfb=$! tries
    for ((tries = 0; tries < 200; tries++)); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    DISPLAY=:$(head -n1 "$work/display") dunst >"$work/dunst.log" 2>&1 &
    local dunst=$!
    for ((tries = 0; tries < 200; tries++)); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
            string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true' && break
        sleep 0.05
    done
    dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications'" >"$work/monitor.log" 2>&1 &
    local monitor=$!
    # The monitor's own NameAcquired shows once it listens.
    for ((tries = 0; tries < 200; tries++)); do
        grep -q NameAcquired "$work/monitor.log" 2>/dev/null && break
        sleep 0.05
    done

    local status=0
    run_backup >"$work/out" 2>"$work/err" || status=$?
    echo "$status" >"$work/status"
    status=0
    run_not_started >"$work/out-not-started" 2>"$work/err-not-started" || status=$?
    echo "$status" >"$work/status-not-started"
    status=0
    run_to_missing_folder >"$work/out-missing-folder" 2>"$work/err-missing-folder" || status=$?
    echo "$status" >"$work/status-missing-folder"
    # The program waited for the server's answer, so the calls are in the monitor's log by now or
    # very soon; give them that moment, then stop the monitor.
    for ((tries = 0; tries < 100; tries++)); do
        [ "$(grep -c 'member=Notify' "$work/monitor.log")" -ge 3 ] && break
        sleep 0.05
    done
    kill "$monitor" "$dunst" "$xvfb" 2>/dev/null || true
    wait "$monitor" "$dunst" "$xvfb" 2>/dev/null || true
}

# With a bus but nothing that owns org.freedesktop.Notifications.
without_notification_server() {
    local status=0
    run_backup >"$work/out2" 2>"$work/err2" || status=$?
    echo "$status" >"$work/status2"
}

export -f inside_bus without_notification_server run_backup run_not_started run_to_missing_folder
export work program password

timeout 120 dbus-run-session -- bash -c inside_bus || fail "the session with dunst did not end normally"
[ "$(cat "$work/status")" = 1 ] || fail "a failed backup under a desktop session ended with $(cat "$work/status")"
calls=$(grep -c 'member=Notify' "$work/monitor.log" || true)
[ "$calls" = 3 ] || fail "$calls Notify calls instead of three: the failed run's, the one that did not start and the one without its --to folder"
grep -q "string \"dbbackup\"" "$work/monitor.log" || fail "no app name dbbackup in the call"
grep -q "dbbackup: backup of localhost/$port:$database failed" "$work/monitor.log" \
    || fail "the summary does not name the database"
grep -q 'ошибка бакапа!!!' "$work/monitor.log" || fail "the body lacks the failing line"
grep -q 'Unable to complete network request' "$work/monitor.log" || fail "the body lacks the server's text"
grep -q -A1 'string "urgency"' "$work/monitor.log" && grep -A2 'string "urgency"' "$work/monitor.log" | grep -q 'byte 2' \
    || fail "no critical urgency"
if grep -q -- "$password" "$work/monitor.log" "$work/out" "$work/err"; then
    fail "the password shows"
fi
grep -q 'no desktop notice' "$work/err" && fail "a notice the server took is reported as missing"
[ "$(cat "$work/status-not-started")" = 2 ] || fail "a run without its settings ended with $(cat "$work/status-not-started")"
grep -q "dbbackup: backup with the settings in $work/missing.ini did not start" "$work/monitor.log" \
    || fail "the notice of a run that did not start does not name its settings file"
grep -q 'backup not started: no settings file' "$work/monitor.log" || fail "the notice of a run that did not start lacks why"
grep -q 'no desktop notice' "$work/err-not-started" && fail "the notice of a run that did not start is reported as missing"
[ "$(cat "$work/status-missing-folder")" = 1 ] || fail "a run without its --to folder ended with $(cat "$work/status-missing-folder")"
grep -qF "the folder $work/no-such-folder does not exist on this machine: nothing was sent to the server" "$work/monitor.log" \
    || fail "no notice says the --to folder is not there"
[ "$(grep -c "dbbackup: backup of localhost/$port:$database failed" "$work/monitor.log")" = 2 ] \
    || fail "the notice of a run without its --to folder does not name the database"
grep -q 'no desktop notice' "$work/err-missing-folder" && fail "the notice of a run without its --to folder is reported as missing"

timeout 120 dbus-run-session -- bash -c without_notification_server || fail "the session without dunst did not end"
[ "$(cat "$work/status2")" = 1 ] || fail "without a notification server the backup ended with $(cat "$work/status2")"
[ "$(grep -c 'no desktop notice' "$work/err2" || true)" = 1 ] || fail "without a notification server: $(cat "$work/err2")"

# No bus at all, as under cron without DBUS_SESSION_BUS_ADDRESS: the same status, one line, and
# an end that no bus holds up (the timeout only catches a hang).
status=0
timeout 60 env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR bash -c 'run_backup' >"$work/out3" 2>"$work/err3" || status=$?
[ "$status" = 1 ] || fail "without a bus the backup ended with $status"
[ "$(grep -c 'no desktop notice' "$work/err3" || true)" = 1 ] || fail "without a bus: $(cat "$work/err3")"
cmp -s "$work/out" "$work/out3" || sed -E 's/^[0-9: -]+//' "$work/out" | cmp -s - <(sed -E 's/^[0-9: -]+//' "$work/out3") \
    || fail "the output differs with and without a bus"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi

