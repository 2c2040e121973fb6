#pragma once

#include <QList>
#include <QString>

class SettingsView;

// "setings.ini" in the given folder of the running program.
QString settingsFilePath(const QString& programFolder);

// What stands at a settings path; stat's answer, so a link counts as what it leads to. Unknown:
// stat itself was refused (a folder on the way that may not be searched), and opening or writing
// the file gives the system's reason.
enum class SettingsPathKind { Nothing, RegularFile, Folder, Fifo, Socket, Device, Unknown };
SettingsPathKind settingsPathKind(const QString& path);

// What a load found that it could not take, beyond a file that cannot be opened at all.
struct SettingsReading {
    enum class FileFault {
        None,
        TooLarge, // over 1 MiB: no settings file is that large
        Utf16,    // the bytes of UTF-16 text, which reads as no line of settings
    };
    enum class LineFault {
        NotText,     // bytes that do not decode as UTF-8
        NotDateTime, // a time line that is no date-time text, an empty or missing one included
        NotHeld,     // more than the window's field holds
    };
    struct Line {
        int number;
        LineFault fault;
        bool operator==(const Line& other) const { return number == other.number && fault == other.fault; }
    };

    FileFault fileFault = FileFault::None;
    int lineCount = 0; // the lines of the file's text, the ignored ones after the sixth included
    QList<Line> lines; // in the order of the file

    bool whole() const { return fileFault == FileFault::None && lines.isEmpty(); }
};

// Loads the file at `path` into the view through its activity log, which is empty afterwards.
// No file there (or a folder of that name) leaves every control as it is, silently. A line that
// does not read leaves its own control as it was and shows the read-failure message once; every
// other line still loads. A file over 1 MiB or of UTF-16 text shows the message and sets nothing.
// Throws std::runtime_error naming the path and the reason when something other than a regular
// file or a folder stands there, or when the file cannot be opened; the controls are untouched
// then.
SettingsReading loadSettings(SettingsView& view, const QString& path);

// Replaces the activity log with the settings lines and writes its whole text to `path`, making
// its folder first when there is none. The file is replaced in one step, so a failed write leaves
// the previous one whole. A file there that the user may not write is refused, whatever the
// folder allows, and so is anything that is not a regular file (a folder, a FIFO, a device).
// Throws std::runtime_error naming the path and the reason when it cannot be written; the log
// keeps the settings lines then.
void saveSettings(SettingsView& view, const QString& path);
