#pragma once

#include "common/Connection.h"
#include "state/StateRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What one backup of the window leaves in the state record of the database its fields name, as a
// run without a window leaves it: a success with the file (its size where this machine sees the
// server's files) and how long it took, or a failed attempt with its failing line. The window
// shows nothing of it; the result is the line for the journal when the record cannot be kept.
struct WindowBackupOutcome {
    QDateTime began;
    double durationSeconds = 0;
    bool saved = false;
    QString file; // the saved file
    QString failingLine; // the line that says why it failed
};

std::optional<QString> recordWindowBackup(
    const StateRecord& record, const Connection& connection, const WindowBackupOutcome& outcome);
