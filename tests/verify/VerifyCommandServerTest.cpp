// --verify FILE and --backup --verify through the real program against the real test server.
#include "LargeDatabase.h"
#include "VerifyLines.h"

#include "support/ClosedPort.h"
#include "support/MountNamespaceServer.h"
#include "support/OrdinaryUser.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include "gbk/BackupFileCheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <signal.h>
#include <unistd.h>
#include <utility>

namespace {

// An ordinary user may read any folder of their own, and no other that the server can read.
const char kOnlyRootHidesAFile[] = "a file only the server's user may read takes root to make";

bool matches(const QString& line, const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(line).hasMatch();
}

class VerifyCommandTest : public ::testing::Test {
protected:
    // The format of the backups the test server writes: 10 from Firebird 3, 11 from Firebird 4.
    int serversBackupFormat() const
    {
        const QString version =
            testServer
                .isql(database,
                    QStringLiteral("set heading off;\nselect rdb$get_context('SYSTEM', "
                                   "'ENGINE_VERSION') from rdb$database;\n"))
                .trimmed();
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
    QString journalPath() const
    {
        return home.filePath(QStringLiteral("state/dbbackup/activity.log"));
    }

    QProcessEnvironment environment(const TestServer* server = nullptr) const
    {
        if (server == nullptr)
            server = &testServer;
        QProcessEnvironment environment = headlessEnvironment();
        environment.insert(QStringLiteral("ISC_USER"), server->user());
        environment.insert(QStringLiteral("ISC_PASSWORD"), server->password());
        environment.insert(
            QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        // No desktop here: the notice of a failure is not what these tests look at.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return environment;
    }

    // The test server runs as user firebird, whose processes only root may look at: a test run
    // by another user says that the server sees this machine's files, so that the structure
    // check runs here for every runner, on the evidence or on the user's word.
    static QStringList sharing()
    {
        return ::geteuid() == 0 ? QStringList()
                                : QStringList{QStringLiteral("--server-sees-local-files")};
    }

    QStringList verifyArguments(const QString& file) const
    {
        return {QStringLiteral("--verify"), file, QStringLiteral("--settings"), settingsPath()};
    }

    ProgramRun verify(const QString& file, const QStringList& more = sharing(),
        const TestServer* server = nullptr)
    {
        const ProgramRun run = runProgram(verifyArguments(file) + more, environment(server));
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        return run;
    }

    // The program as an ordinary user runs it: root runs it as nobody, who may read the settings
    // and keeps a journal of its own; anyone else runs it as themselves.
    ProgramRun runAsOrdinaryUser(const QStringList& arguments)
    {
        EXPECT_TRUE(QFile::setPermissions(home.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
        EXPECT_TRUE(QFile::setPermissions(settingsPath(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        QProcessEnvironment ordinary = environment();
        ordinary.insert(
            QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("ordinary-state")));
        const QStringList asUser = OrdinaryUser::startsAsOrdinaryUser();
        const ProgramRun run = asUser.isEmpty()
            ? runProgram(arguments, ordinary)
            : runProgram(asUser.mid(1) << QStringLiteral(DBBACKUP_EXECUTABLE) << arguments,
                ordinary, asUser.first());
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        return run;
    }

    // A folder only the server's user may enter, with a copy of the file in it; root alone can
    // make it (kOnlyRootHidesAFile).
    QString copyOnlyTheServerReads(const QString& file, const QString& folderName) const
    {
        const QString hidden = folder.makeFolder(folderName);
        const QString copy = hidden + QLatin1Char('/') + QFileInfo(file).fileName();
        EXPECT_TRUE(QFile::copy(file, copy));
        EXPECT_EQ(::system(QStringLiteral("chown -R firebird:firebird '%1' && chmod 0700 '%1'")
                               .arg(hidden)
                               .toUtf8()
                               .constData()),
            0);
        return copy;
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
    const QStringList lines = verifyLinesOf(run);
    ASSERT_EQ(lines.size(), 9) << run.out.toStdString();
    EXPECT_EQ(lines[0],
        QStringLiteral("structure of %1 checked: whole, backup format %2")
            .arg(backupFile)
            .arg(serversBackupFormat()));
    EXPECT_TRUE(matches(lines[1],
        QStringLiteral("trial restore of %1 into %2sales\\.verify-\\d{8}-\\d{6}-\\d+\\.fdb: done")
            .arg(QRegularExpression::escape(backupFile), QRegularExpression::escape(backupFolder))))
        << lines[1].toStdString();
    const QString scratch =
        lines[1].section(QStringLiteral(" into "), 1).section(QStringLiteral(": "), 0, 0);
    EXPECT_EQ(lines[2], QStringLiteral("validation of %1: no errors").arg(scratch));
    // As the server named them; the view is no table.
    const QString sourceRows =
        testServer
            .isql(database,
                QStringLiteral("set heading off;\n"
                               "select 'ALPHA', count(*) from alpha union all select 'EMPTY_ONE', "
                               "count(*) from empty_one\n"
                               "union all select 'MANY', count(*) from many;\n"))
            .simplified();
    EXPECT_EQ(sourceRows, QStringLiteral("ALPHA 3 EMPTY_ONE 0 MANY 12345"));
    EXPECT_EQ(lines.mid(3, 3).join(QLatin1Char(' ')),
        QStringLiteral("table ALPHA: 3 rows table EMPTY_ONE: 0 rows table MANY: 12345 rows"));
    // The primary key's index is the one index.
    EXPECT_EQ(lines[6],
        QStringLiteral(
            "scratch database %1 checked: online; every table, view and active index of the "
            "backup is there (tables: 3, views: 1, active indexes: 1, indexes backed up "
            "inactive: 0)")
            .arg(scratch));
    EXPECT_EQ(lines[7], QStringLiteral("scratch database %1 dropped").arg(scratch));
    EXPECT_EQ(lines[8], QStringLiteral("%1 verified").arg(backupFile));
    EXPECT_EQ(leftovers(backupFolder), QStringList());

    // Each step's line goes to the journal too.
    QFile journal(journalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly)) << journalPath().toStdString();
    const QString journalText = QString::fromUtf8(journal.readAll());
    for (const QString& line : run.outLines()) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(journalText.contains(withoutVerifyStamp(line))) << line.toStdString();
        }
    }
}

// A cut file restores without an error through the service manager: the structure check must
// refuse it before the trial restore. On the user's word alone no service call comes first at
// all: the settings name a closed port there, so any call would show in a line of its own.
TEST_F(VerifyCommandTest, CutCopiesAreRefusedBeforeTheTrialRestore)
{
    const qint64 size = QFileInfo(backupFile).size();
    const auto recordsEnd = static_cast<qint64>(checkBackupFile(backupFile).recordsEnd);
    ASSERT_GT(recordsEnd, 1);
    const struct {
        const char* name;
        QString server;
        QStringList more;
    } ways[] = {
        {"the test server", testServer.server(), sharing()},
        {"the user's word, a closed port", QStringLiteral("localhost/%1").arg(closedPort()),
            {QStringLiteral("--server-sees-local-files")}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        writeSettings(way.server);
        for (const QString& cut : {copyOf(QStringLiteral("half.gbk"), size / 2),
                 copyOf(QStringLiteral("without-its-end-record.gbk"), recordsEnd - 1)}) {
            SCOPED_TRACE(cut.toStdString());
            const ProgramRun run = verify(cut, way.more);
            EXPECT_EQ(run.status, 1);
            const QStringList lines = verifyLinesOf(run);
            ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
            EXPECT_TRUE(lines[0].startsWith(cut + QStringLiteral(" refused: ")))
                << lines[0].toStdString();
            EXPECT_EQ(lines[1], QStringLiteral("verify of %1 failed").arg(cut));
        }
    }
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

// The padding after the end record is never read by a restore, so a copy that lost its last
// byte restores whole: it verifies, whether the check reads it here or only the server can.
TEST_F(VerifyCommandTest, ACopyShortOfItsLastPaddingByteVerifiesWhereverItIsRead)
{
    const QString shorter =
        copyOf(QStringLiteral("short-of-padding.gbk"), QFileInfo(backupFile).size() - 1);
    const auto expectVerified = [this](const QString& file, const QString& firstLine) {
        const ProgramRun run =
            runAsOrdinaryUser(verifyArguments(file) << QStringLiteral("--server-sees-local-files"));
        EXPECT_EQ(run.status, 0) << run.out.toStdString();
        const QStringList lines = verifyLinesOf(run);
        ASSERT_EQ(lines.size(), 9) << run.out.toStdString();
        EXPECT_EQ(lines[0], firstLine);
        EXPECT_EQ(lines.mid(3, 3).join(QLatin1Char(' ')),
            QStringLiteral("table ALPHA: 3 rows table EMPTY_ONE: 0 rows table MANY: 12345 rows"));
        EXPECT_EQ(lines.last(), QStringLiteral("%1 verified").arg(file));
        EXPECT_EQ(leftovers(QFileInfo(file).path()), QStringList());
    };
    expectVerified(shorter,
        QStringLiteral("structure of %1 checked: whole, backup format %2")
            .arg(shorter)
            .arg(serversBackupFormat()));
    if (::geteuid() != 0)
        GTEST_SKIP() << kOnlyRootHidesAFile;
    const QString unreadable = copyOnlyTheServerReads(shorter, QStringLiteral("private"));
    expectVerified(unreadable,
        QStringLiteral("structure of %1 not checked: the file cannot be read from this machine")
            .arg(unreadable));
}

// An ordinary user may not look at the processes of the server's user, so nothing shows that
// the server's file at the path is this machine's: the file goes to the server unchecked, unless
// the user says the server sees this machine's files.
TEST_F(VerifyCommandTest, WithoutEvidenceOnlyTheUsersWordHasTheStructureCheckedHere)
{
    const struct {
        const char* name;
        QStringList more;
        QString firstLine;
    } runs[] = {
        {"no word", {},
            QStringLiteral("structure of %1 not checked: nothing shows that the server sees this "
                           "machine's files (the "
                           "process at its end of the connection cannot be looked at by this user)")
                .arg(backupFile)},
        {"the user's word", {QStringLiteral("--server-sees-local-files")},
            QStringLiteral("structure of %1 checked: whole, backup format %2")
                .arg(backupFile)
                .arg(serversBackupFormat())},
    };
    for (const auto& word : runs) {
        SCOPED_TRACE(word.name);
        const ProgramRun run = runAsOrdinaryUser(verifyArguments(backupFile) + word.more);
        EXPECT_EQ(run.status, 0) << run.out.toStdString();
        const QStringList lines = verifyLinesOf(run);
        ASSERT_EQ(lines.size(), 9) << run.out.toStdString();
        EXPECT_EQ(lines[0], word.firstLine);
        // The backup's own records are read where its structure is, and held against the scratch;
        // without them, the scratch is only seen to be online.
        const QString readHere =
            QStringLiteral("checked: online; every table, view and active index of the backup");
        const QString notHere =
            QStringLiteral("checked: online; its tables, views and indexes not held against the "
                           "backup: ")
            + word.firstLine.section(QStringLiteral(" not checked: "), 1);
        EXPECT_TRUE(lines[6].contains(word.more.isEmpty() ? notHere : readHere))
            << lines[6].toStdString();
        EXPECT_EQ(lines.last(), QStringLiteral("%1 verified").arg(backupFile));
    }
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

// Bytes passed on between a port of 127.0.0.1 and the test server, as ssh -L or a container's
// port proxy pass them: the process at the end of the connection is no Firebird server, so what
// it stands for may be any machine. It runs as this test does, so any runner sees its process.
const char kPortForwarder[] = R"(
import socket, sys, threading
target = int(sys.argv[1])
listener = socket.create_server(("127.0.0.1", 0))
print(listener.getsockname()[1], flush=True)
def pump(source, sink):
    try:
        while data := source.recv(65536):
            sink.sendall(data)
    except OSError:
        pass
    for end in (source, sink):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
while True:
    client, _ = listener.accept()
    server = socket.create_connection(("127.0.0.1", target))
    threading.Thread(target=pump, args=(client, server), daemon=True).start()
    threading.Thread(target=pump, args=(server, client), daemon=True).start()
)";

TEST_F(VerifyCommandTest, AServerBehindAForwardedPortJudgesItsOwnFiles)
{
    QProcess forwarder;
    forwarder.start(QStringLiteral("python3"),
        {QStringLiteral("-c"), QString::fromLatin1(kPortForwarder),
            testServer.server().section(QLatin1Char('/'), 1)});
    ASSERT_TRUE(forwarder.waitForStarted());
    while (!forwarder.canReadLine() && forwarder.waitForReadyRead(60000)) {}
    const QString port = QString::fromLatin1(forwarder.readLine()).trimmed();
    ASSERT_FALSE(port.isEmpty()) << forwarder.readAllStandardError().toStdString();
    writeSettings(QStringLiteral("localhost/") + port);

    const ProgramRun run = verify(backupFile, {});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList lines = verifyLinesOf(run);
    ASSERT_EQ(lines.size(), 9) << run.out.toStdString();
    EXPECT_TRUE(matches(lines[0],
        QStringLiteral("structure of %1 not checked: nothing shows that the server sees this "
                       "machine's files \\(the process at its end of the connection, pid "
                       "%2, is .+, no Firebird server\\)")
            .arg(QRegularExpression::escape(backupFile))
            .arg(forwarder.processId())))
        << lines[0].toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("%1 verified").arg(backupFile));
    EXPECT_EQ(leftovers(backupFolder), QStringList());
    forwarder.kill();
    forwarder.waitForFinished();
}

// A server in a mount namespace of its own, reached as localhost/<port> as a container published
// on a local port is: at the backup folder's path it sees other files than this machine. What
// this machine has there says nothing of the server's file, so the server judges its own.
TEST_F(VerifyCommandTest, AServerThatSeesOtherFilesAtThePathJudgesItsOwn)
{
    if (const QString why = MountNamespaceServer::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString here = folder.makeFolder(QStringLiteral("seen-here"));
    const QString there = folder.makeFolder(QStringLiteral("seen-by-the-server"));
    const MountNamespaceServer other(QStringLiteral("%1-view-%2")
                                         .arg(testServer.fbRoot())
                                         .arg(QCoreApplication::applicationPid()),
        here, there);
    const TestServer& server = other.server();
    const QString viewDatabase = server.workDir() + QStringLiteral("/VIEW.GDB");
    server.createDatabase(viewDatabase,
        QStringLiteral("create table alpha (id integer);\n"
                       "insert into alpha values (1);\n"
                       "insert into alpha values (2);\n"));
    // The server writes what it sees at the path: this machine finds it in the other folder.
    const QString onTheServer = here + QStringLiteral("/sales.gbk");
    server.gbakBackup(viewDatabase, onTheServer);
    const QString seenThere = there + QStringLiteral("/sales.gbk");
    ASSERT_TRUE(QFileInfo(seenThere).isFile());
    ASSERT_FALSE(QFileInfo::exists(onTheServer));
    // Here, at the same path, a copy cut in half; beside it a whole one the server does not have.
    QFile whole(seenThere);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(onTheServer);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    ASSERT_EQ(cut.write(bytes.left(bytes.size() / 2)), bytes.size() / 2);
    cut.close();
    const QString onlyHere = here + QStringLiteral("/only-here.gbk");
    ASSERT_TRUE(QFile::copy(seenThere, onlyHere));
    writeSettings(server.server());

    const QString doubt = QStringLiteral(
        " not checked: nothing shows that the server sees this machine's files \\(the "
        "process at its end of the connection, pid \\d+, runs in another mount "
        "namespace\\)");
    const ProgramRun verified = verify(onTheServer, {}, &server);
    EXPECT_EQ(verified.status, 0) << verified.out.toStdString();
    const QStringList lines = verifyLinesOf(verified);
    ASSERT_EQ(lines.size(), 7) << verified.out.toStdString();
    EXPECT_TRUE(matches(lines[0],
        QStringLiteral("structure of ") + QRegularExpression::escape(onTheServer) + doubt))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": done"))) << lines[1].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("table ALPHA: 2 rows"));
    EXPECT_EQ(lines.last(), QStringLiteral("%1 verified").arg(onTheServer));

    const ProgramRun refused = verify(onlyHere, {}, &server);
    EXPECT_EQ(refused.status, 1) << refused.out.toStdString();
    const QStringList refusal = verifyLinesOf(refused);
    ASSERT_EQ(refusal.size(), 3) << refused.out.toStdString();
    EXPECT_TRUE(matches(
        refusal[0], QStringLiteral("structure of ") + QRegularExpression::escape(onlyHere) + doubt))
        << refusal[0].toStdString();
    EXPECT_TRUE(refusal[1].startsWith(QStringLiteral("trial restore of %1 into ").arg(onlyHere)));
    EXPECT_TRUE(refusal[1].contains(QStringLiteral("cannot open backup file %1").arg(onlyHere)))
        << refusal[1].toStdString();
    EXPECT_EQ(refusal[2], QStringLiteral("verify of %1 failed").arg(onlyHere));

    EXPECT_EQ(leftovers(there), QStringList());
    EXPECT_EQ(QDir(here).entryList(QDir::Files),
        (QStringList{QStringLiteral("only-here.gbk"), QStringLiteral("sales.gbk")}));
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
    const QStringList refused = verifyLinesOf(checked);
    ASSERT_EQ(refused.size(), 2) << checked.out.toStdString();
    EXPECT_TRUE(refused[0].startsWith(damaged + QStringLiteral(" refused: ")))
        << refused[0].toStdString();

    if (::geteuid() != 0)
        GTEST_SKIP() << kOnlyRootHidesAFile;
    // On the user's word, so that what keeps the check out is the folder alone.
    const QString unreadable = copyOnlyTheServerReads(damaged, QStringLiteral("private"));
    const QString hidden = QFileInfo(unreadable).path();
    const ProgramRun run = runAsOrdinaryUser(
        verifyArguments(unreadable) << QStringLiteral("--server-sees-local-files"));
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    const QStringList lines = verifyLinesOf(run);
    ASSERT_GE(lines.size(), 4) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(lines[0],
        QStringLiteral("structure of %1 not checked: the file cannot be read from this machine")
            .arg(unreadable));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("trial restore of %1 into ").arg(unreadable)))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(": failed: "))
        || lines[1].contains(QStringLiteral("skipped parts")))
        << lines[1].toStdString();
    EXPECT_TRUE(matches(lines[lines.size() - 2], QStringLiteral("scratch database .* dropped")))
        << run.out.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("verify of %1 failed").arg(unreadable));
    EXPECT_EQ(leftovers(hidden), QStringList());
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

// A unique index on a stored function's result, the function changed afterwards to give one
// value for every row: the index the backup holds as active (its keys were unique when made)
// cannot be rebuilt by a restore. Firebird 3.0 then ends the restore as a good one ends, marks the
// index inactive and leaves the database shut down; the verify fails, naming the index. An index
// the backup itself holds as inactive, over rows that break it, stays inactive and passes.
TEST_F(VerifyCommandTest, AnIndexTheRestoreCannotRebuildFailsByNameAndOneBackedUpInactivePasses)
{
    const QString unbuildable = folder.filePath(QStringLiteral("UNBUILDABLE.GDB"));
    testServer.createDatabase(unbuildable,
        QStringLiteral("set term ^;\n"
                       "create function key_of(x integer) returns integer deterministic as begin "
                       "return x; end^\n"
                       "set term ;^\n"
                       "create table keyed (id integer);\n"
                       "commit;\n"
                       "insert into keyed values (1);\n"
                       "insert into keyed values (2);\n"
                       "commit;\n"
                       "create unique index keyed_by_function on keyed computed by (key_of(id));\n"
                       "commit;\n"
                       "set term ^;\n"
                       "alter function key_of(x integer) returns integer deterministic as begin "
                       "return 0; end^\n"
                       "set term ;^\n"));
    const QString unbuildableBackup = backupFolder + QStringLiteral("unbuildable.gbk");
    testServer.gbakBackup(unbuildable, unbuildableBackup);
    const auto listed = checkBackupFile(unbuildableBackup).contents.indexes;
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_TRUE(listed.front().active);

    const ProgramRun failed = verify(unbuildableBackup);
    EXPECT_EQ(failed.status, 1) << failed.out.toStdString();
    const QStringList lines = verifyLinesOf(failed);
    ASSERT_GE(lines.size(), 3) << failed.out.toStdString();
    const QString indexLine = QStringLiteral("index KEYED_BY_FUNCTION of table KEYED is inactive "
                                             "after the restore, though active in the backup");
    if (lines[1].endsWith(QStringLiteral(": done"))) {
        ASSERT_EQ(lines.size(), 8) << failed.out.toStdString();
        EXPECT_EQ(lines[4], indexLine);
        EXPECT_TRUE(matches(lines[5],
            QStringLiteral("scratch database .* is not online: the server keeps it shut down "
                           "\\(single-user, MON\\$SHUTDOWN_MODE 2\\)")))
            << lines[5].toStdString();
    } else {
        // Firebird 4 fails the restore itself, and its text names no index: the verify fails all
        // the same, with the server's reason.
        EXPECT_TRUE(lines[1].contains(QStringLiteral("KEYED_BY_FUNCTION"))
            || lines[1].contains(QStringLiteral("failure to activate one or more indices")))
            << lines[1].toStdString();
    }
    EXPECT_EQ(lines.last(), QStringLiteral("verify of %1 failed").arg(unbuildableBackup));

    const QString inactive = folder.filePath(QStringLiteral("INACTIVE.GDB"));
    testServer.createDatabase(inactive,
        QStringLiteral("create table named (id integer, name varchar(10));\n"
                       "create unique index named_once on named (name);\n"
                       "commit;\n"
                       "alter index named_once inactive;\n"
                       "commit;\n"
                       "insert into named values (1, 'twice');\n"
                       "insert into named values (2, 'twice');\n"));
    const QString inactiveBackup = backupFolder + QStringLiteral("inactive.gbk");
    testServer.gbakBackup(inactive, inactiveBackup);
    const ProgramRun passed = verify(inactiveBackup);
    EXPECT_EQ(passed.status, 0) << passed.out.toStdString();
    const QStringList passedLines = verifyLinesOf(passed);
    ASSERT_EQ(passedLines.size(), 7) << passed.out.toStdString();
    EXPECT_TRUE(passedLines[4].endsWith(
        QStringLiteral(" checked: online; every table, view and active index of the "
                       "backup is there (tables: 1, views: 0, active indexes: 0, "
                       "indexes backed up inactive: 1)")))
        << passedLines[4].toStdString();
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

class BackupAndVerifyTest : public VerifyCommandTest {
protected:
    ProgramRun backupAndVerify()
    {
        const ProgramRun run =
            runProgram(QStringList{QStringLiteral("--backup"), QStringLiteral("--verify"),
                           QStringLiteral("--settings"), settingsPath()}
                    + sharing(),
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
    ASSERT_GE(lines.size(), 5) << run.out.toStdString();
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral(" ==================== Backup begins ====================")));
    EXPECT_TRUE(lines[1].endsWith(
        QStringLiteral(" =================== Backup ends =======================")));
    const QString saved = lines[2].section(QStringLiteral(" фаил сохранен на "), 1);
    ASSERT_TRUE(saved.startsWith(backupFolder + QStringLiteral("back_up")))
        << lines[2].toStdString();
    EXPECT_EQ(lines[3], QString());
    const QStringList verified = verifyLinesOf(run);
    EXPECT_EQ(lines.mid(4, verified.size()).size(), verified.size());
    ASSERT_EQ(verified.size(), 9) << run.out.toStdString();
    EXPECT_EQ(verified[0],
        QStringLiteral("structure of %1 checked: whole, backup format %2")
            .arg(saved)
            .arg(serversBackupFormat()));
    EXPECT_EQ(verified.mid(3, 3).join(QLatin1Char(' ')),
        QStringLiteral("table ALPHA: 3 rows table EMPTY_ONE: 0 rows table MANY: 12345 rows"));
    EXPECT_EQ(verified.last(), QStringLiteral("%1 verified").arg(saved));
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

// A login of its own on the test server, dropped again when the test ends.
class ServerLogin {
public:
    ServerLogin(const TestServer& server, QString database, const QString& password)
        : m_server(server)
        , m_database(std::move(database))
        , m_name(QStringLiteral("NOCREATE_%1").arg(QCoreApplication::applicationPid()))
    {
        m_server.isql(m_database,
            QStringLiteral("create or alter user %1 password '%2';\ncommit;\n")
                .arg(m_name, password));
    }
    ~ServerLogin()
    {
        try {
            m_server.isql(m_database, QStringLiteral("drop user %1;\ncommit;\n").arg(m_name));
        } catch (const std::exception&) {
            // Gone already, or the server is: nothing left to drop.
        }
    }
    const QString& name() const { return m_name; }

private:
    const TestServer& m_server;
    QString m_database;
    QString m_name;
};

// A login that may back its database up (it owns it) but may not create a database: the
// backup is saved, its trial restore refused. The run failed, whatever the backup's own lines
// say.
TEST_F(BackupAndVerifyTest, ABackupSavedButNotVerifiedFails)
{
    const QString password = QStringLiteral("nocreate-pw");
    const ServerLogin login(testServer, database, password);
    const QString owned = folder.filePath(QStringLiteral("OWNED.GDB"));
    // The right to create a database only for as long as it takes to make its own.
    testServer.isql(
        database, QStringLiteral("grant create database to user %1;\ncommit;\n").arg(login.name()));
    testServer.createDatabaseAs(login.name(), password, owned,
        QStringLiteral("create table t (id integer);\ninsert into t values (1);\n"));
    testServer.isql(database,
        QStringLiteral("revoke create database from user %1;\ncommit;\n").arg(login.name()));
    database = owned;
    writeSettings(testServer.server());
    QProcessEnvironment asOwner = environment();
    asOwner.insert(QStringLiteral("ISC_USER"), login.name());
    asOwner.insert(QStringLiteral("ISC_PASSWORD"), password);

    const ProgramRun run = runProgram({QStringLiteral("--backup"), QStringLiteral("--verify"),
                                          QStringLiteral("--settings"), settingsPath()},
        asOwner);

    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    const QString saved = run.outLines().value(2).section(QStringLiteral(" фаил сохранен на "), 1);
    ASSERT_TRUE(saved.startsWith(backupFolder + QStringLiteral("back_up")))
        << run.out.toStdString();
    const QStringList verified = verifyLinesOf(run);
    ASSERT_GE(verified.size(), 2) << run.out.toStdString();
    EXPECT_TRUE(verified[1].startsWith(QStringLiteral("trial restore of %1 into ").arg(saved)))
        << verified[1].toStdString();
    EXPECT_TRUE(verified[1].contains(QStringLiteral(": refused: "))
        || verified[1].contains(QStringLiteral(": failed: ")))
        << verified[1].toStdString();
    EXPECT_EQ(verified.last(), QStringLiteral("verify of %1 failed").arg(saved));
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

TEST_F(BackupAndVerifyTest, ABackupThatFailsIsNotVerified)
{
    writeSettings(QStringLiteral("localhost/%1").arg(closedPort()));
    const ProgramRun run = backupAndVerify();

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(matches(QString::fromUtf8(run.out),
        QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ошибка бакапа!!!\n")))
        << run.out.toStdString();
    EXPECT_EQ(verifyLinesOf(run), QStringList());
    EXPECT_TRUE(run.err.contains("Unable to complete network request")) << run.err.toStdString();
}

// SIGTERM in the middle of the trial restore: the server goes on with it all the same, so the
// program waits for its end, drops the scratch database and ends as stopped, with 143. The rows
// of the restore it stopped are no result, and a stop is no failure to tell the desktop of:
// without a bus, the attempt would show as a line on standard error.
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
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
    ProgramRun run;
    run.out = program.readAllStandardOutput();
    run.err = program.readAllStandardError();
    const QStringList lines = verifyLinesOf(run);
    ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
    EXPECT_TRUE(lines[1].endsWith(
        QStringLiteral(": stop requested: waiting for the server to end the restore, so that "
                       "the scratch database can be dropped (a second signal leaves it behind)")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": stopped by a signal")))
        << lines[2].toStdString();
    EXPECT_TRUE(
        matches(lines[3], QStringLiteral("scratch database .*large\\.verify-.*\\.fdb dropped")))
        << lines[3].toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("verify of %1 stopped").arg(largeBackup));
    EXPECT_FALSE(run.out.contains("rows")) << run.out.toStdString();
    EXPECT_EQ(run.err, QByteArray());
    EXPECT_EQ(leftovers(backupFolder), QStringList());
}

} // namespace
