#include "settings/SettingsText.h"

#include "common/DateTimeText.h"
#include "common/LineBreaks.h"
#include "settings/SettingsLines.h"

#include <QStringDecoder>

namespace {

using LineFault = SettingsReading::LineFault;

// UTF-16 begins with its byte-order mark, or, for text in Latin letters without one, with a NUL
// byte beside the first letter.
bool looksLikeUtf16(const QByteArray& content)
{
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        return true;
    return content.size() >= 2 && (content.at(0) == '\0') != (content.at(1) == '\0');
}

// The text is decoded as fromLocal8Bit decodes it: UTF-8, whatever the locale. A line that is
// not UTF-8 would come back with U+FFFD in place of its bytes, and the next close would write
// those instead.
bool decodes(const QByteArray& line)
{
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(line);
    return !decoder.hasError();
}

// Takes the lines into the settings, each on its own: a line that does not read leaves its
// value as it was and tells the reading so, and the lines after it read all the same.
class LineReader {
public:
    LineReader(const QStringList& lines, const QList<QByteArray>& bytes, SettingsReading& reading)
        : m_lines(lines)
        , m_bytes(bytes)
        , m_reading(reading)
    {
    }

    // Blanks around a server name are never part of it; a copied name often brings them along.
    enum class Blanks { Kept, Trimmed };

    void text(int number, QString& value, Blanks blanks = Blanks::Kept)
    {
        if (!isText(number))
            return;
        const QString line =
            blanks == Blanks::Trimmed ? lineAt(m_lines, number).trimmed() : lineAt(m_lines, number);
        if (line.size() > kLongestSettingsText) {
            m_reading.lines.append({number, LineFault::NotHeld});
            return;
        }
        value = line;
    }

    void dateTime(int number, QDateTime& value, const regional::Formats& formats)
    {
        if (!isText(number))
            return;
        if (const auto read = regional::parseDateTimeText(lineAt(m_lines, number), formats))
            value = *read;
        else
            m_reading.lines.append({number, LineFault::NotDateTime});
    }

    // The comparisons are exact: "in" or "IN " select no schedule.
    void mode(int number, ScheduleMode& value)
    {
        if (!isText(number))
            return;
        const QString mode = lineAt(m_lines, number);
        if (mode == QLatin1String("IN"))
            value = ScheduleMode::Daily;
        else if (mode == QLatin1String("ALL"))
            value = ScheduleMode::Interval;
        else
            value = ScheduleMode::None;
    }

private:
    bool isText(int number)
    {
        if (decodes(lineAt(m_bytes, number)))
            return true;
        m_reading.lines.append({number, LineFault::NotText});
        return false;
    }

    const QStringList& m_lines;
    const QList<QByteArray>& m_bytes;
    SettingsReading& m_reading;
};

} // namespace

SettingsReading readSettings(const QByteArray& content, const Settings& held)
{
    SettingsReading reading;
    reading.settings = held;
    if (content.size() > kLargestSettingsFile) {
        reading.fileFault = SettingsReading::FileFault::TooLarge;
        return reading;
    }
    if (looksLikeUtf16(content)) {
        reading.fileFault = SettingsReading::FileFault::Utf16;
        return reading;
    }

    const QStringList lines = splitLines(QString::fromLocal8Bit(content));
    const QList<QByteArray> bytes = splitLines(content);
    reading.lineCount = int(lines.size()); // a MiB holds no more lines than an int counts
    const regional::Formats formats = regional::currentFormats();
    Settings& settings = reading.settings;
    LineReader read(lines, bytes, reading);
    read.text(1, settings.server, LineReader::Blanks::Trimmed);
    read.text(2, settings.database);
    read.dateTime(3, settings.dailyTime, formats);
    read.dateTime(4, settings.interval, formats);
    read.mode(5, settings.schedule);
    read.text(6, settings.backupFolder);
    return reading;
}

// A line break pasted into a field would split the file, and the next start would read every
// line after it in the wrong place.
QStringList settingsLines(const Settings& settings, const regional::Formats& formats)
{
    QStringList lines;
    lines.append(breaksAsBlanks(settings.server));
    lines.append(breaksAsBlanks(settings.database));
    lines.append(regional::dateTimeText(settings.dailyTime, formats));
    lines.append(regional::dateTimeText(settings.interval, formats));
    if (settings.schedule == ScheduleMode::Daily)
        lines.append(QStringLiteral("IN"));
    if (settings.schedule == ScheduleMode::Interval)
        lines.append(QStringLiteral("ALL"));
    lines.append(breaksAsBlanks(settings.backupFolder));
    return lines;
}

QByteArray writeSettings(const Settings& settings)
{
    QString text;
    for (const QString& line : settingsLines(settings, regional::currentFormats()))
        text += line + QStringLiteral("\r\n");
    return text.toLocal8Bit();
}
