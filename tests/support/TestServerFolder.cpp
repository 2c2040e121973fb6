/*
 * Makes a temporary folder with a unique name inside the server's work folder and opens it, and
 * each folder made below it, to all users, because QTemporaryDir leaves its folder to its owner
 * alone.
 */
#include "support/TestServerFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

constexpr QFileDevice::Permissions kEveryoneMayWrite = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

void openToTheServer(const QString& folder)
{
    if (!QFile::setPermissions(folder, kEveryoneMayWrite))
        throw std::runtime_error(
            "cannot open " + folder.toStdString() + " for the server to write");
}

} // namespace

TestServerFolder::TestServerFolder(const TestServer& server, const QString& stem)
    : m_dir(server.workDir() + QLatin1Char('/') + stem + QStringLiteral("-XXXXXX"))
{
    if (!m_dir.isValid()) {
        throw std::runtime_error("cannot make a folder in " + server.workDir().toStdString() + ": "
            + m_dir.errorString().toStdString());
    }
    openToTheServer(m_dir.path());
}

QStringList TestServerFolder::backupFiles() const
{
    return QDir(m_dir.path()).entryList({QStringLiteral("back_up*.gbk")}, QDir::Files, QDir::Name);
}

QString TestServerFolder::makeFolder(const QString& relativePath) const
{
    const QString folder = QDir::cleanPath(filePath(relativePath));
    // cleanPath has resolved the ".." steps by now, so "a/../../escaped" fails this test as a
    // sibling of the folder. An empty path fails too: it gives the folder itself, without the
    // slash.
    if (!folder.startsWith(m_dir.path() + QLatin1Char('/')))
        throw std::runtime_error(
            relativePath.toStdString() + " is not below " + m_dir.path().toStdString());
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make " + folder.toStdString());
    // mkpath can make several levels at once, under the umask. For "backups/daily" this opens
    // daily, then backups; the prefix test above ensures the climb ends at the top.
    for (QString step = folder; step != m_dir.path(); step = QFileInfo(step).path())
        openToTheServer(step);
    return folder;
}
