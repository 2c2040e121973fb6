#include "cli/RunSettings.h"

#include "cli/Console.h"
#include "cli/PlainSettings.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>

#include <exception>

namespace {

QString quoted(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

bool loadRunSettings(const QString& path, PlainSettings& settings)
{
    if (!QFileInfo(path).isFile()) {
        printError(errorLine(QStringLiteral("no settings file %1").arg(quoted(path))));
        return false;
    }
    try {
        loadSettings(settings, path);
    } catch (const std::exception& error) {
        printError(errorLine(QString::fromLocal8Bit(error.what())));
        return false;
    }
    if (!settings.messages().isEmpty()) {
        printError(errorLine(QStringLiteral("the settings in %1 do not read: line 3 or 4 is no "
                                            "date and time in the current regional format")
                                 .arg(quoted(path))));
        return false;
    }
    return true;
}
