#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// "setings.ini" in the given folder of the running program.
QString settingsFilePath(const QString& programFolder);

// What stands at a settings path; stat's answer, so a link counts as what it leads to. Unknown:
// stat itself was refused (a folder on the way that may not be searched), and opening or writing
// the file gives the system's reason.
enum class SettingsPathKind { Nothing, RegularFile, Folder, Fifo, Socket, Device, Unknown };
SettingsPathKind settingsPathKind(const QString& path);

// The bytes of the settings file at `path`, to one byte past kLargestSettingsFile; nothing when
// no file is there (or a folder of that name). Throws Failure naming the path and the
// reason when something other than a regular file or a folder stands there, or when the file
// cannot be opened.
std::optional<QByteArray> readSettingsFile(const QString& path);

// Writes `content` to `path`, making its folder first when there is none. The file is replaced
// in one step, so a failed write leaves the previous one whole. A file there that the user may
// not write is refused, whatever the folder allows, and so is anything that is not a regular
// file (a folder, a FIFO, a device). Throws Failure naming the path and the reason
// when it cannot be written.
void writeSettingsFile(const QString& path, const QByteArray& content);
