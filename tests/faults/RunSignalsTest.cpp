// SIGTERM, SIGINT and SIGHUP sent to the built program while --backup or --backup --verify runs
// against the test server: one behaviour for the three. The first is told at once, even while
// the run waits for a server that never answers; the run then ends when the server has written
// the backup file, starts no verify, and says so in its last line, its status and its journal.
// A second signal ends the run at once.
#include "CommandRun.h"
#include "ForwardedRunTest.h"

#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/QtPrinters.h"
#include "support/TestServerFolder.h"

#include "gbk/BackupFileCheck.h"
#include "state/StateRecord.h"
#include "verify/LargeDatabase.h"

#include <QDir>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

struct Stop {
    const char* name;
    int signalNumber;
};

void PrintTo(const Stop& stop, std::ostream* out)
{
    *out << stop.name;
}

const Stop kStops[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

QString stopRequested(const Stop& stop)
{
    return QStringLiteral(
        " stop requested by %1: the run ends as soon as the server has finished its current step; "
        "a second signal ends it at once")
        .arg(QLatin1String(stop.name));
}

class RunSignalsTest : public ForwardedRunTest {
protected:
    static void SetUpTestSuite()
    {
        makeSuite(QStringLiteral("signals"), [](FaultServer& server, const QString& database) {
            server.createDatabase(database, largeDatabaseSql());
        });
    }
};

class HungRunSignalsTest : public RunSignalsTest, public ::testing::WithParamInterface<Stop> {};

// The server takes the connection and never answers, and the run would wait for it up to its
// limit of 300 s: the first signal is told while the run waits, the second ends it at once with
// 128 plus its number.
TEST_P(HungRunSignalsTest, TheFirstSignalIsToldAtOnceAndTheSecondEndsTheRun)
{
    gate->hold(PortForwarder::Hold::All);
    CommandRun run(*server, {QStringLiteral("--backup"), QStringLiteral("--settings"), settings});
    // Connected: the run takes its signals by now, and waits for the answer.
    ASSERT_TRUE(run.waitFor([&] { return gate->connectionsTaken() >= 1; }))
        << run.err().toStdString();

    run.sendSignal(GetParam().signalNumber);
    ASSERT_TRUE(run.waitForJournal(stopRequested(GetParam())))
        << run.out().toStdString() << run.err().toStdString();
    EXPECT_TRUE(run.running());
    run.sendSignal(GetParam().signalNumber);

    ASSERT_TRUE(run.waitForEnd()) << "a second signal did not end the run";
    EXPECT_EQ(run.status(), 128 + GetParam().signalNumber);
    const QString ended = QStringLiteral(" ended at once by a second signal (%1)")
                              .arg(QLatin1String(GetParam().name));
    EXPECT_TRUE(run.out().contains(ended)) << run.out().toStdString();
    EXPECT_TRUE(run.journal().contains(ended)) << run.journal().toStdString();
    EXPECT_FALSE(run.journal().contains(kBackupStartFailed)) << run.journal().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, HungRunSignalsTest, ::testing::ValuesIn(kStops),
    [](const auto& row) { return std::string(row.param.name); });

struct BackupStop {
    Stop stop;
    bool verifyAfter;
};

void PrintTo(const BackupStop& c, std::ostream* out)
{
    *out << c.stop.name << (c.verifyAfter ? " with --verify" : "");
}

class BackupSignalsTest : public RunSignalsTest,
                          public ::testing::WithParamInterface<BackupStop> {};

// The signal comes while the server writes the backup (its answer is held until the request
// has been told, so it cannot have come first). The run lets the server finish, logs the saved
// file, starts no verify, and ends with 128 plus the signal's number; its last line says the
// file was written whole, and it is.
TEST_P(BackupSignalsTest, TheRunEndsWhenTheServerHasWrittenTheFileAndStartsNoVerify)
{
    const BackupStop& c = GetParam();
    QStringList arguments{QStringLiteral("--backup"), QStringLiteral("--settings"), settings};
    if (c.verifyAfter)
        arguments.insert(1, QStringLiteral("--verify"));
    CommandRun run(*server, arguments);
    ASSERT_TRUE(run.waitForJournal(kBackupBegins))
        << run.out().toStdString() << run.err().toStdString();
    gate->hold(PortForwarder::Hold::OpenConnections);

    run.sendSignal(c.stop.signalNumber);
    ASSERT_TRUE(run.waitForJournal(stopRequested(c.stop))) << run.out().toStdString();
    gate->hold(PortForwarder::Hold::Nothing);

    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status(), 128 + c.stop.signalNumber)
        << run.out().toStdString() << run.err().toStdString();
    const QStringList files = QDir(backups).entryList({QStringLiteral("*.gbk")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << run.out().toStdString();
    const QString file = backups + files.first();
    const QStringList lines = run.out().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << run.out().toStdString();
    EXPECT_TRUE(lines.at(lines.size() - 3).endsWith(kBackupEnds)) << run.out().toStdString();
    EXPECT_TRUE(lines.at(lines.size() - 2).endsWith(kBackupSaved + file))
        << run.out().toStdString();
    const QString last = QStringLiteral(" stopped by %1: the backup file %2 was written whole%3")
                             .arg(QLatin1String(c.stop.name), file,
                                 c.verifyAfter ? QStringLiteral(", and not verified") : QString());
    EXPECT_TRUE(lines.last().endsWith(last)) << lines.last().toStdString();
    EXPECT_TRUE(run.journal().contains(last)) << run.journal().toStdString();
    EXPECT_FALSE(run.journal().contains(QStringLiteral(" verify: ")))
        << run.journal().toStdString();
    EXPECT_EQ(checkBackupFile(file).kind, BackupFileVerdict::Kind::Whole)
        << checkBackupFile(file).reason;

    // A stopped run is no success, whole file or not.
    const DatabaseState state =
        StateRecord(run.stateRecordFolder())
            .readFor(QStringLiteral("localhost/%1").arg(gate->port()), *database);
    ASSERT_TRUE(state.lastAttempt);
    EXPECT_TRUE(state.lastAttempt->stopped);
    EXPECT_FALSE(state.lastAttempt->succeeded);
    EXPECT_EQ(state.lastAttempt->failingLine, last.mid(1));
    EXPECT_FALSE(state.lastSuccess);
}

std::vector<BackupStop> backupStops()
{
    std::vector<BackupStop> cases;
    for (const Stop& stop : kStops) {
        cases.push_back({stop, false});
        cases.push_back({stop, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, BackupSignalsTest, ::testing::ValuesIn(backupStops()), [](const auto& row) {
        return std::string(row.param.stop.name) + (row.param.verifyAfter ? "WithVerify" : "");
    });

} // namespace
