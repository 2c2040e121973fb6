#include "cli/DesktopNotice.h"

#include "cli/AnswerWithin.h"
#include "common/Failure.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

#include <exception>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kMethod = QStringLiteral("Notify");
const QString kConnectionName = QStringLiteral("dbbackup-notice");
const QString kMask = QStringLiteral("********");
// For the whole notice, connecting to the bus included: long enough for a notification server
// that is started on demand, short enough that cron or a unit's stop never waits on a bus that
// has stopped answering.
constexpr int kTimeoutMs = 3000;
constexpr uchar kCriticalUrgency = 2;
// How the process that sent the notice answers: the first byte, then the line of a refusal.
constexpr char kSent = '0';
constexpr char kRefused = '1';

QString masked(QString text, const QString& password)
{
    if (!password.isEmpty())
        text.replace(password, kMask);
    return text;
}

// The call on a connection of its own: nullopt when the notification server took it.
std::optional<QString> notify(const QString& address, const FailureNotice& notice)
{
    std::optional<QString> refusal;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, kConnectionName);
        if (!bus.isConnected()) {
            refusal = QStringLiteral("no desktop notice: the session bus does not answer: ")
                + bus.lastError().message();
        } else {
            QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, kMethod);
            QVariantMap hints;
            hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kCriticalUrgency));
            call << QStringLiteral("dbbackup") << 0u << QString() << notice.summary << notice.body
                 << QStringList() << hints << -1;
            const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
            if (reply.type() == QDBusMessage::ErrorMessage)
                refusal = QStringLiteral("no desktop notice: ") + reply.errorMessage();
        }
    }
    QDBusConnection::disconnectFromBus(kConnectionName);
    return refusal;
}

} // namespace

FailureNotice failureNotice(const QString& what, const QString& serverName,
    const QString& databaseFile, const QString& failedLine, const QString& serverText,
    const QString& password)
{
    const QString summary =
        QStringLiteral("dbbackup: %1 of %2:%3 failed").arg(what, serverName, databaseFile);
    QString body = failedLine;
    if (!serverText.isEmpty() && !failedLine.contains(serverText))
        body += QLatin1Char('\n') + serverText;
    return {masked(summary, password), masked(body, password)};
}

FailureNotice notStartedNotice(
    const QString& what, const QString& settingsFile, const QString& line)
{
    return {QStringLiteral("dbbackup: %1 with the settings in %2 did not start")
                .arg(what, settingsFile),
        line};
}

std::optional<QString> sessionBusAddress(const QProcessEnvironment& environment)
{
    QStringList usable;
    const QStringList entries = environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))
                                    .split(QLatin1Char(';'), Qt::SkipEmptyParts);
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

std::optional<QString> sendFailureNotice(
    const FailureNotice& notice, const QProcessEnvironment& environment)
{
    const std::optional<QString> address = sessionBusAddress(environment);
    if (!address)
        return QStringLiteral(
            "no desktop notice: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");

    // A bus that takes the connection and then never answers (its daemon stopped) holds Qt's
    // connect for ever: the registration on the bus inside it waits without a time limit, and
    // no time limit can be given. So the notice goes from a child process, given up on when its
    // time is out.
    std::optional<QByteArray> answer;
    try {
        answer = answerWithin(kTimeoutMs, [&] {
            const std::optional<QString> refusal = notify(*address, notice);
            return refusal ? kRefused + refusal->toUtf8() : QByteArray(1, kSent);
        });
    } catch (const std::exception& error) {
        return QStringLiteral("no desktop notice: ") + failureText(error);
    }
    if (!answer)
        return QStringLiteral("no desktop notice: no answer from the session bus within %1 seconds")
            .arg(kTimeoutMs / 1000);
    if (answer->startsWith(kSent))
        return std::nullopt;
    if (answer->startsWith(kRefused))
        return QString::fromUtf8(answer->mid(1));
    return QStringLiteral("no desktop notice: the process that sent it ended without a word");
}
