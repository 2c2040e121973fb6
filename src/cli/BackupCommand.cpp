#include "cli/BackupCommand.h"

#include "backup/BackupRun.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/ConsoleBackupView.h"
#include "cli/FailureNotices.h"
#include "cli/PlainSettings.h"
#include "cli/RunSettings.h"
#include "cli/RunStops.h"
#include "cli/VerifyCommand.h"
#include "common/ActivityJournal.h"
#include "common/Clock.h"
#include "firebird/ServiceManager.h"

#include <exception>
#include <utility>


BackupCommand::BackupCommand(QString settingsPath, Credentials credentials, bool verifyAfter)
    : m_settingsPath(std::move(settingsPath))
    , m_credentials(std::move(credentials))
    , m_verifyAfter(verifyAfter)
{
}

int BackupCommand::run()
{
    PlainSettings settings;
    if (!loadRunSettings(m_settingsPath, settings))
        return kUsageError;

    ActivityJournal journal(ActivityJournal::defaultPath());
    // Before the first call to the server: it starts the threads of the client library.
    const RunStops stops(journal);
    ConsoleBackupView view(settings, m_credentials, journal, stops);
    fb::ServiceManager service("gds32.dll");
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
    if (backup.stoppedBeforeStart()) {
        stops.tell(QStringLiteral("stopped by %1 before the backup began: no file was written").arg(stops.signalName()));
        return stops.exitStatus();
    }
    if (!saved) {
        tellDesktopOfFailure(QStringLiteral("backup"), settings, m_credentials, view.lastLine(), serverText);
        return kFailed;
    }
    // The server has ended its part: the file is whole, and no verify begins after a stop.
    if (stops.requested()) {
        stops.tell(QStringLiteral("stopped by %1: the backup file %2 was written whole%3")
                       .arg(stops.signalName(), backup.backupFile(),
                            m_verifyAfter ? QStringLiteral(", and not verified") : QString()));
        return stops.exitStatus();
    }
    if (m_verifyAfter)
        return verifyBackupFile(settings, m_credentials, backup.backupFile(), journal, stops);
    return kSucceeded;
}
