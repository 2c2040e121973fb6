/*
 * Writes a streamed backup to a hidden part file and turns it into the named backup at the end.
 * The constructor makes the part file, append adds bytes, and keepAs flushes, checks and renames
 * it, in that order. The kept flag tells the destructor whether the part file is still there to
 * remove. System failures are thrown as Failure with the errno text.
 */
#include "backup/LocalBackupFile.h"

#include "common/Failure.h"
#include "common/PartFiles.h"
#include "gbk/BackupFileCheck.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LocalBackupFile::LocalBackupFile(const QString& folder)
    : m_folder(QDir::cleanPath(folder))
{
    // A file-size limit (ulimit -f) must fail the write with its text, as a full disk does, and
    // not end the program by SIGXFSZ with the part file left behind.
    ::signal(SIGXFSZ, SIG_IGN);
    // The part file sits in the target folder, so the later rename stays within one folder and
    // replaces the name in a single step.
    QByteArray pattern = QFile::encodeName(m_folder + QStringLiteral("/.dbbackup-XXXXXX.part"));
    // mkostemps makes the file with mode 0600 whatever the umask.
    m_descriptor = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
    // The 5 passed above is the length of ".part", which must follow the six X characters;
    // mkostemps writes the chosen name back into pattern.
    if (m_descriptor < 0)
        throw Failure(
            QStringLiteral("cannot make a file in %1: %2").arg(m_folder, systemErrorText(errno)));
    m_partPath = QFile::decodeName(pattern);
    holdPartFile(pattern.toStdString());
}

LocalBackupFile::~LocalBackupFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (!m_kept) {
        const QByteArray path = QFile::encodeName(m_partPath);
        ::unlink(path.constData());
        releasePartFile(path.toStdString());
    }
}

void LocalBackupFile::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw Failure(
                QStringLiteral("cannot write %1: %2").arg(m_partPath, systemErrorText(errno)));
        // write may take fewer bytes than asked: if 4096 of 10000 are written, the loop goes on
        // with the remaining 5904.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void LocalBackupFile::keepAs(const QString& backupFile)
{
    if (::fsync(m_descriptor) != 0)
        throw Failure(QStringLiteral("cannot write %1 to the disk: %2")
                          .arg(m_partPath, systemErrorText(errno)));
    ::close(m_descriptor);
    // Keeps the destructor from closing the same number again, which might by then belong to
    // another file.
    m_descriptor = -1;
    const BackupFileVerdict verdict = checkBackupFile(m_partPath);
    // Only these two verdicts refuse the file; any other kind lets the rename go ahead.
    if (verdict.kind == BackupFileVerdict::Kind::Cut
        || verdict.kind == BackupFileVerdict::Kind::Damaged)
        throw Failure(QStringLiteral(
            "the streamed backup is not whole (%1): it was removed and not saved as %2")
                          .arg(QString::fromStdString(verdict.reason), backupFile));
    const QByteArray from = QFile::encodeName(m_partPath);
    if (::rename(from.constData(), QFile::encodeName(backupFile).constData()) != 0)
        throw Failure(QStringLiteral("cannot rename %1 to %2: %3")
                          .arg(m_partPath, backupFile, systemErrorText(errno)));
    // Set only after the rename worked, so an earlier throw leaves the destructor to unlink the
    // part file.
    m_kept = true;
    releasePartFile(from.toStdString());
    syncFolder();
}

// The rename is on the disk only once the folder is.
void LocalBackupFile::syncFolder() const
{
    const int folder =
        ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && ::fsync(folder) == 0;
    // Taken before close, which could replace the error of the failed open or fsync.
    const int error = errno;
    if (folder >= 0)
        ::close(folder);
    if (!synced)
        throw Failure(QStringLiteral("cannot write the folder %1 to the disk: %2")
                          .arg(m_folder, systemErrorText(error)));
}
