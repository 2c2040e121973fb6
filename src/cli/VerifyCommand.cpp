#include "cli/VerifyCommand.h"

#include "cli/ConsoleVerifyView.h"
#include "cli/ExitStatus.h"
#include "cli/FailureNotices.h"
#include "cli/PlainSettings.h"
#include "cli/RunSettings.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "common/TerminationSignals.h"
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
    ActivityJournal journal(ActivityJournal::defaultPath());
    PlainSettings settings;
    if (const std::optional<QString> refusal = loadRunSettings(m_settingsPath, settings))
        return refuseToStart(QStringLiteral("verify"), m_settingsPath, *refusal, journal);
    return verifyBackupFile(settings, m_credentials, m_backupFile, journal) ? kSucceeded : kFailed;
}

bool verifyBackupFile(const PlainSettings& settings, const Credentials& credentials, const QString& backupFile,
                      ActivityJournal& journal)
{
    // While the verify runs, a signal stops it with the scratch database dropped, rather than
    // ending the program and leaving the scratch behind.
    TerminationSignals terminationSignals;
    fb::ServiceManager service("gds32.dll");
    ServerFiles files(settings.serverName(), credentials.login, credentials.password);
    ConsoleVerifyView view(journal, terminationSignals);
    const SystemClock clock;
    VerifyJob job(service, files, view, clock, QCoreApplication::applicationPid());
    const VerifyOutcome outcome =
        job.run({settings.serverName(), credentials.login, credentials.password, backupFile});
    // A stop is the user's own doing, not a failure to be told of.
    if (!outcome.passed && !outcome.stopped)
        tellDesktopOfFailure(QStringLiteral("verify"), settings, credentials, outcome.failedLine, outcome.serverText);
    return outcome.passed;
}
