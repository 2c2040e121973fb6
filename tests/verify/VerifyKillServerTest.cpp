// The server killed in the middle of a trial restore, through the real program. Its guardian
// starts it again; this test runs while no other test does.
#include "LargeDatabase.h"

#include "support/FaultServer.h"
#include "support/ProgramRun.h"
#include "support/TestServerFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <signal.h>

namespace {

// Matches the names the job gives its scratch databases, such as
// large.verify-<date>-<time>-<number>.fdb. Finds none when the folder is empty.
QStringList scratchFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.verify-*")}, QDir::Files);
}

TEST(VerifyKillServerTest, AServerKilledDuringTheTrialRestoreFailsTheVerifyAndNamesWhatIsLeft)
{
    const FaultServer server;
    const TestServerFolder folder(server, QStringLiteral("verify-kill"));
    const QString database = folder.filePath(QStringLiteral("LARGE.GDB"));
    server.createDatabase(database, largeDatabaseSql());
    // A folder of its own for the backup. The scratch is created next to the backup file, so
    // scratchFiles() sees nothing but what this verify makes.
    const QString backups = folder.makeFolder(QStringLiteral("copies"));
    const QString backupFile = backups + QStringLiteral("/large.gbk");
    server.gbakBackup(database, backupFile);
    const QString settings = folder.filePath(QStringLiteral("large.ini"));
    {
        // The inner block closes the file before the program starts, so that everything written
        // has reached the disk when the program reads it.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%3/\n")
                       .arg(server.server(), database, backups)
                       .toUtf8());
    }
    const int victim = server.serverPid();
    // Fatal, because kill() with 0 would send the signal to the test's own process group and not
    // to a server.
    ASSERT_GT(victim, 0) << "no running server named in " << server.fbRoot().toStdString()
                         << "/run/firebird.pid";

    // The login goes to the program through the environment, and its state goes into the test's
    // folder. With the two session variables removed, it does not find the desktop's message bus
    // through them.
    QProcessEnvironment environment = headlessEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), server.user());
    environment.insert(QStringLiteral("ISC_PASSWORD"), server.password());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), folder.filePath(QStringLiteral("state")));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(DBBACKUP_EXECUTABLE),
        {QStringLiteral("--verify"), backupFile, QStringLiteral("--settings"), settings});
    ASSERT_TRUE(program.waitForStarted());

    bool killed = false;
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        const QStringList scratch = scratchFiles(backups);
        // Waits until the scratch has grown to the set size, so the kill falls while data is being
        // restored and not before the restore has begun.
        if (!scratch.isEmpty()
            && QFileInfo(backups + QLatin1Char('/') + scratch.first()).size()
                >= kCaughtAfterBytes) {
            killed = ::kill(victim, SIGKILL) == 0;
            break;
        }
        // Serves as the pause between two looks, and also lets QProcess notice the end of the
        // program: with no event loop running, state() would otherwise not change.
        program.waitForFinished(1);
    }
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_TRUE(killed)
        << "the trial restore ended before its first megabytes, or the server could not be killed";

    // Losing the server must not crash the program: it ends by itself and reports the failed
    // verify with exit code 1.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral(" failed: Error reading data from the connection")))
        << out.toStdString();
    // Whether a file remains depends on how far the server had got, so none is accepted too. But a
    // file that does remain must be named in the output with its full path.
    for (const QString& left : scratchFiles(backups)) {
        EXPECT_TRUE(out.contains(
            QStringLiteral("scratch database %1/%2 left behind on the server").arg(backups, left)))
            << left.toStdString() << "\n"
            << out.toStdString();
    }
    EXPECT_TRUE(out.contains(QStringLiteral("verify of %1 failed").arg(backupFile)))
        << out.toStdString();

    // The guardian's restart, however long this machine takes for it, before the next test.
    const QDeadlineTimer restart(std::chrono::minutes(1));
    // The server was killed for all its users, so the test does not end before it answers again; a
    // later test would otherwise meet a server that is still down.
    while (!server.answers() && !restart.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(server.answers()) << "the guardian did not bring the server back within a minute";
}

} // namespace
