#pragma once

#include "gbk/BackupContents.h"

#include <QString>

#include <cstdint>
#include <string>

class QIODevice;

// Whether a backup file (.gbk) holds a whole backup, judged from the backup format's own records
// without a server: the header, then every record and attribute as a restore reads them, up to
// the end record. A server restores a file cut short without a word (Firebird 3 through the
// service manager), so the only proof that nothing is missing is a walk to the end record. What
// follows it is never read: Firebird rounds its last write up to a 512-byte block, but a restore
// reads the file as a stream and stops at the end record, so a copy that lost some of that
// padding restores whole, and is whole. The same walk lists the tables, views and indexes the
// records name, so that what a restore brought back can be held against the backup.
struct BackupFileVerdict {
    enum class Kind {
        Whole, // the records reach the end record
        Cut, // the file ends before that: part of the backup is missing
        Damaged, // a record or attribute no backup of this format holds
        CannotJudge, // a file this check does not read; the server may still restore it
    };

    Kind kind = Kind::CannotJudge;
    std::string reason; // why, in English, for every kind but Whole
    int format = 0; // the header's format number, 0 when there is none
    std::uint64_t recordsEnd = 0; // Whole: the bytes up to and including the end record
    BackupContents contents; // what the records read name; all of it only when Whole
};

// Formats 2 to 11 (Firebird 1.0 to 5.0), plain or transportable, run-length compressed or not.
// A file compressed with gbak -zip, encrypted with -crypt or -keyname, of another format number,
// one part of a split backup, or a later volume of a multi-volume one cannot be judged, and
// neither can a file this process may not read. Whatever the walk meets is the verdict, with its
// reason: a file the check cannot read is no failure of the check.
BackupFileVerdict checkBackupFile(const QString& path);

// The same for a device open for reading at its start, which can seek (a file, a buffer); any
// other device cannot be judged.
BackupFileVerdict checkBackup(QIODevice& device);
