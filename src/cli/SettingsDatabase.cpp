/*
 * Reads a settings file by the same rules as a run and keeps only server and database; a refusal
 * leaves `database` untouched.
 */
#include "cli/SettingsDatabase.h"

#include "cli/RunSettings.h"
#include "settings/Settings.h"

std::optional<QString> readSettingsDatabase(const QString& path, SettingsDatabase& database)
{
    Settings settings;
    if (const std::optional<QString> refusal = loadRunSettings(path, settings))
        return refusal;
    database = {settings.server, settings.database};
    return std::nullopt;
}
