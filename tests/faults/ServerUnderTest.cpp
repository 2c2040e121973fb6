#include "ServerUnderTest.h"

#include "firebird/Error.h"
#include "firebird/ServiceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace {

const QFile::Permissions everyoneMayWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
    | QFile::ExeOther;

QString sqlQuoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

QStringList ServerUnderTest::missing() const
{
    QStringList names;
    const std::pair<const char*, const QString*> variables[] = {
        {"DBBACKUP_TEST_SERVER", &server}, {"DBBACKUP_TEST_USER", &user},
        {"DBBACKUP_TEST_PASSWORD", &password}, {"DBBACKUP_TEST_DIR", &dir},
        {"DBBACKUP_TEST_FBROOT", &root},
    };
    for (const auto& [name, value] : variables) {
        if (value->isEmpty())
            names << QString::fromLatin1(name);
    }
    if (qEnvironmentVariableIsEmpty("FIREBIRD"))
        names << QStringLiteral("FIREBIRD");
    return names;
}

quint16 ServerUnderTest::port() const
{
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    return slash < 0 ? 3050 : server.mid(slash + 1).toUShort();
}

QString ServerUnderTest::isql(const QString& script, const QString& database) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), password);
    process.setProcessEnvironment(environment);
    QStringList arguments = {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-m")};
    if (!database.isEmpty())
        arguments << onServer(database);
    process.start(QStringLiteral("isql-fb"), arguments);
    if (!process.waitForStarted())
        throw std::runtime_error("cannot run isql-fb");
    process.write(script.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QString output = QString::fromUtf8(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("isql-fb failed: " + output.toStdString());
    return output;
}

QString ServerUnderTest::query(const QString& database, const QString& sql) const
{
    return isql(QStringLiteral("SET HEADING OFF;\n") + sql + QLatin1Char('\n'), database);
}

void ServerUnderTest::createDatabase(const QString& database, const QString& sql) const
{
    isql(QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3;\n%4\nCOMMIT;\n")
             .arg(sqlQuoted(onServer(database)), sqlQuoted(user), sqlQuoted(password), sql));
}

void ServerUnderTest::createStockDatabase(const QString& database, const QString& moreSql) const
{
    createDatabase(database,
                   QStringLiteral("CREATE TABLE stock (id INTEGER NOT NULL PRIMARY KEY, title VARCHAR(40));\n"
                                  "CREATE INDEX stock_title ON stock (title);\n"
                                  "INSERT INTO stock VALUES (1, 'first');\n"
                                  "INSERT INTO stock VALUES (2, 'second');\n"
                                  "INSERT INTO stock VALUES (3, 'third');\n")
                       + moreSql);
}

QString ServerUnderTest::stockRows(const QString& database) const
{
    return query(database, QStringLiteral("SELECT id || ':' || title FROM stock ORDER BY id;")).simplified();
}

QString ServerUnderTest::expectedStockRows()
{
    return QStringLiteral("1:first 2:second 3:third");
}

bool ServerUnderTest::answers() const
{
    fb::ServiceManager service("gds32.dll");
    service.setServerName(server.toStdString());
    service.setParams({"user_name=" + user.toStdString(), "password=" + password.toStdString()});
    try {
        service.attach();
        service.detach();
        return true;
    } catch (const fb::Error&) {
        return false;
    }
}

int ServerUnderTest::serverPid() const
{
    QFile pidFile(root + QStringLiteral("/run/firebird.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const int pid = pidFile.readAll().trimmed().toInt();
    // Only the server itself: never a stale number that names some other process by now.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (pid <= 0 || !comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "firebird")
        return 0;
    return pid;
}

ServerFolder::ServerFolder(const ServerUnderTest& server)
    : m_dir(server.dir + QStringLiteral("/faults-XXXXXX"))
{
    QFile::setPermissions(m_dir.path(), everyoneMayWrite);
}

QString ServerFolder::makeFolder(const QString& relativePath) const
{
    const QString folder = filePath(relativePath);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make " + folder.toStdString());
    for (QString step = folder; step != m_dir.path(); step = QFileInfo(step).path())
        QFile::setPermissions(step, everyoneMayWrite);
    return folder;
}

QStringList ServerFolder::backupFiles() const
{
    return QDir(m_dir.path()).entryList({QStringLiteral("*.gbk")}, QDir::Files, QDir::Name);
}

QByteArray contentOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool writeContent(const QString& file, const QByteArray& content)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size();
}
