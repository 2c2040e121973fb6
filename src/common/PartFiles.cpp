/*
 * Keeps the held paths in one process-wide set behind one mutex, both made at first use; a path
 * held twice is gone after one release.
 */
#include "common/PartFiles.h"

#include <mutex>
#include <set>
#include <unistd.h>

namespace {

std::mutex& partFilesGuard()
{
    static std::mutex guard;
    return guard;
}

std::set<std::string>& partFiles()
{
    static std::set<std::string> files;
    return files;
}

} // namespace

void holdPartFile(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(partFilesGuard());
    partFiles().insert(path);
}

void releasePartFile(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(partFilesGuard());
    partFiles().erase(path);
}

// Waits for the mutex, so it belongs in an ordinary thread and not in a signal handler.
void removePartFiles()
{
    const std::lock_guard<std::mutex> lock(partFilesGuard());
    for (const std::string& path : partFiles())
        ::unlink(path.c_str());
    partFiles().clear();
}
