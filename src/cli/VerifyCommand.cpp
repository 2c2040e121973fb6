#include "cli/VerifyCommand.h"

#include "backup/BackupNameRecord.h"
#include "backup/BackupRun.h"
#include "cli/Console.h"
#include "cli/ConsoleVerifyView.h"
#include "cli/ExitStatus.h"
#include "cli/FailureNotices.h"
#include "cli/LatestBackup.h"
#include "cli/LocalVerify.h"
#include "cli/RunRecord.h"
#include "cli/RunStart.h"
#include "cli/RunStops.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "common/DatabasePath.h"
#include "common/Failure.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ServiceManager.h"
#include "settings/Settings.h"
#include "verify/LiveCounts.h"
#include "verify/ScratchChecks.h"
#include "verify/ServerFiles.h"
#include "verify/VerifyJob.h"

#include <QCoreApplication>

#include <utility>

VerifyCommand::VerifyCommand(QString settingsPath, Credentials credentials, QString backupFile,
    bool serverSeesLocalFiles, DrillOptions drill, RunReporting reporting, QString localFolder)
    : m_settingsPath(std::move(settingsPath))
    , m_credentials(std::move(credentials))
    , m_backupFile(std::move(backupFile))
    , m_serverSeesLocalFiles(serverSeesLocalFiles)
    , m_drill(drill)
    , m_reporting(std::move(reporting))
    , m_localFolder(std::move(localFolder))
{
}

int VerifyCommand::run()
{
    RunStart start(DatabaseState::Operation::Verify, m_settingsPath, m_reporting, m_credentials);
    if (const std::optional<int> refused = start.loadSettings())
        return *refused;
    ActivityJournal& journal = start.journal;
    RunRecord& record = start.record;
    const Settings& settings = start.settings;
    // Before the first call to the server: it starts the threads of the client library.
    const RunStops stops(journal);
    record.started();
    QString backupFile = m_backupFile;
    // The backup run gave the folder its separator before it named the file.
    const QString folder =
        m_localFolder.isEmpty() ? settings.backupFolder : withFinalSeparator(m_localFolder);
    if (m_drill.latest) {
        const std::optional<QString> latest =
            latestBackupFile(settings, folder, m_credentials, journal);
        if (!latest)
            return record.failed(
                settings, QStringLiteral("no backup of the database to verify"), kFailed);
        backupFile = *latest;
    }
    journal.nameRun(ActivityJournal::runOn(settings.server, backupFile));
    const VerifyOutcome outcome = verifyBackupFile(settings, m_credentials, backupFile, journal,
        m_serverSeesLocalFiles, stops, m_drill, !m_localFolder.isEmpty());
    if (m_drill.latest && !outcome.passed && !outcome.stopped)
        tellNewestBackupFailed(settings, folder, backupFile, journal);
    return record.verifyEnded(settings, backupFile, outcome, stops);
}

int exitStatusOf(const VerifyOutcome& outcome, const RunStops& stops)
{
    if (outcome.passed)
        return kSucceeded;
    return outcome.stopped ? stops.exitStatus() : kFailed;
}

VerifyOutcome verifyBackupFile(const Settings& settings, const Credentials& credentials,
    const QString& backupFile, ActivityJournal& journal, bool serverSeesLocalFiles,
    const RunStops& stops, const DrillOptions& drill, bool fileIsHere)
{
    fb::ServiceManager service(fb::kInterBaseClientName);
    ServerFiles files(settings.server, credentials.login, credentials.password,
        serverSeesLocalFiles ? ServerFiles::Sharing::Claimed : ServerFiles::Sharing::Unknown);
    ConsoleVerifyView view(journal, stops);
    const SystemClock clock;
    VerifyJob job(service, files, view, clock, QCoreApplication::applicationPid());
    ScratchDatabaseCheck scratchCheck(settings.server, credentials.login, credentials.password);
    job.addScratchCheck(scratchCheck);
    // The live database as the backup named it.
    LiveCountCheck liveCounts(settings.server,
        databaseConnectionString(settings.server, settings.database), credentials.login,
        credentials.password, drill.tolerancePercent);
    if (drill.compareLive)
        job.addScratchCheck(liveCounts);
    const bool streamed = fileIsHere || streamsFromHere(settings.server, backupFile);
    const VerifyOutcome outcome = job.run({settings.server, credentials.login, credentials.password,
        backupFile, streamed, settings.backupFolder});
    // The newest verified backup is one no keep policy removes.
    if (outcome.passed) {
        try {
            BackupNameRecord().recordVerifyPassed(
                backupFile, settings.server, serverDatabasePath(settings.database));
        } catch (const std::exception& error) {
            tellFailure(journal, failureText(error));
        }
    }
    // A stop is the user's own doing, not a failure to be told of.
    if (!outcome.passed && !outcome.stopped)
        tellDesktopOfFailure(QStringLiteral("verify"), settings, credentials, outcome.failedLine,
            outcome.serverText);
    return outcome;
}
