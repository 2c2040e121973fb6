/*
 * Opens or creates a lock file and takes an exclusive flock on it, either waiting or giving up at
 * once. Both ways share the same open and retry helpers, and success wraps the descriptor in an
 * object whose destructor closes it.
 */
#include "backup/FileLock.h"

#include "common/Failure.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

int openForLocking(const QString& path)
{
    int descriptor;
    do {
        descriptor =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// A signal (the client library catches SIGTERM and SIGINT) may cut a wait short.
int lockRetryingOnSignals(int descriptor, int operation)
{
    int result;
    do {
        result = ::flock(descriptor, operation);
    } while (result < 0 && errno == EINTR);
    return result;
}

[[noreturn]] void fail(const char* what, const QString& path)
{
    // Copied first, because building the message could itself change errno.
    const int error = errno;
    throw Failure(
        QStringLiteral("Cannot %1 %2: %3").arg(QLatin1String(what), path, systemErrorText(error)));
}

} // namespace

FileLock FileLock::acquire(const QString& path)
{
    const int descriptor = openForLocking(path);
    if (descriptor < 0)
        fail("open", path);
    if (lockRetryingOnSignals(descriptor, LOCK_EX) < 0) {
        // close may overwrite errno, so the flock error is kept across it and put back for fail to
        // read.
        const int reason = errno;
        ::close(descriptor);
        errno = reason;
        fail("lock", path);
    }
    return FileLock(descriptor);
}

std::optional<FileLock> FileLock::tryAcquire(const QString& path)
{
    const int descriptor = openForLocking(path);
    if (descriptor < 0)
        return std::nullopt;
    // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK, which is not retried.
    if (lockRetryingOnSignals(descriptor, LOCK_EX | LOCK_NB) < 0) {
        ::close(descriptor);
        return std::nullopt;
    }
    return FileLock(descriptor);
}

// The source is left with -1, so its destructor closes nothing and the lock has one owner.
FileLock::FileLock(FileLock&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

// Closing the file ends the lock.
FileLock::~FileLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
