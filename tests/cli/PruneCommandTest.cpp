// The keep policy through the built program on a folder of this machine: backups the record of
// backup names holds for the settings' database, dated by their files, beside a stranger's file
// and another database's backup. No server is asked for a folder given by --to.
#include "support/ClosedPort.h"
#include "support/FileContent.h"
#include "support/ProgramRun.h"

#include "backup/BackupNameRecord.h"
#include "common/DatabasePath.h"
#include "state/StateRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <map>

namespace {

const QString kDatabase = QStringLiteral("/srv/db/sales.fdb");

QDateTime utc(const char* text)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    time.setTimeZone(QTimeZone::utc());
    return time;
}

class PruneCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(stateFolder.isValid());
        here = folder.filePath(QStringLiteral("copies"));
        ASSERT_TRUE(QDir().mkpath(here));
        server = QStringLiteral("localhost/%1").arg(closedPort());
        settings = folder.filePath(QStringLiteral("sales.ini"));
        ASSERT_TRUE(writeContent(settings,
            QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n"
                           "/srv/backups/\n")
                .arg(server, kDatabase)
                .toUtf8()));
    }

    // A backup file as a run of `database` leaves it: its name in the record, its bytes, its time.
    QString made(const QString& name, const char* at, const QString& database = kDatabase) const
    {
        const QString file = here + u'/' + name;
        record.reserve(file, server, serverDatabasePath(database), true);
        placed(name, at);
        return file;
    }

    QString placed(const QString& name, const char* at) const
    {
        const QString file = here + u'/' + name;
        EXPECT_TRUE(writeContent(file, QByteArray("bytes of ") + name.toUtf8()));
        QFile handle(file);
        EXPECT_TRUE(handle.open(QIODevice::ReadWrite));
        EXPECT_TRUE(handle.setFileTime(utc(at), QFileDevice::FileModificationTime));
        return file;
    }

    ProgramRun prune(const QStringList& options) const
    {
        QProcessEnvironment environment = headlessEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder.path());
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const ProgramRun run = runProgram(
            QStringList{QStringLiteral("--prune"), QStringLiteral("--settings"), settings}
                + options,
            environment);
        EXPECT_FALSE(run.crashed);
        return run;
    }

    QStringList filesHere() const { return QDir(here).entryList(QDir::Files, QDir::Name); }

    QString journal() const
    {
        return QString::fromUtf8(
            contentOf(stateFolder.filePath(QStringLiteral("dbbackup/activity.log"))));
    }

    // The line of the run's output about a file, without its stamp.
    static QString lineAbout(const ProgramRun& run, const QString& file)
    {
        for (const QString& line : run.outLines()) {
            const int at = line.indexOf(QStringLiteral(" prune: "));
            if (at >= 0 && line.contains(file + u':'))
                return line.mid(at + 8);
        }
        return {};
    }

    BackupNameRecord record;
    QTemporaryDir folder;
    QTemporaryDir stateFolder;
    QString here;
    QString server;
    QString settings;
};

// Month and year ends, several backups a day: two daily and two monthly keep the newest of the
// last two days and of the last two months; the newest verified survives though no rule keeps it.
TEST_F(PruneCommandTest, ThePolicyRemovesOnlyThisDatabasesBackupsItDoesNotKeep)
{
    const QString yearEnd =
        made(QStringLiteral("back_up2025-12-31_23-30.gbk"), "2025-12-31T23:30:00");
    const QString verified =
        made(QStringLiteral("back_up2026-01-01_0-30.gbk"), "2026-01-01T00:30:00");
    const QString newYear =
        made(QStringLiteral("back_up2026-01-01_12-0.gbk"), "2026-01-01T12:00:00");
    const QString morning =
        made(QStringLiteral("back_up2026-01-02_9-0.gbk"), "2026-01-02T09:00:00");
    const QString newest =
        made(QStringLiteral("back_up2026-01-02_18-0.gbk"), "2026-01-02T18:00:00");
    const QString stranger =
        placed(QStringLiteral("back_up2025-11-30_1-0.gbk"), "2025-11-30T01:00:00");
    const QString otherDatabase = made(QStringLiteral("back_up2025-10-31_1-0.gbk"),
        "2025-10-31T01:00:00", QStringLiteral("/srv/db/other.fdb"));
    record.recordVerifyPassed(verified, server, serverDatabasePath(kDatabase));
    const QStringList before = filesHere();
    const QStringList policy = {QStringLiteral("--to"), here, QStringLiteral("--keep-daily"),
        QStringLiteral("2"), QStringLiteral("--keep-monthly"), QStringLiteral("2")};

    const ProgramRun dry = prune(policy + QStringList{QStringLiteral("--dry-run")});
    ASSERT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_EQ(filesHere(), before);
    const std::map<QString, QString> expected = {
        {newest, QStringLiteral("keep %1: daily 2026-01-02, monthly 2026-01")},
        {morning, QStringLiteral("would remove %1: kept by no rule of the policy")},
        {newYear, QStringLiteral("keep %1: daily 2026-01-01")},
        {verified, QStringLiteral("keep %1: newest verified")},
        {yearEnd, QStringLiteral("keep %1: monthly 2025-12")},
    };
    for (const auto& [file, line] : expected)
        EXPECT_EQ(lineAbout(dry, file), line.arg(file)) << dry.out.toStdString();
    EXPECT_EQ(lineAbout(dry, stranger), QString());
    EXPECT_EQ(lineAbout(dry, otherDatabase), QString());

    const ProgramRun run = prune(policy);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QStringList left = before;
    left.removeOne(QFileInfo(morning).fileName());
    EXPECT_EQ(filesHere(), left);
    EXPECT_EQ(lineAbout(run, morning),
        QStringLiteral("removed %1: kept by no rule of the policy").arg(morning));
    EXPECT_TRUE(journal().contains(QStringLiteral(" prune: removed ") + morning))
        << journal().toStdString();

    // The name is forgotten with its file: a later run does not speak of it.
    const ProgramRun again = prune(policy);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(lineAbout(again, morning), QString());
    EXPECT_EQ(filesHere(), left);
}

// --keep-last 1 would keep the newest alone; the newest verified stays beside it.
TEST_F(PruneCommandTest, TheNewestVerifiedBackupSurvivesAPolicyThatWouldDropIt)
{
    const QString verified =
        made(QStringLiteral("back_up2026-03-28_1-0.gbk"), "2026-03-28T01:00:00");
    const QString older = made(QStringLiteral("back_up2026-03-27_1-0.gbk"), "2026-03-27T01:00:00");
    const QString newest = made(QStringLiteral("back_up2026-03-29_1-0.gbk"), "2026-03-29T01:00:00");
    record.recordVerifyPassed(verified, server, serverDatabasePath(kDatabase));

    const ProgramRun run =
        prune({QStringLiteral("--to"), here, QStringLiteral("--keep-last"), QStringLiteral("1")});

    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(
        filesHere(), (QStringList{QFileInfo(verified).fileName(), QFileInfo(newest).fileName()}));
    EXPECT_EQ(lineAbout(run, verified), QStringLiteral("keep %1: newest verified").arg(verified));
    EXPECT_EQ(lineAbout(run, older),
        QStringLiteral("removed %1: kept by no rule of the policy").arg(older));
}

// The service manager cannot remove files: a server's folder is refused unless it is this
// machine's, and nothing is removed.
TEST_F(PruneCommandTest, AServersFolderThatIsNotOnThisMachineIsRefused)
{
    made(QStringLiteral("back_up2026-03-27_1-0.gbk"), "2026-03-27T01:00:00");

    const ProgramRun run = prune({QStringLiteral("--keep-last"), QStringLiteral("1")});

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral(
        "the server's folder /srv/backups/ is not pruned: it is not on this machine, and the "
        "service manager cannot remove files")))
        << run.err.toStdString();
    EXPECT_EQ(filesHere().size(), 1);
}

// Each prune is the database's last attempt, succeeded or failed with its line, and never its
// last success; a dry run removes nothing and leaves no record.
TEST_F(PruneCommandTest, APruneIsRecordedAsTheDatabasesLastAttemptAndADryRunIsNot)
{
    const StateRecord state;
    // The program's home is this test program's: an earlier run of it may have left a record.
    QFile::remove(state.fileFor(server, kDatabase));
    made(QStringLiteral("back_up2026-03-27_1-0.gbk"), "2026-03-27T01:00:00");
    made(QStringLiteral("back_up2026-03-28_1-0.gbk"), "2026-03-28T01:00:00");
    const QStringList policy = {QStringLiteral("--keep-last"), QStringLiteral("1")};
    const QStringList toHere = {QStringLiteral("--to"), here};

    ASSERT_EQ(prune(toHere + policy + QStringList{QStringLiteral("--dry-run")}).status, 0);
    EXPECT_TRUE(state.readFor(server, kDatabase).empty());

    const ProgramRun pruned = prune(toHere + policy);
    ASSERT_EQ(pruned.status, 0) << pruned.err.toStdString();
    const DatabaseState afterPrune = state.readFor(server, kDatabase);
    ASSERT_TRUE(afterPrune.lastAttempt);
    EXPECT_EQ(afterPrune.lastAttempt->operation, DatabaseState::Operation::Prune);
    EXPECT_TRUE(afterPrune.lastAttempt->succeeded);
    EXPECT_EQ(afterPrune.lastAttempt->failingLine, QString());
    EXPECT_FALSE(afterPrune.lastSuccess);

    // Without --to the server's folder, which is not this machine's, is refused.
    ASSERT_EQ(prune(policy).status, 1);
    const DatabaseState afterRefusal = state.readFor(server, kDatabase);
    ASSERT_TRUE(afterRefusal.lastAttempt);
    EXPECT_EQ(afterRefusal.lastAttempt->operation, DatabaseState::Operation::Prune);
    EXPECT_FALSE(afterRefusal.lastAttempt->succeeded);
    EXPECT_FALSE(afterRefusal.lastAttempt->stopped);
    EXPECT_EQ(afterRefusal.lastAttempt->failingLine,
        QStringLiteral("prune of /srv/backups/ failed: see the lines before"));
    EXPECT_GE(afterRefusal.lastAttempt->time, afterPrune.lastAttempt->time);
    EXPECT_FALSE(afterRefusal.lastSuccess);
}

} // namespace
