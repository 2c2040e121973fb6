#include "cli/BackupCommand.h"

#include "backup/BackupRun.h"
#include "cli/Console.h"
#include "cli/ConsoleBackupView.h"
#include "cli/ExitStatus.h"
#include "cli/FailureNotices.h"
#include "cli/PruneCommand.h"
#include "cli/RunRecord.h"
#include "cli/RunStart.h"
#include "cli/RunStops.h"
#include "cli/VerifyCommand.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "common/Connection.h"
#include "common/Failure.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ServiceManager.h"
#include "settings/Settings.h"

#include <QFileInfo>

#include <exception>
#include <utility>

BackupCommand::BackupCommand(QString settingsPath, Credentials credentials, bool verifyAfter,
    bool serverSeesLocalFiles, DrillOptions drill, RunReporting reporting, QString localFolder,
    KeepPolicy keep, bool dryRun)
    : m_settingsPath(std::move(settingsPath))
    , m_credentials(std::move(credentials))
    , m_verifyAfter(verifyAfter)
    , m_serverSeesLocalFiles(serverSeesLocalFiles)
    , m_drill(drill)
    , m_reporting(std::move(reporting))
    , m_localFolder(std::move(localFolder))
    , m_keep(keep)
    , m_dryRun(dryRun)
{
}

int BackupCommand::run()
{
    RunStart start(DatabaseState::Operation::Backup, m_settingsPath, m_reporting, m_credentials);
    if (const std::optional<int> refused = start.loadSettings())
        return *refused;
    ActivityJournal& journal = start.journal;
    RunRecord& record = start.record;
    const Settings& settings = start.settings;
    journal.nameRun(ActivityJournal::runOn(settings.server, settings.database));
    if (!m_localFolder.isEmpty() && !QFileInfo(m_localFolder).isDir()) {
        const QString refusal = QStringLiteral(
            "the folder %1 does not exist on this machine: nothing was sent to the server")
                                    .arg(m_localFolder);
        tellFailure(journal, refusal);
        tellDesktopOfFailure(QStringLiteral("backup"), settings, m_credentials, refusal, QString());
        return record.failed(settings, refusal, kFailed);
    }

    // Before the first call to the server: it starts the threads of the client library.
    const RunStops stops(journal);
    record.started();
    ConsoleBackupView view(journal, stops);
    fb::ServiceManager service(fb::kInterBaseClientName);
    const SystemClock clock;
    BackupRun backup = m_localFolder.isEmpty()
        ? BackupRun(service, view, clock)
        : BackupRun(BackupRun::StreamedHere{}, service, view, clock);
    const Connection connection{
        settings.server, settings.database, m_credentials.login, m_credentials.password};
    bool saved = false;
    QString serverText;
    try {
        saved =
            backup.run(connection, m_localFolder.isEmpty() ? settings.backupFolder : m_localFolder);
        serverText = view.refusal();
    } catch (const std::exception& error) {
        // A read the server refused, or a record of backup names that cannot be kept: the
        // window's general error handler would show this text.
        serverText = failureText(error);
        tellFailure(journal, serverText);
    }
    if (backup.stoppedBeforeStart()) {
        const QString line =
            QStringLiteral("stopped by %1 before the backup began: no file was written")
                .arg(stops.signalName());
        stops.tell(line);
        return record.stopped(settings, line, stops.exitStatus());
    }
    // A stop during a stream ends the stream: no file was saved.
    if (!saved && stops.requested()) {
        const QString line = QStringLiteral("stopped by %1 during the stream: no file was saved")
                                 .arg(stops.signalName());
        stops.tell(line);
        return record.stopped(settings, line, stops.exitStatus());
    }
    if (!saved) {
        tellDesktopOfFailure(
            QStringLiteral("backup"), settings, m_credentials, view.lastLine(), serverText);
        return record.failed(
            settings, view.lastLine().isEmpty() ? serverText : view.lastLine(), kFailed);
    }
    // The server has ended its part: the file is whole, and no verify begins after a stop.
    if (stops.requested()) {
        const QString line =
            QStringLiteral("stopped by %1: the backup file %2 was written whole%3")
                .arg(stops.signalName(), backup.backupFile(),
                    m_verifyAfter ? QStringLiteral(", and not verified") : QString());
        stops.tell(line);
        return record.stopped(settings, line, stops.exitStatus());
    }
    // A file streamed here is this machine's: its size is known.
    record.saved(settings, backup.backupFile(), m_serverSeesLocalFiles || !m_localFolder.isEmpty());
    if (m_verifyAfter) {
        const int status = record.verifyEnded(settings, backup.backupFile(),
            verifyBackupFile(settings, m_credentials, backup.backupFile(), journal,
                m_serverSeesLocalFiles, stops, m_drill, !m_localFolder.isEmpty()),
            stops, !m_keep.isEmpty());
        if (status != kSucceeded)
            return status;
    }
    // A verify that passed and ends the run has pinged its success.
    if (m_keep.isEmpty())
        return m_verifyAfter ? kSucceeded : record.succeeded(kSucceeded);
    const QStringList failures = pruneBackups(
        settings, m_credentials, m_localFolder, m_keep, backup.backupFile(), m_dryRun, journal);
    if (failures.isEmpty())
        return record.succeeded(kSucceeded);
    // The backup stands: its line was printed, the record keeps it as the last good one. The
    // run still failed, and says in a line of its own which part did.
    const QString line =
        QStringLiteral("the backup %1 was saved, but its keep policy failed: see the lines before")
            .arg(backup.backupFile());
    tellFailure(journal, line);
    tellDesktopOfFailure(
        QStringLiteral("prune"), settings, m_credentials, line, failures.join(u'\n'));
    return record.failedAfterSaving(line, kFailed);
}
