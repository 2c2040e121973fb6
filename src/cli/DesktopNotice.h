#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// What a failed unattended run tells the logged-in user: the summary names the database as the
// settings have it, the body holds the failing step's log line and the server's text.
struct FailureNotice {
    QString summary;
    QString body;
};

// "dbbackup: backup of <server>:<file> failed" (or "verify of", "prune of"), and the body of the
// line and the server's text (when the line does not hold it already). The password never shows:
// it is masked wherever it occurs, should a server ever echo it.
FailureNotice failureNotice(const QString& what, const QString& serverName,
    const QString& databaseFile, const QString& failedLine, const QString& serverText,
    const QString& password);

// "dbbackup: backup with the settings in <file> did not start" (or "verify with"), and the body
// of the line that says why. The settings never got as far as naming a database.
FailureNotice notStartedNotice(
    const QString& what, const QString& settingsFile, const QString& line);

// The session bus address to use, or nullopt when there is none to reach: DBUS_SESSION_BUS_ADDRESS
// without its "autolaunch:" entries (which would start a bus), else the user's bus socket
// $XDG_RUNTIME_DIR/bus where it exists.
std::optional<QString> sessionBusAddress(const QProcessEnvironment& environment);

// One org.freedesktop.Notifications.Notify call on the session bus, with app name "dbbackup" and
// critical urgency, given 3 seconds in all, connecting to the bus included, so that neither a
// stopped bus nor a stopped notification server holds the run. Returns nullopt when the
// notification server took it, else one line that says why not. It never starts a bus.
std::optional<QString> sendFailureNotice(const FailureNotice& notice,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
