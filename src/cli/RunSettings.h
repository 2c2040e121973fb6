#pragma once

#include <QString>

#include <optional>

class PlainSettings;

// Loads the settings file of a run without a window. A missing file (the window would start
// with its design values, and a backup of BASE.GDB on localhost into c:\ is never what it
// meant), one that cannot be read, or one whose time lines do not read (the fields after them,
// the backup folder among them, would keep values the file does not hold) is refused: the
// result is the reason, in one line; nothing when the file loaded.
std::optional<QString> loadRunSettings(const QString& path, PlainSettings& settings);
