#include "settings/SettingsFile.h"

#include "common/Failure.h"
#include "settings/SettingsText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QString kCannotOpen = QStringLiteral("Не удаётся открыть файл");
const QString kCannotCreate = QStringLiteral("Не удаётся создать файл");

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const QString message = QStringLiteral("%1 \"%2\": %3").arg(what, fullPath, reason);
    throw Failure(message);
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
        return errno == ENOENT || errno == ENOTDIR ? SettingsPathKind::Nothing
                                                   : SettingsPathKind::Unknown;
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

std::optional<QByteArray> readSettingsFile(const QString& path)
{
    const SettingsPathKind kind = settingsPathKind(path);
    if (kind == SettingsPathKind::Nothing || kind == SettingsPathKind::Folder)
        return std::nullopt;
    // Opening a FIFO would wait for a writer, and a close would put a regular file in its place.
    if (kind != SettingsPathKind::RegularFile && kind != SettingsPathKind::Unknown)
        fail(kCannotOpen, path, notAFileReason(kind));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(kCannotOpen, path, file.errorString());
    // Read to one byte past the limit rather than trusting the size the system gives.
    return file.read(kLargestSettingsFile + 1);
}

void writeSettingsFile(const QString& path, const QByteArray& content)
{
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
