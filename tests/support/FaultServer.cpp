/*
 * Probes the running server in two independent ways: a login to its service manager, and its pid
 * file checked against /proc.
 */
#include "support/FaultServer.h"

#include "firebird/Error.h"
#include "firebird/ServiceManager.h"

#include <QFile>

quint16 FaultServer::port() const
{
    const qsizetype slash = server().indexOf(QLatin1Char('/'));
    // Text after the slash that is no number up to 65535 gives port 0.
    return slash < 0 ? 3050 : server().mid(slash + 1).toUShort();
}

bool FaultServer::answers() const
{
    fb::ServiceManager service("gds32.dll");
    service.setServerName(server().toStdString());
    service.setParams(
        {"user_name=" + user().toStdString(), "password=" + password().toStdString()});
    try {
        service.attach();
        service.detach();
        return true;
    } catch (const fb::Error&) {
        // An fb::Error from the detach also counts as no answer.
        return false;
    }
}

int FaultServer::serverPid() const
{
    QFile pidFile(fbRoot() + QStringLiteral("/run/firebird.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const int pid = pidFile.readAll().trimmed().toInt();
    // Only the server itself, never a stale number that names another process by now.
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    // A pid file without a number parses to 0 and stops here; comm ends in a newline, hence the
    // trim.
    if (pid <= 0 || !name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "firebird")
        return 0;
    return pid;
}
