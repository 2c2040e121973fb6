#include "cli/RunSettings.h"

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

std::optional<QString> loadRunSettings(const QString& path, PlainSettings& settings)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("no settings file %1").arg(quoted(path));
    try {
        loadSettings(settings, path);
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
    if (!settings.messages().isEmpty()) {
        return QStringLiteral("the settings in %1 do not read: line 3 or 4 is no "
                              "date and time in the current regional format")
            .arg(quoted(path));
    }
    return std::nullopt;
}
