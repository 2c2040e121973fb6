/*
 * Picks the backup that a verify of the newest one takes, and reports when that one fails. Both
 * functions look names up in the record by folder, server and the database path as the server gets
 * it, so the folder itself is not listed here. What they find is told through one helper that
 * marks each line as a verify line.
 */
#include "cli/LatestBackup.h"

#include "backup/NewestBackup.h"
#include "cli/Console.h"
#include "cli/FailureNotices.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "common/DatabasePath.h"
#include "common/DateTimeText.h"
#include "settings/Settings.h"

namespace {

QString tellVerifyLine(ActivityJournal& journal, const QString& text)
{
    return tellStamped(journal, QStringLiteral("verify: ") + text);
}

} // namespace

std::optional<QString> latestBackupFile(const Settings& settings, const QString& folder,
    const Credentials& credentials, ActivityJournal& journal, const BackupNameRecord& record)
{
    const QString database = ActivityJournal::runOn(settings.server, settings.database);
    // The names are kept as the backup run sent them to the server.
    const NewestBackup found = newestBackup(
        record.namesUsedIn(folder, settings.server, serverDatabasePath(settings.database)));
    for (const RecordedBackupName& written : found.beingWritten) {
        tellVerifyLine(journal,
            QStringLiteral("%1 passed over: a backup run is writing it now").arg(written.file));
    }
    if (found.newest) {
        tellVerifyLine(journal,
            QStringLiteral("newest backup of %1 in %2: %3")
                .arg(database, folder, found.newest->file));
        return found.newest->file;
    }
    // The told line is kept because the desktop notice repeats it as the failed line; there is no
    // server text to go with it.
    const QString none = tellVerifyLine(journal,
        folder.trimmed().isEmpty()
            ? QStringLiteral("the settings name no backup folder: no backup of %1 to verify")
                  .arg(database)
            : QStringLiteral(
                "no backup of %1 in %2 is in this user's record of backup names: nothing "
                "to verify")
                  .arg(database, folder));
    tellDesktopOfFailure(QStringLiteral("verify"), settings, credentials, none, {});
    return std::nullopt;
}

void tellNewestBackupFailed(const Settings& settings, const QString& folder, const QString& file,
    ActivityJournal& journal, const BackupNameRecord& record)
{
    // Points into the names list below, so that list must stay unchanged until the message is
    // built.
    const RecordedBackupName* olderVerified = nullptr;
    const QVector<RecordedBackupName> names =
        record.namesUsedIn(folder, settings.server, serverDatabasePath(settings.database));
    for (const RecordedBackupName& name : names) {
        // Newest goes by last use, not by when the verify passed: a backup used on Tuesday wins
        // over one used on Monday, even if Monday's was verified later. The failed file is left
        // out, as it may have passed an earlier verify.
        if (name.file != file && name.verifyPassed.isValid()
            && (!olderVerified || name.lastUse > olderVerified->lastUse))
            olderVerified = &name;
    }
    const QString older = olderVerified
        ? QStringLiteral("the newest older backup whose verify passed is %1 (passed %2)")
              .arg(olderVerified->file,
                  regional::dateTimeText(olderVerified->verifyPassed, regional::currentFormats()))
        : QStringLiteral("no older backup is known to have passed its verify");
    tellVerifyLine(
        journal, QStringLiteral("the newest backup, %1, failed its verify; %2").arg(file, older));
}
