/*
 * Hands an open QFile to a restore as a pull callback; at the end of the file it returns 0 bytes
 * and throws nothing.
 */
#include "verify/FileSource.h"

#include "common/Failure.h"

#include <QFile>

fb::BackupSource fileSource(QFile& file)
{
    return [&file](char* buffer, std::size_t capacity) {
        const qint64 read = file.read(buffer, static_cast<qint64>(capacity));
        if (read < 0)
            throw Failure(
                QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        return static_cast<std::size_t>(read);
    };
}
