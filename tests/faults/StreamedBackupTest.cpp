// --backup --to DIR through the built program against the test server: the backup is streamed
// into DIR on this machine. A whole file gets the backup's name and restores; every way a stream
// can fail (a refused start, a folder that is not there, a full disk, the server killed) ends
// with status 1, a line that says why, no part file and no backup name. One test kills the
// server every other test uses, so this program runs alone.
#include "CommandRun.h"
#include "SuiteDatabaseTest.h"

#include "support/ExpectedTexts.h"
#include "support/FaultServer.h"
#include "support/FileContent.h"
#include "support/MountNamespaceServer.h"
#include "support/TestServerFolder.h"

#include "verify/LargeDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

namespace {

class StreamedBackupTest : public SuiteDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        makeSuite(QStringLiteral("streamed"), [](FaultServer& suiteServer, const QString& path) {
            suiteServer.createStockDatabase(path, largeDatabaseSql());
        });
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SuiteDatabaseTest::SetUp());
        ++runs;
        here = folder->makeFolder(QStringLiteral("here-%1").arg(runs));
        // The server's own folder of the settings, which a streamed backup must leave alone.
        serverFolder = folder->makeFolder(QStringLiteral("server-%1").arg(runs)) + u'/';
        settings = settingsWith(server->server());
    }

    QString settingsWith(const QString& serverText) const
    {
        const QString path = folder->filePath(QStringLiteral("run-%1.ini").arg(runs));
        EXPECT_TRUE(writeContent(path,
            QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%3\n")
                .arg(serverText, *database, serverFolder)
                .toUtf8()));
        return path;
    }

    QStringList backupArguments(const QString& to) const
    {
        return {QStringLiteral("--backup"), QStringLiteral("--settings"), settings,
            QStringLiteral("--to"), to};
    }

    static QStringList entriesOf(const QString& path)
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Nothing in the local folder, nothing in the server's.
    void expectNothingLeft() const
    {
        EXPECT_EQ(entriesOf(here), QStringList()) << "left in the local folder";
        EXPECT_EQ(entriesOf(serverFolder), QStringList()) << "left in the server's folder";
    }

    static int runs;

    QString here;
    QString serverFolder;
    QString settings;
};

int StreamedBackupTest::runs = 0;

QString withoutStamp(const QString& line)
{
    // "yyyy-MM-dd HH:mm:ss" in the C locale.
    return line.mid(19);
}

TEST_F(StreamedBackupTest, TheStreamLandsHereUnderTheBackupsNameAndRestoresWithTheSourcesRows)
{
    CommandRun run(*server, backupArguments(here));
    ASSERT_TRUE(run.waitForEnd());

    ASSERT_EQ(run.status(), 0) << run.err().toStdString();
    const QStringList files = entriesOf(here);
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    const QString file = here + u'/' + files.first();
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("back_up"))) << file.toStdString();
    EXPECT_TRUE(files.first().endsWith(QStringLiteral(".gbk"))) << file.toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(entriesOf(serverFolder), QStringList());

    const QStringList lines = run.out().split(u'\n');
    ASSERT_GE(lines.size(), 3) << run.out().toStdString();
    EXPECT_EQ(withoutStamp(lines[0]), kBackupBegins);
    EXPECT_EQ(withoutStamp(lines[1]), kBackupEnds);
    EXPECT_EQ(withoutStamp(lines[2]), kBackupSaved + file);
    EXPECT_TRUE(run.journal().contains(kBackupSaved + file)) << run.journal().toStdString();

    // The file is this user's alone (0600); the server restores a copy it may read.
    const QString copy = folder->filePath(QStringLiteral("copy.gbk"));
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_TRUE(QFile::setPermissions(
        copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
    const QString restored = folder->filePath(QStringLiteral("restored.fdb"));
    server->gbakRestore(copy, restored);
    EXPECT_EQ(server->stockRows(restored), TestServer::expectedStockRows());
    EXPECT_EQ(server->query(restored, QStringLiteral("SELECT COUNT(*) FROM filler;")),
        server->query(*database, QStringLiteral("SELECT COUNT(*) FROM filler;")));
}

// The verify sends the file from here; its scratch database goes into the server's folder of
// the settings and is dropped there.
TEST_F(StreamedBackupTest, AStreamedBackupIsVerifiedFromHereAndLeavesNoScratchOnTheServer)
{
    CommandRun run(*server, backupArguments(here) << QStringLiteral("--verify"));
    ASSERT_TRUE(run.waitForEnd());

    ASSERT_EQ(run.status(), 0) << run.out().toStdString() << run.err().toStdString();
    const QStringList files = entriesOf(here);
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    const QString file = here + u'/' + files.first();
    const QString out = run.out();
    EXPECT_TRUE(out.contains(QStringLiteral(" verify: structure of %1 checked: whole").arg(file)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" verify: trial restore of %1 into %2%3.verify-")
                                 .arg(file, serverFolder, QFileInfo(file).completeBaseName())))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" verify: table FILLER: 300000 rows")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" verify: %1 verified").arg(file)))
        << out.toStdString();
    EXPECT_EQ(entriesOf(serverFolder), QStringList());
}

// The drill of a database whose backups land here takes its newest backup from that folder and
// sends its bytes to the server, as the verify after the backup did.
TEST_F(StreamedBackupTest, TheDrillTakesTheNewestBackupOfTheLocalFolder)
{
    CommandRun backup(*server, backupArguments(here));
    ASSERT_TRUE(backup.waitForEnd());
    ASSERT_EQ(backup.status(), 0) << backup.out().toStdString() << backup.err().toStdString();
    const QStringList files = entriesOf(here);
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    const QString file = here + u'/' + files.first();

    CommandRun drill(*server,
        {QStringLiteral("--verify"), QStringLiteral("--latest"), QStringLiteral("--settings"),
            settings, QStringLiteral("--to"), here},
        {}, backup.home());
    ASSERT_TRUE(drill.waitForEnd());

    EXPECT_EQ(drill.status(), 0) << drill.out().toStdString() << drill.err().toStdString();
    const QString out = drill.out();
    EXPECT_TRUE(out.contains(QStringLiteral(" in %1/: %2").arg(here, file))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" verify: %1 verified").arg(file)))
        << out.toStdString();
    EXPECT_EQ(entriesOf(serverFolder), QStringList());
}

// A server in a mount namespace of its own stands for another machine: at the local folder it
// sees another folder, so a file it wrote there would not be here. The backup lands here all the
// same, and its verify streams it back to that server and drops the scratch in its folder.
TEST_F(StreamedBackupTest, AServerThatCannotSeeTheFolderStreamsTheBackupHereAndVerifiesItFromHere)
{
    if (const QString why = MountNamespaceServer::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString seenByTheServer =
        folder->makeFolder(QStringLiteral("seen-by-the-server-%1").arg(runs));
    const MountNamespaceServer other(QStringLiteral("%1-remote-%2")
                                         .arg(server->fbRoot())
                                         .arg(QCoreApplication::applicationPid()),
        here, seenByTheServer);
    const TestServer& remote = other.server();
    const QString remoteDatabase = remote.workDir() + QStringLiteral("/REMOTE.GDB");
    remote.createStockDatabase(remoteDatabase);
    const QString scratchFolder = remote.workDir() + u'/';
    const QStringList before = entriesOf(remote.workDir());
    ASSERT_TRUE(writeContent(settings,
        QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%3\n")
            .arg(remote.server(), remoteDatabase, scratchFolder)
            .toUtf8()));

    CommandRun run(remote, backupArguments(here) << QStringLiteral("--verify"));
    ASSERT_TRUE(run.waitForEnd());

    ASSERT_EQ(run.status(), 0) << run.out().toStdString() << run.err().toStdString();
    const QStringList files = entriesOf(here);
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    const QString file = here + u'/' + files.first();
    EXPECT_EQ(entriesOf(seenByTheServer), QStringList());
    EXPECT_TRUE(run.out().contains(
        QStringLiteral(" verify: trial restore of %1 into %2").arg(file, scratchFolder)))
        << run.out().toStdString();
    EXPECT_TRUE(run.out().contains(QStringLiteral(" verify: table STOCK: 3 rows")))
        << run.out().toStdString();
    EXPECT_TRUE(run.out().contains(QStringLiteral(" verify: %1 verified").arg(file)))
        << run.out().toStdString();
    EXPECT_EQ(entriesOf(remote.workDir()), before) << "a scratch database was left on the server";
}

struct Refusal {
    const char* name;
    bool wrongPassword;
    const char* folderBelowHere; // appended to the local folder
    int status;
    const char* said; // on standard error
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class StreamRefusalTest : public StreamedBackupTest,
                          public ::testing::WithParamInterface<Refusal> {};

const Refusal kRefusals[] = {
    {"WrongPassword", true, "", 1, "Your user name and password are not defined"},
    {"MissingFolder", false, "/not-there", 1, "does not exist on this machine: nothing was sent"},
};

TEST_P(StreamRefusalTest, EndsWithItsLineAndLeavesNoFile)
{
    const Refusal& refusal = GetParam();
    CommandRun run(*server, backupArguments(here + QLatin1String(refusal.folderBelowHere)),
        refusal.wrongPassword
            ? QStringList{QStringLiteral("env"), QStringLiteral("ISC_PASSWORD=wrong")}
            : QStringList());
    ASSERT_TRUE(run.waitForEnd());

    EXPECT_EQ(run.status(), refusal.status);
    EXPECT_TRUE((run.err() + run.out()).contains(QLatin1String(refusal.said)))
        << run.out().toStdString() << run.err().toStdString();
    EXPECT_FALSE(run.out().contains(kBackupSaved)) << run.out().toStdString();
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Refusals, StreamRefusalTest, ::testing::ValuesIn(kRefusals),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StreamedBackupTest, AFolderGivenByARelativePathIsAUsageError)
{
    CommandRun run(*server, backupArguments(QStringLiteral("copies")));
    ASSERT_TRUE(run.waitForEnd());

    EXPECT_EQ(run.status(), 2);
    EXPECT_TRUE(run.err().contains(QStringLiteral("--to needs the folder's absolute path")))
        << run.err().toStdString();
    EXPECT_EQ(run.journal(), QString());
}

// A file-size limit of one megabyte on the program: the write past it fails as on a full disk.
TEST_F(StreamedBackupTest, AFullDiskEndsTheStreamAndLeavesNoFile)
{
    CommandRun run(*server, backupArguments(here),
        {QStringLiteral("prlimit"), QStringLiteral("--fsize=1048576")});
    ASSERT_TRUE(run.waitForEnd());

    EXPECT_EQ(run.status(), 1) << run.out().toStdString();
    EXPECT_TRUE(
        run.err().contains(QStringLiteral("cannot write ") + here + QStringLiteral("/.dbbackup-")))
        << run.err().toStdString();
    EXPECT_FALSE(run.out().contains(kBackupSaved)) << run.out().toStdString();
    expectNothingLeft();
}

// The server process is killed once the part file holds a megabyte; its guardian starts it again.
TEST_F(StreamedBackupTest, AServerKilledMidStreamLeavesNoFileAndTheNextStreamWorks)
{
    const int victim = server->serverPid();
    ASSERT_GT(victim, 0) << "no running server named in " << server->fbRoot().toStdString()
                         << "/run/firebird.pid";
    CommandRun run(*server, backupArguments(here));
    const auto partHasAMegabyte = [&] {
        const QFileInfoList parts = QDir(here).entryInfoList(
            {QStringLiteral(".dbbackup-*.part")}, QDir::Files | QDir::Hidden);
        return !parts.isEmpty() && parts.first().size() >= 1024 * 1024;
    };
    ASSERT_TRUE(run.waitFor(partHasAMegabyte))
        << run.out().toStdString() << run.err().toStdString();
    ASSERT_EQ(::kill(victim, SIGKILL), 0);
    ASSERT_TRUE(run.waitForEnd());

    EXPECT_EQ(run.status(), 1) << run.out().toStdString();
    EXPECT_FALSE(run.err().isEmpty());
    EXPECT_FALSE(run.out().contains(kBackupSaved)) << run.out().toStdString();
    expectNothingLeft();

    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!server->answers() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(server->answers()) << "the guardian did not bring the server back within a minute";
    CommandRun next(*server, backupArguments(here));
    ASSERT_TRUE(next.waitForEnd());
    EXPECT_EQ(next.status(), 0) << next.err().toStdString();
    EXPECT_EQ(entriesOf(here).size(), 1);
}

// A stop signal during the stream ends it: nothing lands on the server's disk, so there is no
// step of the server to wait for.
TEST_F(StreamedBackupTest, AStopSignalMidStreamLeavesNoFile)
{
    CommandRun run(*server, backupArguments(here));
    ASSERT_TRUE(run.waitFor([&] {
        return !QDir(here)
                    .entryList({QStringLiteral(".dbbackup-*.part")}, QDir::Files | QDir::Hidden)
                    .isEmpty();
    })) << run.err().toStdString();
    run.sendSignal(SIGTERM);
    ASSERT_TRUE(run.waitForEnd());

    EXPECT_EQ(run.status(), 128 + SIGTERM) << run.out().toStdString() << run.err().toStdString();
    EXPECT_TRUE(run.out().contains(
        QStringLiteral("stopped by SIGTERM during the stream: no file was saved")))
        << run.out().toStdString();
    expectNothingLeft();
}

} // namespace
