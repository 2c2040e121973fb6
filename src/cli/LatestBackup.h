#pragma once

#include "backup/BackupNameRecord.h"
#include "cli/EnvironmentCredentials.h"

#include <QString>

#include <optional>

class ActivityJournal;
struct Settings;

// --verify --latest: the newest backup of the settings' database in `folder` that this user's
// runs made, as the record of backup names knows them (see backup/NewestBackup.h), told in a
// verify line on standard output and in the journal. A newer one a backup run is writing now is
// passed over, in a line of its own. With none, a line says so, the desktop hears of it as of a
// failed verify, and nothing comes back.
std::optional<QString> latestBackupFile(const Settings& settings, const QString& folder,
    const Credentials& credentials, ActivityJournal& journal,
    const BackupNameRecord& record = BackupNameRecord());

// The line after the newest backup failed its verify: which file, and the newest older one whose
// verify passed, as the record of backup names in `folder` knows it, if there is one.
void tellNewestBackupFailed(const Settings& settings, const QString& folder, const QString& file,
    ActivityJournal& journal, const BackupNameRecord& record = BackupNameRecord());
