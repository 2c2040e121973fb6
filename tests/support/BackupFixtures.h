#pragma once

#include "gbk/BackupFileCheck.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>
#include <string>

// The check of a backup file, run on bytes held in memory.
inline BackupFileVerdict check(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return checkBackup(buffer);
}

// A backup file of tests/gbk/fixtures (DBBACKUP_GBK_FIXTURES); throws when it is not there.
inline QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(DBBACKUP_GBK_FIXTURES "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("no fixture ") + name);
    return file.readAll();
}
