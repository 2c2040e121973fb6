#include "cli/VerifyCommand.h"

#include "cli/ConsoleVerifyView.h"
#include "cli/ExitStatus.h"
#include "cli/FailureNotices.h"
#include "cli/LatestBackup.h"
#include "cli/PlainSettings.h"
#include "cli/RunSettings.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "common/DatabasePath.h"
#include "common/TerminationSignals.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ServiceManager.h"
#include "verify/LiveCounts.h"
#include "verify/ScratchChecks.h"
#include "verify/ServerFiles.h"
#include "verify/VerifyJob.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>


VerifyCommand::VerifyCommand(QString settingsPath, Credentials credentials, QString backupFile, bool serverSeesLocalFiles,
                             DrillOptions drill)
    : m_settingsPath(std::move(settingsPath))
    , m_credentials(std::move(credentials))
    , m_backupFile(std::move(backupFile))
    , m_serverSeesLocalFiles(serverSeesLocalFiles)
    , m_drill(drill)
{
}

int VerifyCommand::run()
{
    ActivityJournal journal(ActivityJournal::defaultPath());
    // Until the settings read, the run is known only by its settings file.
    journal.nameRun(QFileInfo(m_settingsPath).absoluteFilePath());
    PlainSettings settings;
    if (const std::optional<QString> refusal = loadRunSettings(m_settingsPath, settings))
        return refuseToStart(QStringLiteral("verify"), m_settingsPath, *refusal, journal);
    QString backupFile = m_backupFile;
    if (m_drill.latest) {
        const std::optional<QString> latest = latestBackupFile(settings, settings.backupFolder(), m_credentials, journal);
        if (!latest)
            return kFailed;
        backupFile = *latest;
    }
    journal.nameRun(ActivityJournal::runOn(settings.serverName(), backupFile));
    const VerifyOutcome outcome =
        verifyBackupFile(settings, m_credentials, backupFile, journal, m_serverSeesLocalFiles, m_drill);
    if (m_drill.latest && !outcome.passed && !outcome.stopped)
        tellNewestBackupFailed(backupFile, journal);
    return outcome.passed ? kSucceeded : kFailed;
}

VerifyOutcome verifyBackupFile(const PlainSettings& settings, const Credentials& credentials, const QString& backupFile,
                               ActivityJournal& journal, bool serverSeesLocalFiles, const DrillOptions& drill)
{
    // While the verify runs, a signal stops it with the scratch database dropped, rather than
    // ending the program and leaving the scratch behind.
    TerminationSignals terminationSignals;
    fb::ServiceManager service(fb::kInterBaseClientName);
    ServerFiles files(settings.serverName(), credentials.login, credentials.password,
                      serverSeesLocalFiles ? ServerFiles::Sharing::Claimed : ServerFiles::Sharing::Unknown);
    ConsoleVerifyView view(journal, terminationSignals);
    const SystemClock clock;
    VerifyJob job(service, files, view, clock, QCoreApplication::applicationPid());
    ScratchDatabaseCheck scratchCheck(settings.serverName(), credentials.login, credentials.password);
    job.addScratchCheck(scratchCheck);
    // The live database as the backup named it.
    LiveCountCheck liveCounts(settings.serverName(),
                              databaseConnectionString(settings.serverName(), settings.databaseFile()),
                              credentials.login, credentials.password, drill.tolerancePercent);
    if (drill.compareLive)
        job.addScratchCheck(liveCounts);
    const VerifyOutcome outcome =
        job.run({settings.serverName(), credentials.login, credentials.password, backupFile});
    // A stop is the user's own doing, not a failure to be told of.
    if (!outcome.passed && !outcome.stopped)
        tellDesktopOfFailure(QStringLiteral("verify"), settings, credentials, outcome.failedLine, outcome.serverText);
    return outcome;
}
