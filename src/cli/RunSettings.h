#pragma once

#include <QString>

#include <optional>

struct Settings;

// Reads the settings file of a run without a window into `settings`. What keeps the run from the
// settings it means is refused: the result is the reason, in one line, and nothing when the file
// read. So are no file (the window would start with its design values, and a backup of BASE.GDB
// on localhost into c:\ is never what it meant), a folder, FIFO, socket or device in its place,
// a file that cannot be opened, one over 1 MiB, of UTF-16 text, empty or of fewer than five
// lines, and a line other than the two time lines that is not UTF-8 text. A time line that does
// not read is told in a line on standard error and the run goes on: no run without a window uses
// them.
std::optional<QString> loadRunSettings(const QString& path, Settings& settings);
