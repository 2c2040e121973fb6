#pragma once

#include <QString>

#include <string_view>

// A backup file on this machine as its bytes arrive: written under a part name of its folder
// (".dbbackup-XXXXXX.part", mode 0600, never a backup's name), and given its backup name only
// once it is whole and on the disk. Until then, however the run ends (a failure, a stop, an
// exception on the way, the program ended at once by a second signal), the part file is removed:
// a backup name never holds a partial file.
class LocalBackupFile {
public:
    // The folder must exist. Throws Failure with the system's text when the part file cannot be
    // made there.
    explicit LocalBackupFile(const QString& folder);
    ~LocalBackupFile();
    LocalBackupFile(const LocalBackupFile&) = delete;
    LocalBackupFile& operator=(const LocalBackupFile&) = delete;

    // Throws Failure with the system's text (a full disk, a file-size limit).
    void append(std::string_view bytes);

    // Flushes the file to the disk, checks it is a whole backup, renames it to backupFile (a
    // path in the same folder) and flushes the folder. A file the check finds cut short or
    // damaged is removed and not named: Failure says why; so does a failed flush or rename.
    void keepAs(const QString& backupFile);

private:
    void syncFolder() const;

    QString m_folder;
    QString m_partPath;
    int m_descriptor = -1;
    bool m_kept = false;
};
