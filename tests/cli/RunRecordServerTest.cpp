// What --backup and --verify leave for monitoring, through the built program against the real
// test server: the state record, --check on it, the metrics file as the node exporter serves
// it, and the pings a recording HTTP server on 127.0.0.1 takes.
#include "PrometheusReading.h"
#include "RecordingServer.h"

#include "support/FileContent.h"
#include "support/OrdinaryUser.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include "backup/BackupNameRecord.h"
#include "cli/MetricsFile.h"
#include "common/DatabasePath.h"
#include "state/StateRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Operation = DatabaseState::Operation;

class RunRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        database = folder.filePath(QStringLiteral("SALES.GDB"));
        testServer.createDatabase(database,
            QStringLiteral("create table t (id integer);\n"
                           "insert into t values (1);\n"));
        backupFolder = folder.makeFolder(QStringLiteral("copies")) + u'/';
        ASSERT_TRUE(writeContent(settings(),
            QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%3\n")
                .arg(testServer.server(), database, backupFolder)
                .toUtf8()));
    }

    QString settings() const { return home.filePath(QStringLiteral("sales.ini")); }

    // The program with a home of this test's own, where its state record is, served by this
    // thread's event loop meanwhile (the ping server answers in it). wrapper, when given, starts
    // `program` (setpriv, say).
    ProgramRun run(QStringList arguments, const QString& password = {},
        const QStringList& wrapper = {},
        const QString& program = QStringLiteral(DBBACKUP_EXECUTABLE)) const
    {
        QProcessEnvironment environment = headlessEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("xdg")));
        environment.insert(QStringLiteral("ISC_USER"), testServer.user());
        environment.insert(
            QStringLiteral("ISC_PASSWORD"), password.isEmpty() ? testServer.password() : password);
        arguments << QStringLiteral("--settings") << settings();
        QProcess process;
        process.setProcessEnvironment(environment);
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        // Only against a run that hangs.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        if (wrapper.isEmpty())
            process.start(program, arguments);
        else
            process.start(wrapper.first(), wrapper.mid(1) + QStringList{program} + arguments);
        loop.exec();
        ProgramRun result;
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            result.crashed = true;
            return result;
        }
        result.crashed = process.exitStatus() != QProcess::NormalExit;
        result.status = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    DatabaseState state() const { return record.readFor(testServer.server(), database); }

    QString onlyBackupFile() const
    {
        const QStringList files =
            QDir(backupFolder).entryList({QStringLiteral("*.gbk")}, QDir::Files);
        return files.size() == 1 ? backupFolder + files.first() : QString();
    }

    TestServer testServer;
    TestServerFolder folder{testServer, QStringLiteral("record")};
    QTemporaryDir home;
    StateRecord record{home.filePath(QStringLiteral(".local/state/dbbackup"))};
    QString database;
    QString backupFolder;
};

const QString kWrongPassword = QStringLiteral("not-the-password");

TEST_F(RunRecordTest, AFailedBackupKeepsTheLastSuccessAndCheckTurnsCritical)
{
    const ProgramRun good = run({QStringLiteral("--backup")});
    ASSERT_EQ(good.status, 0) << good.out.toStdString() << good.err.toStdString();
    const QString file = onlyBackupFile();
    ASSERT_FALSE(file.isEmpty());
    const DatabaseState saved = state();
    ASSERT_TRUE(saved.lastSuccess);
    EXPECT_EQ(saved.lastSuccess->file, file);
    // The test server runs on this machine: the size is the file's.
    EXPECT_EQ(saved.lastSuccess->sizeBytes, QFileInfo(file).size());
    EXPECT_GE(saved.lastSuccess->durationSeconds, 0);
    ASSERT_TRUE(saved.lastAttempt);
    EXPECT_TRUE(saved.lastAttempt->succeeded);
    EXPECT_EQ(saved.lastAttempt->operation, Operation::Backup);
    EXPECT_EQ(run({QStringLiteral("--check")}).status, 0);

    const ProgramRun refused = run({QStringLiteral("--backup")}, kWrongPassword);
    ASSERT_EQ(refused.status, 1) << refused.out.toStdString();
    const DatabaseState after = state();
    ASSERT_TRUE(after.lastSuccess);
    EXPECT_EQ(after.lastSuccess->file, file);
    EXPECT_EQ(after.lastSuccess->time, saved.lastSuccess->time);
    ASSERT_TRUE(after.lastAttempt);
    EXPECT_FALSE(after.lastAttempt->succeeded);
    EXPECT_FALSE(after.lastAttempt->stopped);
    EXPECT_GE(after.lastAttempt->time, saved.lastAttempt->time);
    // The failing line is the one the run ended with.
    ASSERT_FALSE(after.lastAttempt->failingLine.isEmpty());
    EXPECT_TRUE(refused.out.contains(after.lastAttempt->failingLine.toUtf8()))
        << refused.out.toStdString();
    const ProgramRun check = run({QStringLiteral("--check")});
    EXPECT_EQ(check.status, 2) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(" failed: ")) << check.out.toStdString();
}

TEST_F(RunRecordTest, ABackupWithItsVerifyRecordsTheVerifiedFile)
{
    const ProgramRun verified = run({QStringLiteral("--backup"), QStringLiteral("--verify")});
    ASSERT_EQ(verified.status, 0) << verified.out.toStdString() << verified.err.toStdString();
    const DatabaseState after = state();
    ASSERT_TRUE(after.lastSuccess);
    ASSERT_TRUE(after.lastVerify);
    EXPECT_EQ(after.lastVerify->file, onlyBackupFile());
    EXPECT_EQ(after.lastSuccess->file, onlyBackupFile());
    ASSERT_TRUE(after.lastAttempt);
    EXPECT_EQ(after.lastAttempt->operation, Operation::Verify);
    EXPECT_TRUE(after.lastAttempt->succeeded);

    // A verify of a file that is not there is a failed verify; the verified one stays.
    const ProgramRun missing =
        run({QStringLiteral("--verify"), backupFolder + QStringLiteral("none.gbk")});
    ASSERT_EQ(missing.status, 1) << missing.out.toStdString();
    const DatabaseState failed = state();
    ASSERT_TRUE(failed.lastAttempt && failed.lastVerify);
    EXPECT_EQ(failed.lastAttempt->operation, Operation::Verify);
    EXPECT_FALSE(failed.lastAttempt->succeeded);
    EXPECT_EQ(failed.lastVerify->file, onlyBackupFile());
}

// A run its settings file keeps from starting is a failed attempt of the database the file
// names as far as it reads; a file that names none leaves no record.
TEST_F(RunRecordTest, ARunThatCannotStartIsAFailedAttemptWhenItsDatabaseIsKnown)
{
    ASSERT_TRUE(writeContent(settings(),
        QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n")
            .arg(testServer.server(), database)
            .toUtf8()));
    const ProgramRun shortFile = run({QStringLiteral("--backup")});
    ASSERT_EQ(shortFile.status, 2);
    const DatabaseState after = state();
    ASSERT_TRUE(after.lastAttempt);
    EXPECT_FALSE(after.lastAttempt->succeeded);
    EXPECT_TRUE(after.lastAttempt->failingLine.contains(QStringLiteral("ends after line 3")))
        << after.lastAttempt->failingLine.toStdString();
    EXPECT_FALSE(after.lastSuccess);

    ASSERT_TRUE(QFile::remove(settings()));
    ASSERT_EQ(run({QStringLiteral("--verify"), QStringLiteral("/x.gbk")}).status, 2);
    EXPECT_EQ(record.readAll().size(), 1);
}

TEST_F(RunRecordTest, TheNodeExporterServesTheValuesOfTheRun)
{
    const auto exporter = program("prometheus-node-exporter");
    const auto promtool = program("promtool");
    if (!exporter || !promtool)
        GTEST_FAIL()
            << "prometheus-node-exporter and promtool are not both installed (scripts/deps "
               "installs them)";
    QTemporaryDir metrics;
    ASSERT_TRUE(metrics.isValid());
    const ProgramRun good =
        run({QStringLiteral("--backup"), QStringLiteral("--metrics-dir"), metrics.path()});
    ASSERT_EQ(good.status, 0) << good.out.toStdString() << good.err.toStdString();
    const DatabaseState after = state();
    ASSERT_TRUE(after.lastSuccess && after.lastAttempt);
    const QString path = metricsFilePath(metrics.path(), after);
    ASSERT_TRUE(QFileInfo::exists(path));

    QProcess lint;
    lint.start(*promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    lint.write(contentOf(path));
    lint.closeWriteChannel();
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();

    NodeExporter node(*exporter, metrics.path());
    const QString page = node.scrape();
    ASSERT_FALSE(page.isEmpty()) << node.output().toStdString();
    const auto samples = samplesOf(
        page, QStringLiteral(R"({database="%1",server="%2"})").arg(database, testServer.server()));
    const std::map<QString, double> expected{
        {"dbbackup_last_success_timestamp_seconds",
            double(after.lastSuccess->time.toSecsSinceEpoch())},
        {"dbbackup_last_attempt_timestamp_seconds",
            double(after.lastAttempt->time.toSecsSinceEpoch())},
        {"dbbackup_last_run_success", 1},
        {"dbbackup_last_backup_size_bytes", double(QFileInfo(onlyBackupFile()).size())},
        {"dbbackup_last_duration_seconds", after.lastSuccess->durationSeconds},
        {"dbbackup_last_verify_success_timestamp_seconds", 0},
    };
    EXPECT_EQ(samples, expected) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("\nnode_textfile_scrape_error 0\n")))
        << page.toStdString();

    // A failed run turns the file's last run to 0 and keeps the size of the last good backup.
    ASSERT_EQ(run({QStringLiteral("--backup"), QStringLiteral("--metrics-dir"), metrics.path()},
                  kWrongPassword)
                  .status,
        1);
    const auto failed = samplesOf(QString::fromUtf8(contentOf(path)),
        QStringLiteral(R"({server="%1",database="%2"})").arg(testServer.server(), database));
    EXPECT_EQ(failed.at("dbbackup_last_run_success"), 0);
    EXPECT_EQ(failed.at("dbbackup_last_backup_size_bytes"),
        expected.at("dbbackup_last_backup_size_bytes"));
}

TEST_F(RunRecordTest, PingsStartThenSuccessAndStartThenFail)
{
    RecordingServer service;
    const QString url = service.url(QStringLiteral("/ping/sales"));
    ASSERT_EQ(run({QStringLiteral("--backup"), QStringLiteral("--ping"), url}).status, 0);
    ASSERT_EQ(
        run({QStringLiteral("--backup"), QStringLiteral("--ping"), url}, kWrongPassword).status, 1);
    ASSERT_TRUE(QFile::remove(settings()));
    ASSERT_EQ(
        run({QStringLiteral("--verify"), QStringLiteral("/x.gbk"), QStringLiteral("--ping"), url})
            .status,
        2);

    QStringList paths;
    for (const Request& request : service.requests) {
        paths << request.path;
        EXPECT_EQ(request.method, QStringLiteral("POST"));
        EXPECT_FALSE(request.body.contains(testServer.password().toUtf8()));
        EXPECT_FALSE(request.body.contains(kWrongPassword.toUtf8()));
    }
    // A run that could not start is a failure too.
    EXPECT_EQ(paths,
        (QStringList{"/ping/sales/start", "/ping/sales", "/ping/sales/start", "/ping/sales/fail",
            "/ping/sales/start", "/ping/sales/fail"}));
    ASSERT_EQ(service.requests.size(), 6);
    EXPECT_TRUE(service.requests[5].body.contains(settings().toUtf8()))
        << service.requests[5].body.toStdString();
    EXPECT_TRUE(service.requests[1].body.contains(onlyBackupFile().toUtf8()))
        << service.requests[1].body.toStdString();
    // The bodies are the run's last lines: the saved file's, and the failed run's failing line.
    ASSERT_TRUE(state().lastAttempt);
    EXPECT_TRUE(service.requests[3].body.contains(state().lastAttempt->failingLine.toUtf8()))
        << service.requests[3].body.toStdString();
}

// The keep policy after a backup that saved its file cannot remove an older backup: the run ends
// with 1 and says which part failed on standard error, in the journal, in its failure ping,
// while the new file is the last good backup. Once the file may go, the same run removes it and
// pings its success. The program runs as nobody, in a folder anyone may write but only a file's
// owner may remove from (the sticky bit), where the older file is root's.
TEST_F(RunRecordTest, AKeepPolicyThatCannotRemoveAFileFailsTheRunButNotItsBackup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can leave a file this user may not remove in a folder it may "
                        "write";
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    const QString here = copies.path();
    ASSERT_EQ(::chmod(QFile::encodeName(here).constData(), 01777), 0);
    // An older backup of the database as an earlier run left it: its name in the record.
    const QString older = here + QStringLiteral("/back_up2026-01-01_1-0.gbk");
    BackupNameRecord(home.filePath(QStringLiteral(".local/state/dbbackup")))
        .reserve(older, testServer.server(), serverDatabasePath(database), true);
    ASSERT_TRUE(writeContent(older, "bytes of an older backup"));
    // The program, and its home with all in it, where nobody reaches and owns them.
    const QString program = home.filePath(QStringLiteral("bin/dbbackup"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program).path()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DBBACKUP_EXECUTABLE), program));
    // The pings module goes with it: a run finds it beside itself.
    const QString pingsModule = QStringLiteral("dbbackup-pings.so");
    ASSERT_TRUE(
        QFile::copy(QFileInfo(QStringLiteral(DBBACKUP_EXECUTABLE)).dir().filePath(pingsModule),
            QFileInfo(program).dir().filePath(pingsModule)));
    ASSERT_TRUE(OrdinaryUser::handOverTree(home.path()));
    const QStringList asNobody = OrdinaryUser::startsAsOrdinaryUser();
    RecordingServer service;
    const QStringList arguments = {QStringLiteral("--backup"), QStringLiteral("--to"), here,
        QStringLiteral("--keep-last"), QStringLiteral("1"), QStringLiteral("--ping"),
        service.url(QStringLiteral("/ping/sales"))};

    const ProgramRun failed = run(arguments, {}, asNobody, program);

    EXPECT_EQ(failed.status, 1) << failed.out.toStdString() << failed.err.toStdString();
    const QString saved = savedFile(failed);
    ASSERT_FALSE(saved.isEmpty()) << failed.out.toStdString() << failed.err.toStdString();
    EXPECT_TRUE(QFileInfo(older).isFile());
    const QString cannot = QStringLiteral("prune: cannot remove %1: ").arg(older);
    EXPECT_TRUE(QString::fromUtf8(failed.out).contains(u' ' + cannot)) << failed.out.toStdString();
    const QString line =
        QStringLiteral("the backup %1 was saved, but its keep policy failed: see the lines before")
            .arg(saved);
    const QString err = QString::fromUtf8(failed.err);
    EXPECT_TRUE(err.contains(QStringLiteral("dbbackup: ") + cannot)) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("dbbackup: ") + line)) << err.toStdString();
    const QString journal =
        QString::fromUtf8(contentOf(home.filePath(QStringLiteral("xdg/dbbackup/activity.log"))));
    EXPECT_TRUE(journal.contains(cannot)) << journal.toStdString();
    EXPECT_TRUE(journal.contains(line)) << journal.toStdString();
    const DatabaseState after = state();
    ASSERT_TRUE(after.lastSuccess && after.lastAttempt);
    EXPECT_EQ(after.lastSuccess->file, saved);
    EXPECT_EQ(after.lastAttempt->operation, Operation::Backup);
    EXPECT_TRUE(after.lastAttempt->succeeded);
    ASSERT_EQ(service.requests.size(), 2);
    EXPECT_EQ(service.requests[0].path, QStringLiteral("/ping/sales/start"));
    EXPECT_EQ(service.requests[1].path, QStringLiteral("/ping/sales/fail"));
    EXPECT_TRUE(service.requests[1].body.contains(line.toUtf8()))
        << service.requests[1].body.toStdString();

    ASSERT_TRUE(OrdinaryUser::handOver(older));
    const ProgramRun pruned = run(arguments, {}, asNobody, program);
    EXPECT_EQ(pruned.status, 0) << pruned.out.toStdString() << pruned.err.toStdString();
    EXPECT_EQ(QDir(here).entryList(QDir::Files | QDir::Hidden),
        QStringList{QFileInfo(savedFile(pruned)).fileName()});
    ASSERT_EQ(service.requests.size(), 4);
    EXPECT_EQ(service.requests[2].path, QStringLiteral("/ping/sales/start"));
    EXPECT_EQ(service.requests[3].path, QStringLiteral("/ping/sales"));
}

// A ping nobody takes is one line on standard error; the backup's own status and record stay.
TEST_F(RunRecordTest, APingToAClosedPortChangesNothingOfTheRun)
{
    const ProgramRun good = run({QStringLiteral("--backup"), QStringLiteral("--ping"),
        QStringLiteral("http://127.0.0.1:%1/p").arg(closedPort())});
    EXPECT_EQ(good.status, 0) << good.err.toStdString();
    EXPECT_TRUE(good.err.contains("did not get through")) << good.err.toStdString();
    const DatabaseState after = state();
    ASSERT_TRUE(after.lastAttempt);
    EXPECT_TRUE(after.lastAttempt->succeeded);
}

} // namespace
