#include "cli/LocalVerify.h"

#include "verify/ServerFiles.h"

#include <QFile>
#include <QFileInfo>

bool streamsFromHere(ServerFiles& files, const QString& backupFile)
{
    if (!QFileInfo(backupFile).isFile())
        return false;
    if (QFile file(backupFile); !file.open(QIODevice::ReadOnly))
        return false;
    return !files.seesThisMachinesFiles();
}
