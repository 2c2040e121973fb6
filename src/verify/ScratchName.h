#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The scratch database a verify restores a backup file into: in the file's own folder on the
// server (the server can write there, it wrote the backup), named after the file so that a
// leftover tells whose it was, and unique per run by the time and the process id:
// "/b/back_up1.gbk" at 2026-12-30 10:02:03 in process 4242 gives
// "/b/back_up1.verify-20261230-100203-4242.fdb". A name `taken` says is in use gets "-2", "-3"...
// The folder ends at the last "/" or "\", so a Windows server's path works alike.
QString scratchDatabaseName(const QString& backupFile, const QDateTime& now, qint64 processId,
    const std::function<bool(const QString&)>& taken);
