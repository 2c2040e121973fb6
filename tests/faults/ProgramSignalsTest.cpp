#include "ServerWindowTest.h"
#include "SuiteDatabaseTest.h"

#include "support/ExpectedTexts.h"
#include "support/ProgramUnderTest.h"

#include "common/DefaultPassword.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <signal.h>

namespace {

struct Ending {
    const char* name;
    int signalNumber;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

// The largest file in the folder, 0 while there is none.
qint64 largestFileIn(const QString& folder)
{
    qint64 largest = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        largest = qMax(largest, file.size());
    return largest;
}

// The built program, started as a user starts it, with a settings file that has it back up a
// database of about 40 MB every two seconds.
class ProgramSignalsTest : public SuiteDatabaseTest, public ::testing::WithParamInterface<Ending> {
protected:
    static void SetUpTestSuite()
    {
        makeSuite(QStringLiteral("signals"), [](FaultServer& server, const QString& database) {
            server.createStockDatabase(database, fillerTable(150000));
        });
    }
};

// The client library takes SIGINT and SIGTERM at its first attach and would shut itself down on
// them, under the run; SIGHUP it leaves alone. Each of the three, arriving while a backup runs,
// must let the run finish, then close the window as its close button does, the settings written
// as the window held them, and end the program with status 0.
TEST_P(ProgramSignalsTest,
    ASignalDuringABackupClosesTheWindowWhenTheRunEndsAndTheProgramEndsWithStatusZero)
{
    // Nobody types into the window here: it backs up with the credentials it starts with.
    ASSERT_EQ(server->user(), QStringLiteral("SYSDBA"));
    ASSERT_EQ(server->password(), QString::fromLocal8Bit(kDefaultPassword));
    const QString backups =
        folder->makeFolder(QStringLiteral("backups-%1").arg(QLatin1String(GetParam().name))) + u'/';

    QTemporaryDir place;
    ProgramUnderTest program(
        place.filePath(QStringLiteral("program")), place.filePath(QStringLiteral("home")));
    program.setEnvironment(QStringLiteral("FIREBIRD"), server->fbRoot());
    program.setEnvironment(
        QStringLiteral("FIREBIRD_LOCK"), server->fbRoot() + QStringLiteral("/lock"));
    // A daily time written by hand and an interval of two seconds: the window holds them as
    // whole values, and only its close writes them in its own form.
    const QString lines = server->server() + u'\n' + *database
        + QStringLiteral("\n 1.2.2020 9:05 \n0:00:02\nALL\n") + backups + u'\n';
    ASSERT_TRUE(writeContent(program.settingsBeside(), lines.toUtf8()));
    ProgramUnderTest::setWritableByRunner(program.settingsBeside(), true);
    ProgramUnderTest::setWritableByRunner(place.filePath(QStringLiteral("program")), true);

    program.start();
    // The server writes the first megabyte of the file: the run is under way, past the attach.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return largestFileIn(backups) >= 1024 * 1024 || !program.running(); }, 60000))
        << program.output().toStdString();
    ASSERT_TRUE(program.running()) << program.output().toStdString();
    program.sendSignal(GetParam().signalNumber);

    ASSERT_TRUE(program.waitForEnd(120000)) << contentOf(program.journal()).toStdString();
    EXPECT_TRUE(program.endedWithStatusZero()) << program.output().toStdString();
    const QString journal = QString::fromUtf8(contentOf(program.journal()));
    EXPECT_EQ(journal.count(kBackupBegins), 1) << journal.toStdString();
    EXPECT_EQ(journal.count(kBackupEnds), 1) << journal.toStdString();
    EXPECT_EQ(journal.count(kBackupSaved + backups), 1) << journal.toStdString();
    EXPECT_EQ(QString::fromUtf8(contentOf(program.settingsBeside())),
        server->server() + QStringLiteral("\r\n") + *database
            + QStringLiteral("\r\n01.02.2020 09:05:00\r\n30.12.1899 00:00:02\r\nALL\r\n") + backups
            + QStringLiteral("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalsTest,
    ::testing::Values(
        Ending{"SIGTERM", SIGTERM}, Ending{"SIGINT", SIGINT}, Ending{"SIGHUP", SIGHUP}),
    [](const ::testing::TestParamInfo<Ending>& row) { return std::string(row.param.name); });

} // namespace
