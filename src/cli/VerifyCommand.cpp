#include "cli/VerifyCommand.h"

#include "cli/ConsoleVerifyView.h"
#include "cli/ExitStatus.h"
#include "cli/FailureNotices.h"
#include "cli/PlainSettings.h"
#include "cli/RunSettings.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "common/TerminationSignals.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ServiceManager.h"
#include "verify/ServerFiles.h"
#include "verify/VerifyJob.h"

#include <QCoreApplication>

#include <utility>


VerifyCommand::VerifyCommand(QString settingsPath, Credentials credentials, QString backupFile, bool serverSeesLocalFiles)
    : m_settingsPath(std::move(settingsPath))
    , m_credentials(std::move(credentials))
    , m_backupFile(std::move(backupFile))
    , m_serverSeesLocalFiles(serverSeesLocalFiles)
{
}

int VerifyCommand::run()
{
    PlainSettings settings;
    if (!loadRunSettings(m_settingsPath, settings))
        return kUsageError;
    ActivityJournal journal(ActivityJournal::defaultPath());
    journal.nameRun(ActivityJournal::runOn(settings.serverName(), m_backupFile));
    return verifyBackupFile(settings, m_credentials, m_backupFile, journal, m_serverSeesLocalFiles) ? kSucceeded : kFailed;
}

bool verifyBackupFile(const PlainSettings& settings, const Credentials& credentials, const QString& backupFile,
                      ActivityJournal& journal, bool serverSeesLocalFiles)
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
    const VerifyOutcome outcome =
        job.run({settings.serverName(), credentials.login, credentials.password, backupFile});
    if (!outcome.passed)
        tellDesktopOfFailure(QStringLiteral("verify"), settings, credentials, outcome.failedLine, outcome.serverText);
    return outcome.passed;
}
