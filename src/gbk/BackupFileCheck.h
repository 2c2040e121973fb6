#pragma once

#include <QString>

#include <cstdint>
#include <string>

class QIODevice;

// Whether a backup file (.gbk) holds a whole backup, judged from the backup format's own records
// without a server: the header, then every record and attribute as a restore reads them, up to
// the end record, and the block that end record was written in. A server restores a file cut
// short without a word (Firebird 3 through the service manager), so the only proof that nothing
// is missing is a walk to the end record.
struct BackupFileVerdict {
    enum class Kind {
        Whole,       // the records reach the end record, and its block is complete
        Cut,         // the file ends before that: part of the backup is missing
        Damaged,     // a record or attribute no backup of this format holds
        CannotJudge, // a file this check does not read; the server may still restore it
    };

    Kind kind = Kind::CannotJudge;
    std::string reason;            // why, in English, for every kind but Whole
    int format = 0;                // the header's format number, 0 when there is none
    std::uint64_t recordsEnd = 0;  // Whole: the bytes up to and including the end record
};

// Formats 2 to 11 (Firebird 1.0 to 5.0), plain or transportable, run-length compressed or not.
// A file compressed with gbak -zip, encrypted with -crypt or -keyname, of another format number,
// one part of a split backup, or a later volume of a multi-volume one cannot be judged, and
// neither can a file this process may not read.
BackupFileVerdict checkBackupFile(const QString& path);

// The same for a device open for reading at its start, which can seek (a file, a buffer); any
// other device cannot be judged.
BackupFileVerdict checkBackup(QIODevice& device);

// Firebird writes a backup in whole blocks of this many bytes: the end record lies in the last
// one, and the bytes after it are whatever the write buffer held.
constexpr std::uint64_t kBackupBlockSize = 512;
