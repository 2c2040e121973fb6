// --verify FILE and --backup --verify through the real program against the real test server.
#include "cli/ProgramRun.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

// A port on 127.0.0.1 that nothing listens on: one the system just gave out and took back.
int closedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    ::close(socket);
    return ntohs(address.sin_port);
}

class VerifyCommandTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(lines[0], QStringLiteral("structure of %1 checked: whole, backup format 10").arg(backupFile));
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
        if (!line.isEmpty())
            EXPECT_TRUE(journalText.contains(withoutStamp(line))) << line.toStdString();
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

} // namespace
