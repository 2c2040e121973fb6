#include "state/WholeFile.h"

#include "common/Failure.h"

#include <QSaveFile>

#include <stdexcept>

void replaceWholeFile(
    const QString& path, const QByteArray& content, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses fails here rather than unnoticed in commit(),
    // which flushes the file to the disk before the rename.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && file.setPermissions(permissions) && file.write(content) == content.size()
        && file.commit();
    if (!written)
        throw Failure("Cannot write " + path + QStringLiteral(": ") + file.errorString());
}
