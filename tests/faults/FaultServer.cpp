/*
 * Adds to the test server a small known database, queries whose output is easy to compare, and two
 * views of the server's health: whether its service manager accepts an attach, and which process
 * it is.
 */
#include "FaultServer.h"

#include "firebird/Error.h"
#include "firebird/ServiceManager.h"

#include <QFile>

quint16 FaultServer::port() const
{
    // "localhost/3051" gives 3051, and "localhost" alone gives 3050.
    const qsizetype slash = server().indexOf(QLatin1Char('/'));
    return slash < 0 ? 3050 : server().mid(slash + 1).toUShort();
}

void FaultServer::createStockDatabase(const QString& path, const QString& moreSql) const
{
    // moreSql runs last, so it can refer to the stock table and its rows.
    createDatabase(path, QStringLiteral("CREATE TABLE stock (id INTEGER NOT NULL PRIMARY KEY, title VARCHAR(40));\n"
                                        "CREATE INDEX stock_title ON stock (title);\n"
                                        "INSERT INTO stock VALUES (1, 'first');\n"
                                        "INSERT INTO stock VALUES (2, 'second');\n"
                                        "INSERT INTO stock VALUES (3, 'third');\n")
                             + moreSql);
}

QString FaultServer::stockRows(const QString& path) const
{
    return query(path, QStringLiteral("SELECT id || ':' || title FROM stock ORDER BY id;"));
}

QString FaultServer::expectedStockRows()
{
    return QStringLiteral("1:first 2:second 3:third");
}

QString FaultServer::query(const QString& path, const QString& sql) const
{
    // simplified() turns line breaks and runs of blanks into single spaces, so rows printed on
    // separate lines come back as one line, in the form of expectedStockRows().
    return isql(path, QStringLiteral("SET HEADING OFF;\n") + sql + QLatin1Char('\n')).simplified();
}

bool FaultServer::answers() const
{
    fb::ServiceManager service("gds32.dll");
    service.setServerName(server().toStdString());
    service.setParams({"user_name=" + user().toStdString(), "password=" + password().toStdString()});
    // An fb::Error from either call counts as no answer, so a test can poll this while the server
    // is down or starting.
    try {
        service.attach();
        service.detach();
        return true;
    } catch (const fb::Error&) {
        return false;
    }
}

int FaultServer::serverPid() const
{
    QFile pidFile(fbRoot() + QStringLiteral("/run/firebird.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    // Text that is not a number gives 0, which the check below turns away. The name read from
    // /proc ends in a line break, hence the trimming there.
    const int pid = pidFile.readAll().trimmed().toInt();
    // Only the server itself, never a stale number that names another process by now.
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    if (pid <= 0 || !name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "firebird")
        return 0;
    return pid;
}
