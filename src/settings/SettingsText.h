#pragma once

#include "settings/Settings.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace regional {
struct Formats;
}

// No settings file comes near this; a file past it is none, and its text would take the log's
// layout minutes or the whole memory.
constexpr qint64 kLargestSettingsFile = 1024 * 1024;

// The longest text a field of the window holds, in UTF-16 code units: a line edit's own limit.
// A longer line would be cut there, and the next close would write the cut text.
constexpr int kLongestSettingsText = 32767;

// What a settings file says, and what of it could not be taken.
struct SettingsReading {
    enum class FileFault {
        None,
        TooLarge, // over kLargestSettingsFile
        Utf16, // the bytes of UTF-16 text, which reads as no line of settings
    };
    enum class LineFault {
        NotText, // bytes that do not decode as UTF-8
        NotDateTime, // a time line that is no date-time text, an empty or missing one included
        NotHeld, // longer than kLongestSettingsText
    };
    struct Line {
        int number;
        LineFault fault;
        bool operator==(const Line& other) const
        {
            return number == other.number && fault == other.fault;
        }
    };

    Settings settings;
    FileFault fileFault = FileFault::None;
    int lineCount = 0; // the lines of the file's text, the ignored ones after the sixth included
    QList<Line> lines; // in the order of the file

    bool whole() const { return fileFault == FileFault::None && lines.isEmpty(); }
};

// Reads the bytes of a settings file, its time lines in the formats of the process locale or
// any other locale's. A line that does not read keeps the value `held` has for it, and every
// other line still reads; a file over kLargestSettingsFile or of UTF-16 text keeps all of
// `held`. The server line is trimmed; the other texts are taken as they stand. A mode line
// other than exactly "IN" or "ALL" selects no schedule, and a file without lines past the
// fourth gives empty texts for them.
SettingsReading readSettings(const QByteArray& content, const Settings& held = Settings());

// The lines a close writes, in their order: server, database, daily time, interval, the mode
// ("IN", "ALL", or no line when neither schedule is on) and the backup folder. A line break in
// a text is written as a blank.
QStringList settingsLines(const Settings& settings, const regional::Formats& formats);

// The settings file's bytes: settingsLines in the formats of the process locale, each followed
// by CR LF, in UTF-8.
QByteArray writeSettings(const Settings& settings);
