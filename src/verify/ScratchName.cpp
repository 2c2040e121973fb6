/*
 * Builds a name from the backup file's path, the time and the process id, then counts up until
 * `taken` refuses none.
 */
#include "verify/ScratchName.h"

#include <algorithm>

QString scratchDatabaseName(const QString& backupFile, const QDateTime& now, qint64 processId,
    const std::function<bool(const QString&)>& taken)
{
    const qsizetype nameStart = std::max(backupFile.lastIndexOf(QLatin1Char('/')),
                                    backupFile.lastIndexOf(QLatin1Char('\\')))
        + 1;
    QString stem = backupFile;
    const qsizetype dot = backupFile.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the first character of the file name starts an extension: "/b.d/back" and
    // "/b/.gbk" stay whole.
    if (dot > nameStart)
        stem.truncate(dot);
    const QString base = stem + QStringLiteral(".verify-")
        + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-')
        + QString::number(processId);
    const QString extension = QStringLiteral(".fdb");
    QString name = base + extension;
    for (int n = 2; taken(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n) + extension;
    return name;
}
