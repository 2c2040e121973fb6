#include "verify/ServerFiles.h"

#include "common/ServerText.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ClientSqlConnection.h"
#include "firebird/Error.h"
#include "firebird/ServiceManager.h"
#include "firebird/Sessions.h"
#include "verify/ServerProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace {

// Dialect 3: nothing is read or written, the attach only names the database to drop.
constexpr int kDropDialect = 3;

QString doubtBecause(const QString& missing)
{
    return QStringLiteral("nothing shows that the server sees this machine's files (%1)")
        .arg(missing);
}

// What the connection to a server showed, by server name and login. One run asks up to three
// times about its server (the record of a backup, its verify, a keep policy), and each look costs
// an attach and a walk over every process's open files; what it shows does not change within a
// run. An attach that failed is not kept: the next question tries again.
struct Evidence {
    bool filesAreHere = false;
    QString doubt;
};

std::mutex evidenceMutex;
std::map<std::pair<QString, QString>, Evidence>& evidenceSeen()
{
    static std::map<std::pair<QString, QString>, Evidence> seen;
    return seen;
}

} // namespace

bool serverIsThisMachine(const QString& serverName)
{
    const QString host = serverName.section(QLatin1Char('/'), 0, 0).trimmed().toLower();
    return host == QLatin1String("localhost") || host.startsWith(QLatin1String("127."))
        || host == QLatin1String("::1") || host == QLatin1String("[::1]")
        || (!host.isEmpty() && host == QSysInfo::machineHostName().toLower());
}

ServerFiles::ServerFiles(QString serverName, QString login, QString password, Sharing sharing)
    : m_serverName(std::move(serverName))
    , m_login(std::move(login))
    , m_password(std::move(password))
    , m_sharing(sharing)
{
}

std::optional<BackupFileVerdict> ServerFiles::checkStructure(const QString& backupFile)
{
    if (!filesAreHere()) {
        if (m_doubt.isEmpty())
            return std::nullopt;
        BackupFileVerdict unknown;
        unknown.reason = m_doubt.toStdString();
        return unknown;
    }
    if (!QFileInfo(backupFile).isFile())
        return std::nullopt;
    if (QFile file(backupFile); !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return checkBackupFile(backupFile);
}

std::optional<bool> ServerFiles::exists(const QString& path)
{
    if (!filesAreHere())
        return std::nullopt;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return true;
    // A folder this process may not enter hides what is in it.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    return std::nullopt;
}

std::optional<qint64> ServerFiles::sizeOf(const QString& path)
{
    struct stat status {};
    if (!filesAreHere() || ::stat(QFile::encodeName(path).constData(), &status) != 0
        || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<qint64>(status.st_size);
}

void ServerFiles::drop(const QString& database)
{
    fb::ClientSqlConnection connection(fb::kInterBaseClientName);
    connection.connect(toServerBytes(m_serverName + QLatin1Char(':') + database),
        credentialLines(m_login, m_password), kDropDialect);
    connection.dropDatabase();
}

bool ServerFiles::filesAreHere()
{
    if (!m_filesAreHere) {
        if (m_sharing == Sharing::Claimed)
            m_filesAreHere = true;
        else if (!serverIsThisMachine(m_serverName))
            m_filesAreHere = false;
        else
            lookForEvidence();
    }
    return *m_filesAreHere;
}

// The server's own answer to an attach is the connection to look behind: the client library
// alone knows which port a name without one stands for.
void ServerFiles::lookForEvidence()
{
    const std::pair<QString, QString> key{m_serverName, m_login};
    {
        const std::lock_guard<std::mutex> lock(evidenceMutex);
        if (const auto seen = evidenceSeen().find(key); seen != evidenceSeen().end()) {
            m_filesAreHere = seen->second.filesAreHere;
            m_doubt = seen->second.doubt;
            return;
        }
    }
    const std::set<std::uint64_t> before = socketsOfThisProcess();
    fb::ServiceManager service(fb::kInterBaseClientName);
    fb::ServiceSession session(service);
    try {
        service.setServerName(toServerBytes(m_serverName));
        service.setProtocol(fb::Protocol::TCP);
        service.setParams(credentialLines(m_login, m_password));
        service.attach();
    } catch (const fb::Error&) {
        m_filesAreHere = false;
        m_doubt = doubtBecause(QStringLiteral("the attach to it failed"));
        return;
    }
    const std::set<std::uint64_t> after = socketsOfThisProcess();
    std::set<std::uint64_t> connection;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
        std::inserter(connection, connection.end()));
    const ServerEvidence evidence = serverBehind(connection);
    session.end();
    m_filesAreHere = evidence.seesThisMachinesFiles;
    if (!evidence.seesThisMachinesFiles)
        m_doubt = doubtBecause(evidence.reason);
    const std::lock_guard<std::mutex> lock(evidenceMutex);
    evidenceSeen()[key] = Evidence{*m_filesAreHere, m_doubt};
}
