#include "cli/BackupCommand.h"

#include "backup/BackupRun.h"
#include "cli/Console.h"
#include "cli/ConsoleBackupView.h"
#include "cli/PlainSettings.h"
#include "common/Clock.h"
#include "firebird/ServiceManager.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>

#include <exception>
#include <utility>

namespace {

constexpr int kSucceeded = 0;
constexpr int kFailed = 1;
constexpr int kUnusableSettings = 2;

QString quoted(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

BackupCommand::BackupCommand(QString settingsPath, Credentials credentials)
    : m_settingsPath(std::move(settingsPath))
    , m_credentials(std::move(credentials))
{
}

int BackupCommand::run()
{
    // The window would start with its design values; a backup of BASE.GDB on localhost into
    // c:\ is never what a missing file meant.
    if (!QFileInfo(m_settingsPath).isFile()) {
        printError(errorLine(QStringLiteral("no settings file %1").arg(quoted(m_settingsPath))));
        return kUnusableSettings;
    }
    PlainSettings settings;
    try {
        loadSettings(settings, m_settingsPath);
    } catch (const std::exception& error) {
        printError(errorLine(QString::fromLocal8Bit(error.what())));
        return kUnusableSettings;
    }
    // Loading stopped at a time line: the fields after it, the backup folder among them, would
    // keep values the file does not hold.
    if (!settings.messages().isEmpty()) {
        printError(errorLine(QStringLiteral("the settings in %1 do not read: line 3 or 4 is no "
                                            "date and time in the current regional format")
                                 .arg(quoted(m_settingsPath))));
        return kUnusableSettings;
    }

    ConsoleBackupView view(settings, m_credentials);
    fb::ServiceManager service("gds32.dll");
    const SystemClock clock;
    try {
        return BackupRun(service, view, clock).run() ? kSucceeded : kFailed;
    } catch (const std::exception& error) {
        // A read the server refused: the window's general error handler would show this text.
        printError(errorLine(QString::fromLocal8Bit(error.what())));
        return kFailed;
    }
}
