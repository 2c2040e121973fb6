#include "cli/BackupCommand.h"

#include "backup/BackupRun.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/ConsoleBackupView.h"
#include "cli/FailureNotices.h"
#include "cli/PlainSettings.h"
#include "cli/RunSettings.h"
#include "cli/VerifyCommand.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ServiceManager.h"

#include <QFileInfo>

#include <exception>
#include <utility>

BackupCommand::BackupCommand(QString settingsPath, Credentials credentials, bool verifyAfter, bool serverSeesLocalFiles,
                             DrillOptions drill)
    : m_settingsPath(std::move(settingsPath))
    , m_credentials(std::move(credentials))
    , m_verifyAfter(verifyAfter)
    , m_serverSeesLocalFiles(serverSeesLocalFiles)
    , m_drill(drill)
{
}

int BackupCommand::run()
{
    ActivityJournal journal(ActivityJournal::defaultPath());
    // Until the settings read, the run is known only by its settings file.
    journal.nameRun(QFileInfo(m_settingsPath).absoluteFilePath());
    PlainSettings settings;
    if (const std::optional<QString> refusal = loadRunSettings(m_settingsPath, settings))
        return refuseToStart(QStringLiteral("backup"), m_settingsPath, *refusal, journal);
    journal.nameRun(ActivityJournal::runOn(settings.serverName(), settings.databaseFile()));

    ConsoleBackupView view(settings, m_credentials, journal);
    fb::ServiceManager service(fb::kInterBaseClientName);
    const SystemClock clock;
    BackupRun backup(service, view, clock);
    bool saved = false;
    QString serverText;
    try {
        saved = backup.run();
        serverText = view.refusal();
    } catch (const std::exception& error) {
        // A read the server refused, or a record of backup names that cannot be kept: the
        // window's general error handler would show this text.
        serverText = QString::fromLocal8Bit(error.what());
        printError(errorLine(serverText));
        journal.append(serverText);
    }
    if (!saved) {
        tellDesktopOfFailure(QStringLiteral("backup"), settings, m_credentials, view.lastLine(), serverText);
        return kFailed;
    }
    if (m_verifyAfter
        && !verifyBackupFile(settings, m_credentials, backup.backupFile(), journal, m_serverSeesLocalFiles, m_drill)
                .passed)
        return kFailed;
    return kSucceeded;
}
