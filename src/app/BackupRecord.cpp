/*
 * Stores a window backup's outcome in the state record and turns a std::exception on the way into
 * a line for the caller instead of letting it escape.
 */
#include "app/BackupRecord.h"

#include "common/Failure.h"
#include "verify/ServerFiles.h"

#include <exception>

std::optional<QString> recordWindowBackup(
    const StateRecord& record, const Connection& connection, const WindowBackupOutcome& outcome)
{
    // The size lookup is covered too: if it throws, recordSuccess is not reached.
    try {
        if (outcome.saved) {
            ServerFiles files(connection.server, connection.login, connection.password);
            record.recordSuccess(connection.server, connection.database,
                {outcome.began, outcome.file, files.sizeOf(outcome.file), outcome.durationSeconds});
        } else {
            record.recordAttempt(connection.server, connection.database,
                {outcome.began, DatabaseState::Operation::Backup, false, outcome.failingLine});
        }
    } catch (const std::exception& error) {
        return QStringLiteral("the outcome of this backup was not recorded: %1")
            .arg(failureText(error));
    }
    return std::nullopt;
}
