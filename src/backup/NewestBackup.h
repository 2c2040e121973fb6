#pragma once

#include "backup/BackupNameRecord.h"

#include <QVector>

#include <optional>

// The backup a drill takes of what the record knows of a database: the newest file no run is
// writing now. Names are ordered by their last use; of two used at one moment the longer one is
// the later (a name of the same minute with a suffix was taken after the one without), then the
// greater.
struct NewestBackup {
    std::optional<RecordedBackupName> newest;
    // Newer names a run is writing now, newest first: their files may not be whole yet.
    QVector<RecordedBackupName> beingWritten;
};

NewestBackup newestBackup(QVector<RecordedBackupName> names);
