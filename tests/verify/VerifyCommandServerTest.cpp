// --verify FILE and --backup --verify through the real program against the real test server.
#include "LargeDatabase.h"
#include "cli/ProgramRun.h"
#include "support/ClosedPort.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <signal.h>

#include <unistd.h>

namespace {

// The stamp in the C locale: the date, and the time unless it is exactly midnight.
const QString kStamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d(?: \\d\\d:\\d\\d:\\d\\d)? verify: ");

bool matches(const QString& line, const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(line).hasMatch();
}

QString withoutStamp(const QString& line)
{
    static const QRegularExpression stamp(QStringLiteral("^") + kStamp);
    return QString(line).remove(stamp);
}

class VerifyCommandTest : public ::testing::Test {
protected:
    // The format of the backups the test server writes: 10 from Firebird 3, 11 from Firebird 4.
    int serversBackupFormat() const
    {
        const QString version = testServer.isql(database, QStringLiteral(
            "set heading off;\nselect rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database;\n")).trimmed();
        return version.startsWith(QLatin1String("3.")) ? 10 : 11;
    }

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        database = folder.filePath(QStringLiteral("SALES.GDB"));
        testServer.createDatabase(database,
                                  QStringLiteral("create table alpha (id integer primary key, name varchar(20));\n"
                                                 "create table empty_one (id integer);\n"
                                                 "create table many (id integer, note varchar(30));\n"
                                                 "create view v_many as select id from many;\n"
                                                 "commit;\n"
                                                 "insert into alpha values (1, 'one');\n"
                                                 "insert into alpha values (2, 'two');\n"
                                                 "insert into alpha values (3, 'three');\n"
                                                 "set term ^;\n"
                                                 "execute block as declare i integer = 0; begin\n"
                                                 "  while (i < 12345) do begin\n"
                                                 "    insert into many values (:i, 'row ' || :i); i = i + 1; end\n"
                                                 "end^\n"
                                                 "set term ;^\n"));
        backupFolder = folder.makeFolder(QStringLiteral("copies")) + QLatin1Char('/');
        backupFile = backupFolder + QStringLiteral("sales.gbk");
        testServer.gbakBackup(database, backupFile);
        writeSettings(testServer.server());
    }

    void writeSettings(const QString& server)
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%3\n")
                       .arg(server, database, backupFolder)
                       .toUtf8());
    }

    QString settingsPath() const { return home.filePath(QStringLiteral("sales.ini")); }
    QString journalPath() const { return home.filePath(QStringLiteral("state/dbbackup/activity.log")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = headlessEnvironment();
        environment.insert(QStringLiteral("ISC_USER"), testServer.user());
        environment.insert(QStringLiteral("ISC_PASSWORD"), testServer.password());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        // No desktop here: the notice of a failure is not what these tests look at.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return environment;
    }

    ProgramRun verify(const QString& file)
    {
        const ProgramRun run = runProgram({QStringLiteral("--verify"), file, QStringLiteral("--settings"), settingsPath()},
                                          environment());
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        return run;
    }

    // The lines of the verify, without their stamps; the empty line at the end left out.
    static QStringList verifyLines(const ProgramRun& run)
    {
        QStringList lines;
        for (const QString& line : run.outLines()) {
            if (matches(line, kStamp + QStringLiteral(".*")))
                lines.append(withoutStamp(line));
        }
        return lines;
    }

    // Every file in the folder but the backups a test made itself: a scratch database left
    // behind shows here.
    QStringList leftovers(const QString& folderPath) const
    {
        QStringList files = QDir(folderPath).entryList(QDir::Files | QDir::Hidden);
        files.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".gbk")); });
        return files;
    }

    QString copyOf(const QString& name, qint64 size) const
    {
        QFile source(backupFile);
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const QString path = backupFolder + name;
        QFile copy(path);
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(source.read(size));
        return path;
    }

    TestServer testServer;
    TestServerFolder folder{testServer, QStringLiteral("verify")};
    QTemporaryDir home;
    QString database;
    QString backupFolder;
    QString backupFile;
};

TEST_F(VerifyCommandTest, AGoodBackupVerifiesWithEachTablesRowsAndLeavesNoScratch)
{
    const ProgramRun run = verify(backupFile);

    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(run.err, QByteArray());
    const QStringList lines = verifyLines(run);
    ASSERT_EQ(lines.size(), 8) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("structure of %1 checked: whole, backup format %2")
                            .arg(backupFile)
                            .arg(serversBackupFormat()));
    EXPECT_TRUE(matches(lines[1], QStringLiteral("trial restore of %1 into %2sales\\.verify-\\d{8}-\\d{6}-\\d+\\.fdb: done")
                                      .arg(QRegularExpression::escape(backupFile), QRegularExpression::escape(backupFolder))))
        << lines[1].toStdString();
    const QString scratch = lines[1].section(QStringLiteral(" into "), 1).section(QStringLiteral(": "), 0, 0);
    EXPECT_EQ(lines[2], QStringLiteral("validation of %1: no errors").arg(scratch));
    // As the server named them; the view is no table.
    const QString sourceRows = testServer.isql(database, QStringLiteral(
        "set heading off;\n"
        "select 'ALPHA', count(*) from alpha union all select 'EMPTY_ONE', count(*) from empty_one\n"
        "union all select 'MANY', count(*) from many;\n")).simplified();
    EXPECT_EQ(sourceRows, QStringLiteral("ALPHA 3 EMPTY_ONE 0 MANY 12345"));
    EXPECT_EQ(lines.mid(3, 3).join(QLatin1Char(' ')),
              QStringLiteral("table ALPHA: 3 rows table EMPTY_ONE: 0 rows table MANY: 12345 rows"));
    EXPECT_EQ(lines[6], QStringLiteral("scratch database %1 dropped").arg(scratch));
    EXPECT_EQ(lines[7], QStringLiteral("%1 verified").arg(backupFile));
    EXPECT_EQ(leftovers(backupFolder), QStringList());

    // Each step's line goes to the journal too.
    QFile journal(journalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly)) << journalPath().toStdString();
    const QString journalText = QString::fromUtf8(journal.readAll());
    for (const QString& line : run.outLines()) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(journalText.contains(withoutStamp(line))) << line.toStdString();
        }
    }
}

// A cut file restores without an error through the service manager: the structure check must
// refuse it before the server is asked anything. The settings name a closed port, so any
// service call would show in a line of its own.
TEST_F(VerifyCommandTest, CutCopiesAreRefusedBeforeAnyServiceCall)
{
    writeSettings(QStringLiteral("localhost/%1").arg(closedPort()));
    const qint64 size = QFileInfo(backupFile).size();
    for (const QString& cut : {copyOf(QStringLiteral("half.gbk"), size / 2),
                               copyOf(QStringLiteral("last-block-less-one-byte.gbk"), size - 1)}) {
        SCOPED_TRACE(cut.toStdString());
        const ProgramRun run = verify(cut);
        EXPECT_EQ(run.status, 1);
        const QStringList lines = verifyLines(run);
        ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith(cut + QStringLiteral(" refused: "))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("verify of %1 failed").arg(cut));
    }
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

// Bytes of a record's structure overwritten in the middle of the file (the many small rows of
// MANY make records dense there): the check refuses it. Where this machine cannot read the file
// (a folder private to the server's user), the server gets it, fails it, and the scratch goes.
TEST_F(VerifyCommandTest, AFileDamagedInTheMiddleOfItsStructureFailsAndLeavesNoScratch)
{
    const qint64 size = QFileInfo(backupFile).size();
    const QString damaged = copyOf(QStringLiteral("damaged.gbk"), size);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(size / 2));
        file.write(QByteArray(64, '\x55'));
    }
    const ProgramRun checked = verify(damaged);
    EXPECT_EQ(checked.status, 1);
    const QStringList refused = verifyLines(checked);
    ASSERT_EQ(refused.size(), 2) << checked.out.toStdString();
    EXPECT_TRUE(refused[0].startsWith(damaged + QStringLiteral(" refused: "))) << refused[0].toStdString();

    const QString hidden = folder.makeFolder(QStringLiteral("private"));
    const QString unreadable = hidden + QStringLiteral("/damaged.gbk");
    ASSERT_TRUE(QFile::copy(damaged, unreadable));
    ASSERT_EQ(::system(QStringLiteral("chown -R firebird:firebird '%1' && chmod 0700 '%1'").arg(hidden).toUtf8().constData()), 0);
    ASSERT_TRUE(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                       | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // As root this process could read the file all the same: the program runs as nobody.
    const QStringList arguments{QStringLiteral("--verify"), unreadable, QStringLiteral("--settings"), settingsPath()};
    const ProgramRun run = ::geteuid() != 0
        ? runProgram(arguments, environment())
        : runProgram(QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                 QStringLiteral("--clear-groups"), QStringLiteral(DBBACKUP_EXECUTABLE)}
                         + arguments,
                     environment(), QStringLiteral("setpriv"));
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    const QStringList lines = verifyLines(run);
    ASSERT_GE(lines.size(), 4) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("structure of %1 not checked: the file cannot be read from this machine").arg(unreadable));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("trial restore of %1 into ").arg(unreadable))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(": failed: ")) || lines[1].contains(QStringLiteral("skipped parts")))
        << lines[1].toStdString();
    EXPECT_TRUE(matches(lines[lines.size() - 2], QStringLiteral("scratch database .* dropped"))) << run.out.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("verify of %1 failed").arg(unreadable));
    EXPECT_EQ(leftovers(hidden), QStringList());
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

class BackupAndVerifyTest : public VerifyCommandTest {
protected:
    ProgramRun backupAndVerify()
    {
        const ProgramRun run = runProgram({QStringLiteral("--backup"), QStringLiteral("--verify"), QStringLiteral("--settings"),
                                           settingsPath()},
                                          environment());
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        return run;
    }
};

// The backup's own lines come first, exactly as --backup prints them; the verify of the file they
// name follows.
TEST_F(BackupAndVerifyTest, VerifiesTheFileTheBackupWrote)
{
    const ProgramRun run = backupAndVerify();

    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList lines = run.outLines();
    ASSERT_GE(lines.size(), 6) << run.out.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" ==================== Backup begins ====================")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" =================== Backup ends =======================")));
    const QString saved = lines[3].section(QStringLiteral(" фаил сохранен на "), 1);
    ASSERT_TRUE(saved.startsWith(backupFolder + QStringLiteral("back_up"))) << lines[3].toStdString();
    EXPECT_EQ(lines[4], QString());
    const QStringList verified = verifyLines(run);
    EXPECT_EQ(lines.mid(5, verified.size()).size(), verified.size());
    ASSERT_EQ(verified.size(), 8) << run.out.toStdString();
    EXPECT_EQ(verified[0], QStringLiteral("structure of %1 checked: whole, backup format %2")
                               .arg(saved)
                               .arg(serversBackupFormat()));
    EXPECT_EQ(verified.mid(3, 3).join(QLatin1Char(' ')),
              QStringLiteral("table ALPHA: 3 rows table EMPTY_ONE: 0 rows table MANY: 12345 rows"));
    EXPECT_EQ(verified.last(), QStringLiteral("%1 verified").arg(saved));
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

TEST_F(BackupAndVerifyTest, ABackupThatFailsIsNotVerified)
{
    writeSettings(QStringLiteral("localhost/%1").arg(closedPort()));
    const ProgramRun run = backupAndVerify();

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(matches(QString::fromUtf8(run.out), QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ошибка бакапа!!!\n")))
        << run.out.toStdString();
    EXPECT_EQ(verifyLines(run), QStringList());
    EXPECT_TRUE(run.err.contains("Unable to complete network request")) << run.err.toStdString();
}

// SIGTERM in the middle of the trial restore: the server goes on with it all the same, so the
// program waits for its end, drops the scratch database and ends with status 1.
TEST_F(VerifyCommandTest, ASignalDuringTheTrialRestoreStillDropsTheScratch)
{
    const QString large = folder.filePath(QStringLiteral("LARGE.GDB"));
    testServer.createDatabase(large, largeDatabaseSql());
    const QString largeBackup = backupFolder + QStringLiteral("large.gbk");
    testServer.gbakBackup(large, largeBackup);

    QProcess program;
    program.setProcessEnvironment(environment());
    program.start(QStringLiteral(DBBACKUP_EXECUTABLE),
                  {QStringLiteral("--verify"), largeBackup, QStringLiteral("--settings"), settingsPath()});
    ASSERT_TRUE(program.waitForStarted());
    bool signalled = false;
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired() && !signalled) {
        for (const QString& name : leftovers(backupFolder)) {
            if (QFileInfo(backupFolder + name).size() >= kCaughtAfterBytes)
                signalled = ::kill(static_cast<pid_t>(program.processId()), SIGTERM) == 0;
        }
        program.waitForFinished(1);
    }
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_TRUE(signalled) << "the trial restore ended before its first megabytes";

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    ProgramRun run;
    run.out = program.readAllStandardOutput();
    const QStringList lines = verifyLines(run);
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": stop requested: waiting for the server to end the restore, so that "
                                                 "the scratch database can be dropped (a second signal leaves it behind)")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": stopped by a signal"))) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("table FILLER: 300000 rows"));
    EXPECT_TRUE(matches(lines[4], QStringLiteral("scratch database .*large\\.verify-.*\\.fdb dropped"))) << lines[4].toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("verify of %1 failed").arg(largeBackup));
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

} // namespace
