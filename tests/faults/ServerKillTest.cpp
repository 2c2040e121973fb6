#include "ServerWindowTest.h"

#include "support/BackupBytes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <signal.h>
#include <thread>

namespace {

// The server that runs the backup is killed while it writes the file; its guardian starts it
// again. This test runs alone, since every other test would lose its server for that moment.
class ServerKillTest : public ServerWindowTest {};

constexpr std::uintmax_t kKilledAfterBytes = 1024 * 1024;

// The size of the biggest file in the folder, 0 while there is none.
std::uintmax_t largestFileIn(const std::filesystem::path& folder)
{
    std::uintmax_t largest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::uintmax_t size = entry.file_size(error);
        if (!error && size > largest)
            largest = size;
    }
    return largest;
}

TEST_F(ServerKillTest, AServerKilledDuringABackupIsReportedAndTheNextBackupWorksAfterItsRestart)
{
    // About 40 MB of backup: long enough to be caught in the middle on any machine.
    database = folder->filePath(QStringLiteral("large.fdb"));
    server->createStockDatabase(database, fillerTable(150000));
    databaseEdit(*window->form)->setText(database);
    const QString fillerRows =
        server->query(database, QStringLiteral("SELECT COUNT(*), SUM(id) FROM filler;"));
    const QString backups = folder->makeFolder(QStringLiteral("backups"));
    const int victim = server->serverPid();
    ASSERT_GT(victim, 0) << "no running server named in " << server->fbRoot().toStdString()
                         << "/run/firebird.pid";

    // The run holds this thread inside the server call, so the kill comes from another one.
    std::atomic<bool> runEnded{false};
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        const std::filesystem::path watched(QFile::encodeName(backups).toStdString());
        while (!runEnded) {
            if (largestFileIn(watched) >= kKilledAfterBytes) {
                killed = ::kill(victim, SIGKILL) == 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    window->clickBackup(backups + QLatin1Char('/'));
    runEnded = true;
    killer.join();

    ASSERT_TRUE(killed)
        << "the backup ended before its first megabyte, or the server could not be killed";
    const QStringList lines = window->logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(withoutStamp(lines[0]), kBackupBegins);
    ASSERT_EQ(window->errors().size(), 1u);
    EXPECT_TRUE(
        window->errors()[0].contains(QStringLiteral("Error reading data from the connection")))
        << window->errors()[0].toStdString();
    EXPECT_TRUE(window->readyForWork());
    EXPECT_FALSE(window->backupService().active());

    // The guardian's restart, however long this machine takes for it.
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!server->answers() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(server->answers()) << "the guardian did not bring the server back within a minute";
    EXPECT_NE(server->serverPid(), victim);

    EXPECT_EQ(server->query(database, QStringLiteral("SELECT COUNT(*), SUM(id) FROM filler;")),
        fillerRows);
    expectBackupWorks(folder->makeFolder(QStringLiteral("after the restart")));
}

// Firebird 3.0.11 ends its server process at any attach, of a service or a database, whose user
// name is longer than 31 bytes, the longest it knows: every connection of every user goes with
// it, so the window must refuse such a login before it is sent.
TEST_F(ServerKillTest, ALoginLongerThanTheServerTakesIsRefusedBeforeItCanEndTheServer)
{
    const int running = server->serverPid();
    ASSERT_GT(running, 0);
    const QString restoreSource = folder->filePath(QStringLiteral("any.gbk"));
    // Whole, so the run goes as far as the attach; the server never reads it.
    ASSERT_TRUE(writeContent(restoreSource, BackupBytes::smallestWhole()));
    loginEdit(*window->form)->setText(QString(32, QLatin1Char('L')));

    window->clickBackup(folder->makeFolder(QStringLiteral("backups")) + QLatin1Char('/'));
    expectBackupStartFailed();
    window->clickRestore(restoreSource, folder->filePath(QStringLiteral("never.gdb")));
    EXPECT_EQ(window->messages().value(1), kRestoreStartFailed);
    window->clickIndexSwitch();
    EXPECT_EQ(window->errors().size(), 1u);
    EXPECT_TRUE(window->questions().isEmpty());

    EXPECT_TRUE(server->answers());
    EXPECT_EQ(server->serverPid(), running);
}

} // namespace
