/*
 * Decides whether a settings file is fit for a run without a window, and words the reason when it
 * is not. loadRunSettings() asks in widening steps: what kind of thing the path is, whether its
 * bytes can be read, whether the whole looks like a settings file, and then which single lines are
 * at fault. The first step that refuses returns its reason; only the faults of single lines are
 * gathered into one.
 */
#include "cli/RunSettings.h"

#include "cli/Console.h"
#include "common/Failure.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <QStringList>

#include <exception>
#include <optional>

namespace {

using LineFault = SettingsReading::LineFault;

// A file the window writes has five lines (no mode selected) or six.
constexpr int kFewestLines = 5;

QString quoted(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// What stands in place of a settings file, or nothing when a file may be there.
std::optional<QString> notAFile(const QString& path)
{
    // Unknown passes like a regular file: the attempt to read it then gives the actual reason, if
    // there is one.
    switch (settingsPathKind(path)) {
    case SettingsPathKind::Nothing:
        return QStringLiteral("no settings file %1").arg(quoted(path));
    case SettingsPathKind::Folder:
        return QStringLiteral("%1 is a folder, not a settings file").arg(quoted(path));
    case SettingsPathKind::Fifo:
        return QStringLiteral("%1 is a FIFO (named pipe), not a settings file").arg(quoted(path));
    case SettingsPathKind::Socket:
        return QStringLiteral("%1 is a socket, not a settings file").arg(quoted(path));
    case SettingsPathKind::Device:
        return QStringLiteral("%1 is a device, not a settings file").arg(quoted(path));
    case SettingsPathKind::RegularFile:
    case SettingsPathKind::Unknown:
        break;
    }
    return std::nullopt;
}

// Why the file as a whole is no settings file, if it is not.
std::optional<QString> notSettings(const SettingsReading& reading)
{
    switch (reading.fileFault) {
    case SettingsReading::FileFault::TooLarge:
        return QStringLiteral("the file is larger than 1 MiB");
    case SettingsReading::FileFault::Utf16:
        return QStringLiteral("the file is UTF-16 text; settings files are UTF-8");
    case SettingsReading::FileFault::None:
        break;
    }
    if (reading.lineCount == 0)
        return QStringLiteral("the file is empty");
    if (reading.lineCount < kFewestLines)
        return QStringLiteral("the file ends after line %1; a settings file has five or six lines")
            .arg(reading.lineCount);
    return std::nullopt;
}

QString whatIsWrong(LineFault fault)
{
    switch (fault) {
    case LineFault::NotText:
        return QStringLiteral("is not UTF-8 text");
    case LineFault::NotDateTime:
        return QStringLiteral("is no date and time");
    case LineFault::NotHeld:
        break;
    }
    // NotHeld leaves the switch to arrive here, so every path returns a text.
    return QStringLiteral("is longer than its field holds");
}

// Tied to the order of lines in the file: if the time lines move there, these numbers must follow,
// or a bad time would stop the run.
bool isTimeLine(int number)
{
    return number == 3 || number == 4;
}

} // namespace

std::optional<QString> loadRunSettings(const QString& path, Settings& settings)
{
    if (const auto wrongKind = notAFile(path))
        return wrongKind;
    SettingsReading reading;
    try {
        // A file gone since the look above reads as an empty one.
        reading = readSettings(readSettingsFile(path).value_or(QByteArray()));
    } catch (const std::exception& error) {
        return failureText(error);
    }
    // Handed over before the checks below, so a refused file still gives the caller what was read
    // of it. RunRecord::notStarted() needs that to record the attempt under its database. After a
    // return further up `settings` is unchanged.
    settings = reading.settings;
    const QString doesNotRead =
        QStringLiteral("the settings in %1 do not read: ").arg(quoted(path));
    if (const auto reason = notSettings(reading))
        return doesNotRead + *reason;
    QStringList unusable;
    for (const SettingsReading::Line& line : reading.lines) {
        const QString fault = whatIsWrong(line.fault);
        if (isTimeLine(line.number)) {
            printError(errorLine(QStringLiteral("line %1 of %2 %3; this run does not use it")
                                     .arg(QString::number(line.number), quoted(path), fault)));
        } else {
            unusable << QStringLiteral("line %1 %2").arg(line.number).arg(fault);
        }
    }
    if (!unusable.isEmpty())
        return doesNotRead + unusable.join(QStringLiteral(", "));
    return std::nullopt;
}
