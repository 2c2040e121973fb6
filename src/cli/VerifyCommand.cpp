#include "cli/VerifyCommand.h"

#include "cli/ConsoleVerifyView.h"
#include "cli/ExitStatus.h"
#include "cli/FailureNotices.h"
#include "cli/RunSettings.h"
#include "cli/RunStops.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ServiceManager.h"
#include "settings/Settings.h"
#include "verify/ServerFiles.h"
#include "verify/VerifyJob.h"

#include <QCoreApplication>
#include <QFileInfo>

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
    ActivityJournal journal(ActivityJournal::defaultPath());
    // Until the settings read, the run is known only by its settings file.
    journal.nameRun(QFileInfo(m_settingsPath).absoluteFilePath());
    Settings settings;
    if (const std::optional<QString> refusal = loadRunSettings(m_settingsPath, settings))
        return refuseToStart(QStringLiteral("verify"), m_settingsPath, *refusal, journal);
    journal.nameRun(ActivityJournal::runOn(settings.server, m_backupFile));
    // Before the first call to the server: it starts the threads of the client library.
    const RunStops stops(journal);
    return verifyBackupFile(settings, m_credentials, m_backupFile, journal, m_serverSeesLocalFiles, stops);
}

int verifyBackupFile(const Settings& settings, const Credentials& credentials, const QString& backupFile,
                     ActivityJournal& journal, bool serverSeesLocalFiles, const RunStops& stops)
{
    fb::ServiceManager service(fb::kInterBaseClientName);
    ServerFiles files(settings.server, credentials.login, credentials.password,
                      serverSeesLocalFiles ? ServerFiles::Sharing::Claimed : ServerFiles::Sharing::Unknown);
    ConsoleVerifyView view(journal, stops);
    const SystemClock clock;
    VerifyJob job(service, files, view, clock, QCoreApplication::applicationPid());
    const VerifyOutcome outcome =
        job.run({settings.server, credentials.login, credentials.password, backupFile});
    if (outcome.passed)
        return kSucceeded;
    if (outcome.stopped)
        return stops.exitStatus();
    tellDesktopOfFailure(QStringLiteral("verify"), settings, credentials, outcome.failedLine, outcome.serverText);
    return kFailed;
}
