/*
 * Tells whether the backup's bytes must be sent from here, by actually opening the file for
 * reading.
 */
#include "cli/LocalVerify.h"

#include "verify/ServerFiles.h"

#include <QFile>
#include <QFileInfo>

bool streamsFromHere(const QString& serverName, const QString& backupFile)
{
    if (serverIsThisMachine(serverName) || !QFileInfo(backupFile).isFile())
        return false;
    QFile file(backupFile);
    return file.open(QIODevice::ReadOnly);
}
