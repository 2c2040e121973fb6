#pragma once

#include <QString>

#include <optional>

// An exclusive lock on a file (flock), held for as long as this lives. The lock belongs to the
// open file, so two holders in one process exclude each other just as two processes do, and
// the system lets go of it when the process ends, however it ends.
class FileLock {
public:
    // Opens the file, making it when missing, and waits until the lock is free. Throws Failure
    // naming the file and the system's reason.
    static FileLock acquire(const QString& path);
    // The lock if it is free at once; nothing if another holds it or the file cannot be opened.
    static std::optional<FileLock> tryAcquire(const QString& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int descriptor)
        : m_descriptor(descriptor)
    {
    }

    int m_descriptor = -1;
};
