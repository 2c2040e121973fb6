/*
 * Works out the program's folders from the environment, with the password database behind HOME,
 * and makes them on request. The path functions only build names and touch no folder;
 * makeOwnerOnlyFolder does the creating, from the topmost missing folder down.
 */
#include "common/UserFolders.h"

#include "common/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kLargestEntry = 1024 * 1024;

// The entry's strings lie in the buffer, so it doubles while the call answers ERANGE: from 16384
// bytes, six doublings reach the limit. Without an entry the result is empty.
QString passwordDatabaseHome()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
        && buffer.size() < kLargestEntry)
        buffer.resize(buffer.size() * 2);
    return found != nullptr ? QFile::decodeName(found->pw_dir) : QString();
}

QString absoluteVariable(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}

} // namespace

QString userHome()
{
    const QString home = absoluteVariable("HOME");
    return home.isEmpty() ? passwordDatabaseHome() : home;
}

// With base "/x" this gives "/x/dbbackup"; an empty or relative base such as "x" gives the folder
// under home.
QString programFolderIn(const QString& base, const QString& home, const QString& fallback)
{
    return (QDir::isAbsolutePath(base) ? base : home + u'/' + fallback)
        + QStringLiteral("/dbbackup");
}

QString userStateFolder()
{
    return programFolderIn(
        qEnvironmentVariable("XDG_STATE_HOME"), userHome(), QStringLiteral(".local/state"));
}

QString userCoordinationFolder()
{
    // An empty base is not absolute, which forces the fallback.
    return programFolderIn(QString(), userHome(), QStringLiteral(".local/state"));
}

bool makeOwnerOnlyFolder(const QString& folder, QString& reason)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    // The root is its own parent, which ends the recursion.
    if (parent != info.absoluteFilePath() && !makeOwnerOnlyFolder(parent, reason))
        return false;
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) == 0)
        return true;
    // Kept at once, because the folder check below may change errno.
    const int error = errno;
    // Another run may have made the same folder a moment before.
    if (error == EEXIST && QFileInfo(folder).isDir())
        return true;
    reason = QStringLiteral("the folder %1 cannot be made: %2")
                 .arg(QDir::toNativeSeparators(folder), systemErrorText(error));
    return false;
}
