#pragma once

#include "backup/BackupNameRecord.h"
#include "backup/KeepPolicy.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>

// Applies a keep policy to one database's backups in one folder on this machine: only the files
// the record of backup names holds for that database there and that are there now, so never a
// file this program did not make, nor another database's. A name a run holds now is left out,
// and kept. The file just made and the newest backup whose verify passed are kept whatever the
// rules say (decideKeeping). Each file gets one line through
// `tell`, kept or removed and why; a dry run removes nothing and says what it would remove. A
// removal that fails is told and the rest goes on. Returns the lines of the removals that failed
// (as told), none when every removal asked for was made.
struct LocalPrune {
    QString folder;
    QString serverName;
    QString databaseName; // as the record keeps it (serverDatabasePath)
    KeepPolicy policy;
    QString justMade; // the file a run just made, or empty
    bool dryRun = false;
};

QStringList pruneLocalBackups(const LocalPrune& prune,
    const std::function<void(const QString& line)>& tell,
    const BackupNameRecord& names = BackupNameRecord(),
    const QTimeZone& zone = QTimeZone::systemTimeZone());
