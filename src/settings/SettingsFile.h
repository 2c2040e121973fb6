#pragma once

#include <QString>

class SettingsView;

// "setings.ini" in the given folder of the running program.
QString settingsFilePath(const QString& programFolder);

// Loads the file at `path` into the view through its activity log, which is empty afterwards.
// No file there (or a folder of that name) leaves every control as it is, silently. A line 3 or
// 4 that is no date-time text stops the loading at that line and shows a message; what was set
// before it stays. A file larger than 1 MiB shows the same message and sets nothing. Throws std::runtime_error naming the path and the system's reason when the
// file exists but cannot be opened; the controls are untouched then.
void loadSettings(SettingsView& view, const QString& path);

// Replaces the activity log with the settings lines and writes its whole text to `path`. The
// file is replaced in one step, so a failed write leaves the previous one whole. A file there
// that the user may not write is refused, whatever the folder allows. Throws
// std::runtime_error naming the path and the system's reason when it cannot be written; the
// log keeps the settings lines then.
void saveSettings(SettingsView& view, const QString& path);
