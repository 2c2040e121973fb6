// --verify --latest and --compare-live through the built program against the real test server.
#include "VerifyLines.h"

#include "support/ProgramRun.h"
#include "support/QtPrinters.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class DrillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        backupFolder = folder.makeFolder(QStringLiteral("copies")) + QLatin1Char('/');
    }

    // A database of its own, and its settings file, with the one backup folder.
    QString makeDatabase(const QString& name,
        const QString& sql = QStringLiteral("create table alpha (id integer);\n"))
    {
        const QString database = folder.filePath(name + QStringLiteral(".GDB"));
        testServer.createDatabase(database, sql);
        QFile file(settingsOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%3\n")
                       .arg(testServer.server(), database, backupFolder)
                       .toUtf8());
        return database;
    }

    QString settingsOf(const QString& name) const
    {
        return home.filePath(name + QStringLiteral(".ini"));
    }

    // Runs of one user share the record of backup names in their home, whatever else differs.
    QProcessEnvironment environment(const char* locale = "C.UTF-8") const
    {
        QProcessEnvironment environment = headlessEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(
            QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("ISC_USER"), testServer.user());
        environment.insert(QStringLiteral("ISC_PASSWORD"), testServer.password());
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return environment;
    }

    // The file the backup saved.
    QString backUp(const QString& name, const char* locale = "C.UTF-8")
    {
        const ProgramRun run =
            runProgram({QStringLiteral("--backup"), QStringLiteral("--settings"), settingsOf(name)},
                environment(locale));
        EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
        const QString file = savedFile(run);
        EXPECT_FALSE(file.isEmpty()) << "no saved file in: " << run.out.toStdString();
        return file;
    }

    // The server of the test runs as user firebird, whose processes only root may look at.
    ProgramRun verify(const QString& name, const QStringList& more)
    {
        QStringList arguments{QStringLiteral("--verify")};
        arguments << more << QStringLiteral("--settings") << settingsOf(name);
        if (::geteuid() != 0)
            arguments << QStringLiteral("--server-sees-local-files");
        const ProgramRun run = runProgram(arguments, environment());
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        return run;
    }

    // Every file of the folder but the backups: a scratch database left behind shows here.
    QStringList leftovers() const
    {
        QStringList files = QDir(backupFolder).entryList(QDir::Files);
        files.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".gbk")); });
        return files;
    }

    TestServer testServer;
    TestServerFolder folder{testServer, QStringLiteral("drill")};
    QTemporaryDir home;
    QString backupFolder;
};

// Another database's backup takes the minute's name first, so this one's backup of that minute
// has a suffix; its older backup of the same minute, made under ru_RU, has a name of another
// form. Should the minute turn between the two backups, the suffix goes missing: a fresh
// database tries again, and the names the earlier tries left only lengthen its suffix.
TEST_F(DrillTest,
    LatestTakesTheNewestBackupOfTheDatabaseThoughAnotherOfTheMinuteHasTheNameWithoutSuffix)
{
    makeDatabase(QStringLiteral("OTHER"));
    QString sales;
    QString older;
    QString others;
    QString newest;
    // The other database's name of the minute, and a suffix after it.
    const auto suffixed = [&] {
        return !others.isEmpty()
            && newest.contains(QRegularExpression(QStringLiteral("^")
                + QRegularExpression::escape(others.chopped(4)) + QStringLiteral("_\\d+\\.gbk$")));
    };
    for (int attempt = 1; attempt <= 3 && !suffixed(); ++attempt) {
        sales = QStringLiteral("SALES%1").arg(attempt);
        makeDatabase(sales);
        if (attempt == 1) {
            // Before any backup there is nothing to verify.
            const ProgramRun none = verify(sales, {QStringLiteral("--latest")});
            EXPECT_EQ(none.status, 1) << none.out.toStdString();
            EXPECT_EQ(verifyLinesOf(none),
                QStringList(
                    QStringLiteral("no backup of %1:%2 in %3 is in this user's record "
                                   "of backup names: nothing to verify")
                        .arg(testServer.server(), folder.filePath(sales + ".GDB"), backupFolder)));
        }
        older = backUp(sales, "ru_RU.UTF-8");
        others = backUp(QStringLiteral("OTHER"));
        newest = backUp(sales);
    }
    ASSERT_TRUE(suffixed()) << others.toStdString() << " " << newest.toStdString();
    // The other database's backup is the newest in the folder: not this database's.
    backUp(QStringLiteral("OTHER"));
    ASSERT_NE(older, newest);
    ASSERT_TRUE(QFileInfo(older).isFile());

    const ProgramRun run = verify(sales, {QStringLiteral("--latest")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList lines = verifyLinesOf(run);
    ASSERT_GE(lines.size(), 2) << run.out.toStdString();
    EXPECT_EQ(lines[0],
        QStringLiteral("newest backup of %1:%2 in %3: %4")
            .arg(testServer.server(), folder.filePath(sales + ".GDB"), backupFolder, newest));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("structure of %1 checked: whole").arg(newest)))
        << lines[1].toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("%1 verified").arg(newest));

    // The newest cut in half fails; the line names it, and no older one is known to have passed.
    QFile file(newest);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    const ProgramRun failed = verify(sales, {QStringLiteral("--latest")});
    EXPECT_EQ(failed.status, 1) << failed.out.toStdString();
    const QStringList failedLines = verifyLinesOf(failed);
    ASSERT_GE(failedLines.size(), 3) << failed.out.toStdString();
    EXPECT_EQ(
        failedLines[failedLines.size() - 2], QStringLiteral("verify of %1 failed").arg(newest));
    EXPECT_EQ(failedLines.last(),
        QStringLiteral("the newest backup, %1, failed its verify; no older backup is known to "
                       "have passed its verify")
            .arg(newest));
    EXPECT_EQ(leftovers(), QStringList());
}

// The newest backup fails its verify while an older one of the database had passed: the last
// line names that one, with when it passed, as what is known to restore. The older one is made
// under ru_RU, so that its name of the same minute is not the newest one's.
TEST_F(DrillTest, WhenTheNewestBackupFailsTheNewestOlderVerifiedOneIsNamed)
{
    makeDatabase(QStringLiteral("KEPT"));
    const QString verified = backUp(QStringLiteral("KEPT"), "ru_RU.UTF-8");
    const ProgramRun passed = verify(QStringLiteral("KEPT"), {verified});
    ASSERT_EQ(passed.status, 0) << passed.out.toStdString() << passed.err.toStdString();
    const QString newest = backUp(QStringLiteral("KEPT"));
    ASSERT_NE(newest, verified);
    QFile file(newest);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();

    const ProgramRun failed = verify(QStringLiteral("KEPT"), {QStringLiteral("--latest")});

    EXPECT_EQ(failed.status, 1) << failed.out.toStdString();
    const QStringList lines = verifyLinesOf(failed);
    ASSERT_GE(lines.size(), 3) << failed.out.toStdString();
    EXPECT_EQ(lines.first(),
        QStringLiteral("newest backup of %1:%2 in %3: %4")
            .arg(testServer.server(), folder.filePath(QStringLiteral("KEPT.GDB")), backupFolder,
                newest));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("verify of %1 failed").arg(newest));
    // When it passed, in the C locale's date and time.
    EXPECT_TRUE(QRegularExpression(
        QRegularExpression::anchoredPattern(
            QRegularExpression::escape(
                QStringLiteral("the newest backup, %1, failed its verify; the newest "
                               "older backup whose verify passed is %2 (passed ")
                    .arg(newest, verified))
            + QStringLiteral("\\d{4}-\\d\\d-\\d\\d(?: \\d\\d:\\d\\d:\\d\\d)?\\)")))
                    .match(lines.last())
                    .hasMatch())
        << lines.last().toStdString();
    EXPECT_EQ(leftovers(), QStringList());
}

// Rows added to the live database since the backup, within the tolerance and beyond it, and a
// table dropped since: each table's two counts in a line, the verify failed by what lies beyond.
TEST_F(DrillTest, CompareLiveFailsATableBeyondTheToleranceAndOneDroppedSinceTheBackup)
{
    const QString rows = QStringLiteral(
        "set term ^;\n"
        "execute block as declare i integer = 0; begin\n"
        "  while (i < 100) do begin\n"
        "    insert into alpha values (:i); insert into beta values (:i); i = i + 1; end\n"
        "end^\n"
        "set term ;^\n"
        "insert into gamma values (1);\n");
    const QString database = makeDatabase(QStringLiteral("LIVE"),
        QStringLiteral("create table alpha (id integer);\n"
                       "create table beta (id integer);\n"
                       "create table gamma (id integer);\n"
                       "create view v_alpha as select id from alpha;\n"
                       "commit;\n")
            + rows);
    const QString backup = backUp(QStringLiteral("LIVE"));
    testServer.isql(database,
        QStringLiteral("insert into alpha select id + 1000 from alpha rows 5;\n"
                       "insert into beta select id + 1000 from beta rows 50;\n"
                       "drop table gamma;\n"
                       "commit;\n"));

    const ProgramRun run =
        verify(QStringLiteral("LIVE"), {backup, QStringLiteral("--compare-live")});
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    const QStringList lines = verifyLinesOf(run);
    const QStringList compared =
        lines.filter(QRegularExpression(QStringLiteral("^table .* (restored|live)")));
    EXPECT_EQ(compared,
        (QStringList{
            QStringLiteral("table ALPHA: 100 rows restored, 105 live (4.8 % apart)"),
            QStringLiteral("table BETA: 100 rows restored, 150 live: 33.3 % apart, more than the "
                           "tolerance of 10 %"),
            QStringLiteral("table GAMMA: 1 rows restored, not in the live database"),
        }))
        << run.out.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("verify of %1 failed").arg(backup));

    // A wider tolerance takes BETA in; a table only one side has fails whatever the tolerance.
    const ProgramRun wider = verify(QStringLiteral("LIVE"),
        {backup, QStringLiteral("--compare-live"), QStringLiteral("--tolerance"),
            QStringLiteral("40")});
    EXPECT_EQ(wider.status, 1) << wider.out.toStdString();
    EXPECT_TRUE(verifyLinesOf(wider).contains(
        QStringLiteral("table BETA: 100 rows restored, 150 live (33.3 % apart)")))
        << wider.out.toStdString();

    testServer.isql(database,
        QStringLiteral("create table gamma (id integer);\ncommit;\ninsert into gamma values (7);\n"
                       "commit;\n"));
    const ProgramRun passed = verify(QStringLiteral("LIVE"),
        {backup, QStringLiteral("--compare-live"), QStringLiteral("--tolerance"),
            QStringLiteral("40")});
    EXPECT_EQ(passed.status, 0) << passed.out.toStdString();
    EXPECT_TRUE(verifyLinesOf(passed).contains(
        QStringLiteral("table GAMMA: 1 rows restored, 1 live (0.0 % apart)")))
        << passed.out.toStdString();
    EXPECT_EQ(verifyLinesOf(passed).last(), QStringLiteral("%1 verified").arg(backup));
    EXPECT_EQ(leftovers(), QStringList());
}

} // namespace
