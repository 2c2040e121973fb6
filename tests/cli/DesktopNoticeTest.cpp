/*
 * Checks the notice told on the desktop when a run fails: its wording, the choice of the session
 * bus and the answer when no bus can be reached. failureNotice builds the summary and body,
 * sessionBusAddress picks an address from an environment passed to it, and sendFailureNotice
 * returns a line of text saying why nothing went out. The environments are built by hand, so the
 * tester's own session plays no part.
 */
#include "cli/DesktopNotice.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(DesktopNoticeTest, NamesTheDatabaseAndTheFailureButNeverThePassword)
{
    const FailureNotice notice = failureNotice(QStringLiteral("backup"), QStringLiteral("db1/3051"),
        QStringLiteral("/var/db/BASE.GDB"), QStringLiteral("2026-12-30 10:02:03 ошибка бакапа!!!"),
        QStringLiteral("Your user name and password are not defined.\nsecret-pw was echoed"),
        QStringLiteral("secret-pw"));
    // Server and database are joined by a colon: db1/3051 and /var/db/BASE.GDB give
    // db1/3051:/var/db/BASE.GDB.
    EXPECT_EQ(
        notice.summary, QStringLiteral("dbbackup: backup of db1/3051:/var/db/BASE.GDB failed"));
    // The failed line comes first and the server's text below it, with the password replaced by
    // asterisks wherever that text repeats it.
    EXPECT_EQ(notice.body,
        QStringLiteral("2026-12-30 10:02:03 ошибка бакапа!!!\n"
                       "Your user name and password are not defined.\n******** was echoed"));

    // A verify's failed line holds the server's text already.
    const FailureNotice verify = failureNotice(QStringLiteral("verify"),
        QStringLiteral("localhost"), QStringLiteral("x.fdb"),
        QStringLiteral("verify: validation failed: Page 9 is an orphan"),
        QStringLiteral("Page 9 is an orphan"), QString());
    // The server's text is already part of the failed line, so it is not added a second time.
    EXPECT_EQ(verify.body, QStringLiteral("verify: validation failed: Page 9 is an orphan"));
}

// Made to be found by the fallback: nothing listens on it.
bool makeSocketFile(const QString& path)
{
    // The result needs no check of its own: with -1 the bind below fails and the function returns
    // false.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // sun_path is a short fixed array, and qstrncpy cuts what does not fit, so the path has to be
    // short.
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    // Binding is what creates the file. Closing the descriptor does not remove it; it goes with
    // the temporary folder.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

TEST(DesktopNoticeTest, TakesTheSessionBusFromTheEnvironmentAndNeverOneThatWouldBeStarted)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(makeSocketFile(runtime.filePath(QStringLiteral("bus"))));
    QTemporaryDir emptyRuntime;
    const QString fallback = QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("bus"));

    const struct {
        const char* name;
        QStringList variables; // NAME=value
        // No value means that there is no bus to use.
        std::optional<QString> address;
    } cases[] = {
        {"cron's line", {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus")},
            QStringLiteral("unix:path=/run/user/1000/bus")},
        {"autolaunch entries are dropped",
            {QStringLiteral(
                "DBUS_SESSION_BUS_ADDRESS=autolaunch:;unix:abstract=/tmp/dbus-x,guid=1")},
            QStringLiteral("unix:abstract=/tmp/dbus-x,guid=1")},
        {"only autolaunch",
            {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=autolaunch:"),
                QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()},
            std::nullopt},
        {"the user's bus socket", {QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()}, fallback},
        {"a runtime folder without a bus",
            {QStringLiteral("XDG_RUNTIME_DIR=") + emptyRuntime.path()}, std::nullopt},
        {"nothing at all", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        // Splits at the first equals sign only, since the values contain more: the first row has
        // to keep unix:path=/run/user/1000/bus whole.
        for (const QString& variable : c.variables)
            environment.insert(
                variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        // In the "only autolaunch" row the runtime folder does hold a bus socket, yet no address
        // is expected: the fallback counts only when the address variable is not set.
        EXPECT_EQ(sessionBusAddress(environment), c.address) << c.name;
    }
}

TEST(DesktopNoticeTest, WithoutABusTheNoticeIsOneLineAndNoWait)
{
    QProcessEnvironment none;
    EXPECT_EQ(sendFailureNotice({QStringLiteral("s"), QStringLiteral("b")}, none),
        QStringLiteral("no desktop notice: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"));
    // Here an address is found but connecting to it fails, which is a different refusal from
    // having no address.
    QProcessEnvironment deadBus;
    deadBus.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    const std::optional<QString> refusal =
        sendFailureNotice({QStringLiteral("s"), QStringLiteral("b")}, deadBus);
    ASSERT_TRUE(refusal.has_value());
    // Only the start is compared, because the rest is the reason given by the connection attempt.
    EXPECT_TRUE(
        refusal->startsWith(QStringLiteral("no desktop notice: the session bus does not answer: ")))
        << refusal->toStdString();
    EXPECT_FALSE(refusal->contains(QLatin1Char('\n')));
}

} // namespace
