#pragma once

#include <QString>

#include <optional>

// The database a settings file names (its server and database lines), read as a run reads
// them, for the commands that look at what the runs of that database recorded.
struct SettingsDatabase {
    QString server;
    QString database;
};

// Nothing when the file loaded; else why it does not, in one line (as --backup refuses it).
std::optional<QString> readSettingsDatabase(const QString& path, SettingsDatabase& database);
