#pragma once

#include "gbk/BackupFileCheck.h"

#include <QString>

#include <optional>

// The files of a verify on the server: the backup file's structure where this machine can read
// it, whether a file is there, and dropping the scratch database. The server may be another
// machine, whose files this one cannot see, or see other files at the same paths (a container):
// then nothing is known and only the server can tell.
class VerifyFiles {
public:
    virtual ~VerifyFiles() = default;

    // The structure check of the backup file; nullopt when the file cannot be read from here,
    // a verdict that cannot judge when what is here may not be the server's file.
    virtual std::optional<BackupFileVerdict> checkStructure(const QString& backupFile) = 0;
    // Whether a file is at the path on the server; nullopt when this machine cannot tell.
    virtual std::optional<bool> exists(const QString& path) = 0;
    // Drops the database through the server, which deletes its file; throws fb::Error with the
    // server's text when it cannot.
    virtual void drop(const QString& database) = 0;
};
