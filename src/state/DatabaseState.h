#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the runs of one database (a server and a database path, as the settings file names them)
// last did, as monitoring reads it: the last attempt of any run, the last backup that saved its
// file, and the last verify that passed.
struct DatabaseState {
    enum class Operation { Backup, Verify, Prune };

    struct Attempt {
        QDateTime time; // when the run began
        Operation operation = Operation::Backup;
        bool succeeded = false;
        QString failingLine; // the line that says why, for a run that failed or was stopped
        bool stopped = false; // a signal ended it before it succeeded: not succeeded, not failed
    };
    struct Success {
        QDateTime time; // when the backup began
        QString file; // the backup file, as the server names it
        std::optional<qint64> sizeBytes; // nothing where this machine cannot see the file
        double durationSeconds = 0;
    };
    struct PassedVerify {
        QDateTime time; // when the verify passed
        QString file;
    };

    QString server;
    QString database;
    std::optional<Attempt> lastAttempt;
    std::optional<Success> lastSuccess;
    std::optional<PassedVerify> lastVerify;

    // No run of the database has been recorded.
    bool empty() const { return !lastAttempt && !lastSuccess && !lastVerify; }
};

// The name under which the state of a database is kept: a readable part made of the server and
// the path, with every character other than a letter, digit, "." or "-" as "_", then a hash of
// both texts, so that two databases never share it and it is a safe file name anywhere.
QString databaseStateId(const QString& server, const QString& database);

// "backup", "verify", "prune".
QString operationName(DatabaseState::Operation operation);
// "succeeded", "stopped", "failed".
QString outcomeName(const DatabaseState::Attempt& attempt);

// The state as a JSON object with stable keys (times in ISO 8601 with their offset, absent
// parts as null), and back. A record that does not read gives nothing.
QJsonObject stateToJson(const DatabaseState& state);
std::optional<DatabaseState> stateFromJson(const QJsonObject& object);

// "2026-12-30T22:00:01+03:00": the moment with the offset it was taken at ("Z" for UTC).
QString isoTime(const QDateTime& time);
