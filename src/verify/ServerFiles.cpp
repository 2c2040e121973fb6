#include "verify/ServerFiles.h"

#include "common/ServerText.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ClientSqlConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace {

// Dialect 3: nothing is read or written, the attach only names the database to drop.
constexpr int kDropDialect = 3;

} // namespace

bool serverIsThisMachine(const QString& serverName)
{
    const QString host = serverName.section(QLatin1Char('/'), 0, 0).trimmed().toLower();
    return host == QLatin1String("localhost") || host.startsWith(QLatin1String("127."))
        || host == QLatin1String("::1") || host == QLatin1String("[::1]")
        || (!host.isEmpty() && host == QSysInfo::machineHostName().toLower());
}

ServerFiles::ServerFiles(QString serverName, QString login, QString password)
    : m_serverName(std::move(serverName))
    , m_login(std::move(login))
    , m_password(std::move(password))
    , m_serverIsHere(serverIsThisMachine(m_serverName))
{
}

std::optional<BackupFileVerdict> ServerFiles::checkStructure(const QString& backupFile)
{
    if (!m_serverIsHere || !QFileInfo(backupFile).isFile())
        return std::nullopt;
    if (QFile file(backupFile); !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return checkBackupFile(backupFile);
}

std::optional<bool> ServerFiles::exists(const QString& path)
{
    if (!m_serverIsHere)
        return std::nullopt;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return true;
    // A folder this process may not enter hides what is in it.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    return std::nullopt;
}

void ServerFiles::drop(const QString& database)
{
    fb::ClientSqlConnection connection(fb::kInterBaseClientName);
    connection.connect(toServerBytes(m_serverName + QLatin1Char(':') + database),
                       credentialLines(m_login, m_password), kDropDialect);
    connection.dropDatabase();
}
