#include "cli/VerifyCommand.h"

#include "cli/ConsoleVerifyView.h"
#include "cli/ExitStatus.h"
#include "cli/FailureNotices.h"
#include "cli/PlainSettings.h"
#include "cli/RunSettings.h"
#include "cli/RunStops.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "firebird/ServiceManager.h"
#include "verify/ServerFiles.h"
#include "verify/VerifyJob.h"

#include <QCoreApplication>

#include <utility>


VerifyCommand::VerifyCommand(QString settingsPath, Credentials credentials, QString backupFile)
    : m_settingsPath(std::move(settingsPath))
    , m_credentials(std::move(credentials))
    , m_backupFile(std::move(backupFile))
{
}

int VerifyCommand::run()
{
    PlainSettings settings;
    if (!loadRunSettings(m_settingsPath, settings))
        return kUsageError;
    ActivityJournal journal(ActivityJournal::defaultPath());
    // Before the first call to the server: it starts the threads of the client library.
    const RunStops stops(journal);
    return verifyBackupFile(settings, m_credentials, m_backupFile, journal, stops);
}

int verifyBackupFile(const PlainSettings& settings, const Credentials& credentials, const QString& backupFile,
                     ActivityJournal& journal, const RunStops& stops)
{
    fb::ServiceManager service("gds32.dll");
    ServerFiles files(settings.serverName(), credentials.login, credentials.password);
    ConsoleVerifyView view(journal, stops);
    const SystemClock clock;
    VerifyJob job(service, files, view, clock, QCoreApplication::applicationPid());
    const VerifyOutcome outcome =
        job.run({settings.serverName(), credentials.login, credentials.password, backupFile});
    if (outcome.passed)
        return kSucceeded;
    if (outcome.stopped)
        return stops.exitStatus();
    tellDesktopOfFailure(QStringLiteral("verify"), settings, credentials, outcome.failedLine, outcome.serverText);
    return kFailed;
}
