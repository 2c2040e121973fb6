#include "cli/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kMethod = QStringLiteral("Notify");
const QString kConnectionName = QStringLiteral("dbbackup-notice");
const QString kMask = QStringLiteral("********");
// Long enough for a notification server that is started on demand, short enough that cron or
// a unit's stop never waits on a bus that has stopped answering.
constexpr int kCallTimeoutMs = 3000;
constexpr uchar kCriticalUrgency = 2;

QString masked(QString text, const QString& password)
{
    if (!password.isEmpty())
        text.replace(password, kMask);
    return text;
}

} // namespace

FailureNotice failureNotice(const QString& what, const QString& serverName, const QString& databaseFile,
                            const QString& failedLine, const QString& serverText, const QString& password)
{
    const QString summary =
        QStringLiteral("dbbackup: %1 of %2:%3 failed").arg(what, serverName, databaseFile);
    QString body = failedLine;
    if (!serverText.isEmpty() && !failedLine.contains(serverText))
        body += QLatin1Char('\n') + serverText;
    return {masked(summary, password), masked(body, password)};
}

std::optional<QString> sessionBusAddress(const QProcessEnvironment& environment)
{
    QStringList usable;
    const QStringList entries =
        environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (!entry.trimmed().startsWith(QLatin1String("autolaunch:")))
            usable.append(entry.trimmed());
    }
    if (!usable.isEmpty())
        return usable.join(QLatin1Char(';'));
    if (!environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))) {
        const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        const QString socket = runtime + QStringLiteral("/bus");
        if (!runtime.isEmpty() && QFileInfo::exists(socket))
            return QStringLiteral("unix:path=") + socket;
    }
    return std::nullopt;
}

std::optional<QString> sendFailureNotice(const FailureNotice& notice, const QProcessEnvironment& environment)
{
    const std::optional<QString> address = sessionBusAddress(environment);
    if (!address)
        return QStringLiteral("no desktop notice: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");

    std::optional<QString> refusal;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(*address, kConnectionName);
        if (!bus.isConnected()) {
            refusal = QStringLiteral("no desktop notice: the session bus does not answer: ") + bus.lastError().message();
        } else {
            QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, kMethod);
            QVariantMap hints;
            hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kCriticalUrgency));
            call << QStringLiteral("dbbackup") << 0u << QString() << notice.summary << notice.body
                 << QStringList() << hints << -1;
            const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
            if (reply.type() == QDBusMessage::ErrorMessage)
                refusal = QStringLiteral("no desktop notice: ") + reply.errorMessage();
        }
    }
    QDBusConnection::disconnectFromBus(kConnectionName);
    return refusal;
}
