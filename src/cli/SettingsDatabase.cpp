#include "cli/SettingsDatabase.h"

#include "cli/PlainSettings.h"
#include "cli/RunSettings.h"

std::optional<QString> readSettingsDatabase(const QString& path, SettingsDatabase& database)
{
    PlainSettings settings;
    if (const std::optional<QString> refusal = loadRunSettings(path, settings))
        return refusal;
    database = {settings.serverName(), settings.databaseFile()};
    return std::nullopt;
}
