#include "settings/SettingsFile.h"

#include "common/DateTimeText.h"
#include "settings/SettingsLines.h"
#include "settings/SettingsView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>

namespace {

using LineFault = SettingsReading::LineFault;

const QString kReadFailureMessage =
    QStringLiteral("Ошибка чтения настроек , после закрытия настройки пересохранятся");
const QString kCannotOpen = QStringLiteral("Не удаётся открыть файл");
const QString kCannotCreate = QStringLiteral("Не удаётся создать файл");

// Six lines never come near this; a file past it is no settings file, and its text would take
// the log's layout minutes or the whole memory.
constexpr qint64 kLargestFile = 1024 * 1024;

// An exception carries bytes, so the message goes through toLocal8Bit, UTF-8 on Linux under any
// locale (Qt 6 takes no other 8-bit encoding there, not even under LC_ALL=C); the general error
// handler (TF_Backup::runGuarded) decodes every message the same way.
[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const QString message = QStringLiteral("%1 \"%2\": %3").arg(what, fullPath, reason);
    throw std::runtime_error(message.toLocal8Bit().toStdString());
}

// The reason the window gives for a path where no settings file can be.
QString notAFileReason(SettingsPathKind kind)
{
    switch (kind) {
    case SettingsPathKind::Folder:
        return QStringLiteral("это папка, а не файл");
    case SettingsPathKind::Fifo:
        return QStringLiteral("это именованный канал, а не файл");
    case SettingsPathKind::Socket:
        return QStringLiteral("это сокет, а не файл");
    case SettingsPathKind::Device:
        return QStringLiteral("это устройство, а не файл");
    case SettingsPathKind::Nothing:
    case SettingsPathKind::RegularFile:
    case SettingsPathKind::Unknown:
        break;
    }
    return {};
}

// UTF-16 begins with its byte-order mark, or, for text in Latin letters without one, with a NUL
// byte beside the first letter.
bool looksLikeUtf16(const QByteArray& content)
{
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        return true;
    return content.size() >= 2 && (content.at(0) == '\0') != (content.at(1) == '\0');
}

// The text is read the way the log reads it, fromLocal8Bit: UTF-8, whatever the locale. A line
// that is not UTF-8 would come back with U+FFFD in place of its bytes, and the next close would
// write those instead.
bool decodes(const QByteArray& line)
{
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(line);
    return !decoder.hasError();
}

// Sets the lines on the controls, each on its own: a line that does not read leaves its control
// as it was and tells the reading so, and the lines after it load all the same.
class LineLoader {
public:
    LineLoader(SettingsView& view, const QStringList& lines, const QList<QByteArray>& bytes, SettingsReading& reading)
        : m_view(view), m_lines(lines), m_bytes(bytes), m_reading(reading)
    {
    }

    // A field that would cut the text keeps what it held.
    void text(int number, QString (SettingsView::*get)() const, void (SettingsView::*set)(const QString&),
              bool trimmed = false)
    {
        if (!isText(number))
            return;
        const QString line = trimmed ? lineAt(m_lines, number).trimmed() : lineAt(m_lines, number);
        const QString held = (m_view.*get)();
        (m_view.*set)(line);
        if ((m_view.*get)() == line)
            return;
        (m_view.*set)(held);
        m_reading.lines.append({number, LineFault::NotHeld});
    }

    void dateTime(int number, void (SettingsView::*set)(const QDateTime&), const regional::Formats& formats)
    {
        if (!isText(number))
            return;
        if (const auto value = regional::parseDateTimeText(lineAt(m_lines, number), formats))
            (m_view.*set)(*value);
        else
            m_reading.lines.append({number, LineFault::NotDateTime});
    }

    // The comparisons are exact: "in" or "IN " select no mode.
    void mode(int number)
    {
        if (!isText(number))
            return;
        const QString mode = lineAt(m_lines, number);
        m_view.setDailySelected(mode == QLatin1String("IN"));
        m_view.setIntervalSelected(mode == QLatin1String("ALL"));
    }

private:
    bool isText(int number)
    {
        if (decodes(lineAt(m_bytes, number)))
            return true;
        m_reading.lines.append({number, LineFault::NotText});
        return false;
    }

    SettingsView& m_view;
    const QStringList& m_lines;
    const QList<QByteArray>& m_bytes;
    SettingsReading& m_reading;
};

// Blanks around a server name are never part of it; a copied name often brings them along.
void applyLines(SettingsView& view, const QByteArray& content, SettingsReading& reading)
{
    const QStringList lines = splitLines(view.logText());
    const QList<QByteArray> bytes = splitLines(content);
    reading.lineCount = int(lines.size()); // a MiB holds no more lines than an int counts
    const regional::Formats formats = regional::currentFormats();
    LineLoader load(view, lines, bytes, reading);
    load.text(1, &SettingsView::serverName, &SettingsView::setServerName, true);
    load.text(2, &SettingsView::databaseFile, &SettingsView::setDatabaseFile);
    load.dateTime(3, &SettingsView::setDailyTime, formats);
    load.dateTime(4, &SettingsView::setInterval, formats);
    load.mode(5);
    load.text(6, &SettingsView::backupFolder, &SettingsView::setBackupFolder);
}

// Writes to the end even when the system takes part of the data at a time; the failing call is
// the one that carries the system's reason.
bool writeAll(QSaveFile& file, const QByteArray& content)
{
    qint64 written = 0;
    while (written < content.size()) {
        const qint64 n = file.write(content.constData() + written, content.size() - written);
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

QString settingsFilePath(const QString& programFolder)
{
    const QString name = QStringLiteral("setings.ini");
    return programFolder.endsWith(u'/') ? programFolder + name : programFolder + u'/' + name;
}

SettingsPathKind settingsPathKind(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SettingsPathKind::Nothing : SettingsPathKind::Unknown;
    if (S_ISREG(status.st_mode))
        return SettingsPathKind::RegularFile;
    if (S_ISDIR(status.st_mode))
        return SettingsPathKind::Folder;
    if (S_ISFIFO(status.st_mode))
        return SettingsPathKind::Fifo;
    if (S_ISSOCK(status.st_mode))
        return SettingsPathKind::Socket;
    return SettingsPathKind::Device;
}

SettingsReading loadSettings(SettingsView& view, const QString& path)
{
    SettingsReading reading;
    const SettingsPathKind kind = settingsPathKind(path);
    if (kind == SettingsPathKind::Nothing || kind == SettingsPathKind::Folder)
        return reading;
    // Opening a FIFO would wait for a writer, and a close would put a regular file in its place.
    if (kind != SettingsPathKind::RegularFile && kind != SettingsPathKind::Unknown)
        fail(kCannotOpen, path, notAFileReason(kind));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(kCannotOpen, path, file.errorString());
    // Read to one byte past the limit rather than trusting the size the system gives.
    const QByteArray content = file.read(kLargestFile + 1);
    file.close();
    if (content.size() > kLargestFile)
        reading.fileFault = SettingsReading::FileFault::TooLarge;
    else if (looksLikeUtf16(content))
        reading.fileFault = SettingsReading::FileFault::Utf16;
    if (reading.fileFault != SettingsReading::FileFault::None) {
        view.message(kReadFailureMessage);
        return reading;
    }
    view.setLogText(QString::fromLocal8Bit(content));

    applyLines(view, content, reading);
    if (!reading.whole())
        view.message(kReadFailureMessage);
    view.clearLog();
    return reading;
}

void saveSettings(SettingsView& view, const QString& path)
{
    view.clearLog();
    for (const QString& line : composeSettingsLines(view, regional::currentFormats()))
        view.appendLog(line);

    const QByteArray content = view.logText().toLocal8Bit();
    const SettingsPathKind kind = settingsPathKind(path);
    if (kind == SettingsPathKind::Nothing) {
        // A --settings file in a folder still to be made; where something else is in the way,
        // the write below gives the system's reason.
        QDir().mkpath(QFileInfo(path).absolutePath());
    } else if (kind == SettingsPathKind::RegularFile || kind == SettingsPathKind::Unknown) {
        // A settings file the user may not write stays as it is, even where the folder would
        // let a new file take its place.
        QFile existing(path);
        if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
            fail(kCannotCreate, path, existing.errorString());
    } else {
        fail(kCannotCreate, path, notAFileReason(kind));
    }
    QSaveFile file(path);
    // The settings file of a folder that takes no new files but lets this one be written is
    // written in place; only that case gives up the one-step replacement.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a write the disk refuses fails here rather than unnoticed in commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeAll(file, content)
        || !file.commit())
        fail(kCannotCreate, path, file.errorString());
}
