#pragma once

#include "common/UserFolders.h"
#include "state/DatabaseState.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The state of every database this user's runs worked on, one small JSON file per database in
// <folder>/databases, named by databaseStateId(). Each update reads the file, changes it and puts
// a whole new file in its place (written to a temporary file beside it, flushed to the disk,
// then renamed over it), holding a lock of that database for the while: runs of one database
// never lose each other's update, runs of different databases never touch each other's file,
// and a reader never sees half a file.
//
// Each call of a run is one update, so that what a run did is recorded whole or not at all:
// recordAttempt() for any run that ended (a failed one with its failing line, a prune),
// recordSuccess() for a backup that saved its file, recordVerifyPassed() for a verify that
// passed; the last two also make the run the last attempt. The server and the database are the
// settings file's texts as they were loaded. Each returns the state it left. Throws
// Failure naming the file and the system's reason when the state cannot be kept.
class StateRecord {
public:
    // The user's one folder of coordination: the window, a systemd unit, cron and a monitoring
    // check run as the user all find it whatever their environment says.
    explicit StateRecord(QString folder = userCoordinationFolder());

    DatabaseState recordAttempt(const QString& server, const QString& database,
        const DatabaseState::Attempt& attempt) const;
    DatabaseState recordSuccess(const QString& server, const QString& database,
        const DatabaseState::Success& success) const;
    DatabaseState recordVerifyPassed(const QString& server, const QString& database,
        const DatabaseState::PassedVerify& verify) const;

    // Every database with a record, in the order of their server and database texts. Files
    // that do not read are left out, each told in one line in `unreadable` when given.
    QList<DatabaseState> readAll(QStringList* unreadable = nullptr) const;

    // What the file of one database holds. No file: an empty state of that database. Throws
    // Failure when the file is there but does not read.
    DatabaseState readFor(const QString& server, const QString& database) const;

    QString databasesFolder() const;
    QString fileFor(const QString& server, const QString& database) const;

private:
    DatabaseState update(const QString& server, const QString& database,
        const std::function<void(DatabaseState&)>& change) const;

    QString m_folder;
};
