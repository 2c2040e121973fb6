// A failed run whose session bus has stopped answering, through the real program. A stopped
// dbus-daemon (SIGSTOP, as a frozen session leaves it) still takes new connections into its
// socket's queue and never answers them: connecting to it waits for ever unless the program
// bounds it.
#include "support/ClosedPort.h"
#include "support/ExpectedTexts.h"
#include "support/ProgramRun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

// A session bus of its own, stopped as soon as it listens.
class StoppedBus {
public:
    StoppedBus(const QString& daemon, const QString& socket)
    {
        m_daemon.start(daemon,
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1"),
                QStringLiteral("--address=unix:path=") + socket});
        // It prints its address once it listens; the deadline only keeps a broken daemon from
        // holding the test.
        const QDeadlineTimer deadline(30000);
        while (!m_daemon.canReadLine()
            && m_daemon.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {}
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (!m_address.isEmpty())
            ::kill(static_cast<pid_t>(m_daemon.processId()), SIGSTOP);
    }

    ~StoppedBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // Empty when the daemon did not start.
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

TEST(StoppedBusTest, AFailedRunStillEndsAndSaysThatNoNoticeWentOut)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString settings = folder.filePath(QStringLiteral("sales.ini"));
    {
        // A server nothing listens on: the run fails at once.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
            "localhost/%1\n/var/db/SALES.GDB\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%2/\n")
                       .arg(closedPort())
                       .arg(folder.path())
                       .toUtf8());
    }
    const StoppedBus bus(daemon, folder.filePath(QStringLiteral("bus")));
    ASSERT_FALSE(bus.address().isEmpty()) << "the session bus did not start";
    QProcessEnvironment environment = headlessEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), folder.filePath(QStringLiteral("state")));

    const struct {
        QStringList arguments;
        QString failedLine;
    } runs[] = {
        {{QStringLiteral("--backup")}, kBackupStartFailed},
        {{QStringLiteral("--verify"), folder.filePath(QStringLiteral("x.gbk"))},
            QStringLiteral(" failed")},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runProgram(
            r.arguments + QStringList{QStringLiteral("--settings"), settings}, environment);

        ASSERT_FALSE(run.crashed) << "the run did not end";
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(QString::fromUtf8(run.out).contains(r.failedLine)) << run.out.toStdString();
        EXPECT_EQ(run.err.count("dbbackup: no desktop notice: "), 1) << run.err.toStdString();
    }
}

} // namespace
