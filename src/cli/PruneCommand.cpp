/*
 * Applies the keep policy to one database's backups, either in a local folder or in the settings'
 * backup folder. PruneCommand::run loads the settings, names the run in the journal and hands over
 * to pruneBackups, which checks the folder, removes files and returns the failures. An empty list
 * means success, and run turns it into the exit status.
 */
#include "cli/PruneCommand.h"

#include "backup/LocalPrune.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/RunStart.h"
#include "common/ActivityJournal.h"
#include "common/DatabasePath.h"
#include "common/DateTimeText.h"
#include "settings/Settings.h"
#include "verify/ServerFiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <utility>

namespace {

// Why the settings' backup folder cannot be pruned from here, or nothing when it can.
std::optional<QString> serverFolderRefusal(const Settings& settings, const Credentials& credentials)
{
    const QString& folder = settings.backupFolder;
    const QString cannot = QStringLiteral("the server's folder %1 is not pruned: ").arg(folder);
    // Comes before the server is asked, since an empty folder needs no answer from it.
    if (folder.trimmed().isEmpty())
        return QStringLiteral("the settings name no backup folder: nothing is pruned");
    ServerFiles files(settings.server, credentials.login, credentials.password);
    if (!files.seesThisMachinesFiles())
        return cannot
            + QStringLiteral(
                "it is not on this machine, and the service manager cannot remove files");
    const QFileInfo info(folder);
    // On Unix, removing a file takes write access to its folder, not to the file, so the folder is
    // what is tested.
    if (!info.isDir() || !info.isWritable())
        return cannot
            + QStringLiteral(
                "this user may not remove files there, and the service manager cannot remove "
                "files");
    return std::nullopt;
}

} // namespace

PruneCommand::PruneCommand(QString settingsPath, Credentials credentials, QString localFolder,
    KeepPolicy policy, bool dryRun, RunReporting reporting)
    : m_settingsPath(std::move(settingsPath))
    , m_credentials(std::move(credentials))
    , m_localFolder(std::move(localFolder))
    , m_policy(policy)
    , m_dryRun(dryRun)
    , m_reporting(std::move(reporting))
{
}

int PruneCommand::run()
{
    RunStart start(DatabaseState::Operation::Prune, m_settingsPath, m_reporting, m_credentials);
    // A status from loading ends the run here, before the journal is named after a database and
    // before a start is recorded.
    if (const std::optional<int> refused = start.loadSettings())
        return *refused;
    ActivityJournal& journal = start.journal;
    RunRecord& record = start.record;
    const Settings& settings = start.settings;
    journal.nameRun(ActivityJournal::runOn(settings.server, settings.database));
    record.started();
    // The empty name is justMade: a prune on its own follows no backup, so no file is exempt from
    // the rules.
    const QStringList failures = pruneBackups(
        settings, m_credentials, m_localFolder, m_policy, QString(), m_dryRun, journal);
    const int status = failures.isEmpty() ? kSucceeded : kFailed;
    // A dry run removes nothing: it is no prune to record.
    if (m_dryRun)
        return status;
    // The message names the folder that was really pruned, by the same choice that pruneBackups
    // makes.
    return record.attemptEnded(settings, status == kSucceeded,
        QStringLiteral("prune of %1 failed: see the lines before")
            .arg(m_localFolder.isEmpty() ? settings.backupFolder : m_localFolder),
        status);
}

QStringList pruneBackups(const Settings& settings, const Credentials& credentials,
    const QString& localFolder, const KeepPolicy& policy, const QString& justMade, bool dryRun,
    ActivityJournal& journal)
{
    // An empty localFolder means the settings' folder, which has to pass the server checks; a
    // named one only has to exist here.
    if (localFolder.isEmpty()) {
        if (const std::optional<QString> refusal = serverFolderRefusal(settings, credentials)) {
            tellFailure(journal, *refusal);
            // The refusal is returned as a failure, so that the caller does not take an untouched
            // folder for a finished prune.
            return {*refusal};
        }
    } else if (!QFileInfo(localFolder).isDir()) {
        const QString refusal =
            QStringLiteral("the folder %1 does not exist on this machine: nothing is pruned")
                .arg(localFolder);
        tellFailure(journal, refusal);
        return {refusal};
    }
    // Server and database path go along because the policy is meant for this database's backups
    // alone; the path is in the form the server gets.
    const LocalPrune prune{localFolder.isEmpty() ? settings.backupFolder : localFolder,
        settings.server, serverDatabasePath(settings.database), policy, justMade, dryRun};
    // Lines are told through the callback as the prune reports them, while the failures come back
    // together at the end.
    const QStringList failed = pruneLocalBackups(prune, [&journal](const QString& line) {
        tellStamped(journal, QStringLiteral("prune: ") + line);
    });
    // Among the lines of the kept and the removed, a failure is easily missed.
    for (const QString& line : failed)
        printError(errorLine(QStringLiteral("prune: ") + line));
    return failed;
}
