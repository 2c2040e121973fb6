// --backup and --verify through the built program against a server that takes the connection
// and then says nothing, from the start or in the middle of a backup: the run gives it up once
// the limit has passed, and says why. A server that only takes long is not given up while it
// answers fresh connections.
#include "CommandRun.h"
#include "ForwardedRunTest.h"

#include "support/ExpectedTexts.h"

#include "verify/LargeDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kGivenUp =
    QStringLiteral("The server has not answered for 2 s; the connection was closed.");

class SilentServerTest : public ForwardedRunTest {
protected:
    static void SetUpTestSuite()
    {
        makeSuite(QStringLiteral("silence"), [](FaultServer& server, const QString& database) {
            server.createDatabase(database, largeDatabaseSql());
            server.gbakBackup(database, backupFile());
        });
    }

    // A backup of the suite's database, as the server's gbak writes it.
    static QString backupFile() { return folder->filePath(QStringLiteral("large.gbk")); }

    QStringList backupArguments(const QString& limit) const
    {
        return {QStringLiteral("--backup"), QStringLiteral("--server-timeout"), limit,
            QStringLiteral("--settings"), settings};
    }
};

struct Command {
    const char* name;
    bool verify;
    // The line of the step that gave up, without its stamp.
    const char* failedLine;
};

void PrintTo(const Command& c, std::ostream* out)
{
    *out << c.name;
}

class SilentFromTheStartTest : public SilentServerTest,
                               public ::testing::WithParamInterface<Command> {};

// A TCP server on 127.0.0.1 that takes every connection and never answers: the attach fails
// once the limit has passed, with that reason on the failing step's line or on standard error,
// in the journal, and status 1.
TEST_P(SilentFromTheStartTest, TheRunGivesUpAtTheLimitAndSaysWhy)
{
    gate->hold(PortForwarder::Hold::All);
    const QStringList arguments = GetParam().verify
        ? QStringList{QStringLiteral("--verify"), backupFile(), QStringLiteral("--server-timeout"),
            QStringLiteral("2"), QStringLiteral("--settings"), settings}
        : backupArguments(QStringLiteral("2"));
    CommandRun run(*server, arguments);

    ASSERT_TRUE(run.waitForEnd()) << "still waiting for a server that never answers";
    EXPECT_EQ(run.status(), 1) << run.out().toStdString() << run.err().toStdString();
    EXPECT_GE(gate->connectionsTaken(), 1) << "the server was never reached";
    EXPECT_TRUE(run.out().contains(QString::fromUtf8(GetParam().failedLine)))
        << run.out().toStdString();
    EXPECT_TRUE((run.out() + run.err()).contains(kGivenUp))
        << run.out().toStdString() << run.err().toStdString();
    EXPECT_TRUE(run.journal().contains(kGivenUp)) << run.journal().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, SilentFromTheStartTest,
    ::testing::Values(Command{"Backup", false, " ошибка бакапа!!!"},
        Command{"Verify", true, " verify: trial restore of "}),
    [](const auto& row) { return std::string(row.param.name); });

// A FIFO on the server that nobody writes: the server answers, but its restore waits to open the
// file for ever and says nothing. A verbose restore says its first line once the file is open,
// so the run gives it up at the limit as it gives up a silent server.
TEST_F(SilentServerTest, AVerifyOfAFileTheServerCannotOpenIsGivenUp)
{
    const QString fifo = folder->filePath(QStringLiteral("fifo-%1.gbk").arg(runs));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    ::chmod(QFile::encodeName(fifo).constData(), 0666);
    CommandRun run(*server,
        {QStringLiteral("--verify"), fifo, QStringLiteral("--server-timeout"), QStringLiteral("2"),
            QStringLiteral("--settings"), settings});

    const bool ended = run.waitForEnd();
    // The server's restore waits in its open until a writer comes: one that closes at once.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    ASSERT_TRUE(ended) << "still waiting for a restore that cannot begin";
    EXPECT_EQ(run.status(), 1) << run.out().toStdString();
    EXPECT_TRUE(run.out().contains(QStringLiteral(" verify: trial restore of %1 into ").arg(fifo)))
        << run.out().toStdString();
    EXPECT_TRUE(run.out().contains(kGivenUp)) << run.out().toStdString();
}

// The server stops answering once the backup is under way, as a server that hangs or is cut off
// by the network: not the request under way, nor a fresh connection. The run ends at the limit
// and never says the file was saved.
TEST_F(SilentServerTest, AServerThatFallsSilentDuringTheBackupIsGivenUp)
{
    CommandRun run(*server, backupArguments(QStringLiteral("2")));
    ASSERT_TRUE(run.waitForJournal(kBackupBegins))
        << run.out().toStdString() << run.err().toStdString();
    gate->hold(PortForwarder::Hold::All);

    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status(), 1) << run.out().toStdString();
    EXPECT_TRUE(run.err().contains(kGivenUp)) << run.err().toStdString();
    EXPECT_TRUE(run.journal().contains(kGivenUp)) << run.journal().toStdString();
    EXPECT_FALSE(run.out().contains(kBackupSaved)) << run.out().toStdString();
}

// The answer to the backup's read is held far past the limit, while fresh connections are
// answered as usual: the server is busy, not gone, and the run goes on until the answer comes,
// then ends as a good backup.
TEST_F(SilentServerTest, ABackupTheServerTakesLongOverIsNotCutWhileTheServerAnswers)
{
    CommandRun run(*server, backupArguments(QStringLiteral("2")));
    ASSERT_TRUE(run.waitForJournal(kBackupBegins))
        << run.out().toStdString() << run.err().toStdString();
    gate->hold(PortForwarder::Hold::OpenConnections);
    const int before = gate->connectionsTaken();

    // Fresh connections come a quarter of the limit apart: eight of them span twice the limit.
    ASSERT_TRUE(run.waitFor([&] { return gate->connectionsTaken() >= before + 8; }))
        << "the run ended while its server answered: " << run.out().toStdString()
        << run.err().toStdString();
    gate->hold(PortForwarder::Hold::Nothing);

    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status(), 0) << run.out().toStdString() << run.err().toStdString();
    EXPECT_TRUE(run.out().contains(kBackupSaved + backups)) << run.out().toStdString();
    EXPECT_FALSE(run.err().contains(kGivenUp));
}

} // namespace
