#include "settings/SettingsFile.h"

#include "common/DateTimeText.h"
#include "settings/SettingsLines.h"
#include "settings/SettingsView.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace {

const QString kReadFailureMessage =
    QStringLiteral("Ошибка чтения настроек , после закрытия настройки пересохранятся");

// Six lines never come near this; a file past it is no settings file, and its text would take
// the log's layout minutes or the whole memory.
constexpr qint64 kLargestFile = 1024 * 1024;

// An exception carries bytes, so the message goes in the locale's 8-bit encoding, the one the
// client library's own texts come in too; the general error handler (TF_Backup::runGuarded)
// decodes every message that way.
[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const QString message = QStringLiteral("%1 \"%2\": %3").arg(what, fullPath, reason);
    throw std::runtime_error(message.toLocal8Bit().toStdString());
}

// Sets the controls line by line, in this order, and stops at the first line that does not
// read; false then.
bool applyLines(SettingsView& view, const QStringList& lines, const regional::Formats& formats)
{
    view.setServerName(lineAt(lines, 1));
    view.setDatabaseFile(lineAt(lines, 2));

    const auto dailyTime = regional::parseDateTimeText(lineAt(lines, 3), formats);
    if (!dailyTime)
        return false;
    view.setDailyTime(*dailyTime);

    const auto interval = regional::parseDateTimeText(lineAt(lines, 4), formats);
    if (!interval)
        return false;
    view.setInterval(*interval);

    const QString mode = lineAt(lines, 5);
    view.setDailySelected(mode == QLatin1String("IN"));
    view.setIntervalSelected(mode == QLatin1String("ALL"));
    view.setBackupFolder(lineAt(lines, 6));
    return true;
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

void loadSettings(SettingsView& view, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Не удаётся открыть файл"), path, file.errorString());
    // Read to one byte past the limit rather than trusting the size the system gives.
    const QByteArray content = file.read(kLargestFile + 1);
    file.close();
    if (content.size() > kLargestFile) {
        view.message(kReadFailureMessage);
        return;
    }
    view.setLogText(QString::fromLocal8Bit(content));

    if (!applyLines(view, splitLines(view.logText()), regional::currentFormats()))
        view.message(kReadFailureMessage);
    view.clearLog();
}

void saveSettings(SettingsView& view, const QString& path)
{
    view.clearLog();
    for (const QString& line : composeSettingsLines(view, regional::currentFormats()))
        view.appendLog(line);

    const QByteArray content = view.logText().toLocal8Bit();
    // A settings file the user may not write stays as it is, even where the folder would let a
    // new file take its place.
    if (QFileInfo(path).isFile()) {
        QFile existing(path);
        if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
            fail(QStringLiteral("Не удаётся создать файл"), path, existing.errorString());
    }
    QSaveFile file(path);
    // The settings file of a folder that takes no new files but lets this one be written is
    // written in place; only that case gives up the one-step replacement.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a write the disk refuses fails here rather than unnoticed in commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeAll(file, content)
        || !file.commit())
        fail(QStringLiteral("Не удаётся создать файл"), path, file.errorString());
}
