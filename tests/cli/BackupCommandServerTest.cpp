// --backup through the real program against the real test server, with no display.
#include "ProgramRun.h"

#include "support/ClosedPort.h"
#include "support/ExpectedTexts.h"
#include "support/QtPrinters.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include "common/DefaultLogin.h"
#include "common/DefaultPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>


namespace {

// The stamp in the C locale: the date, and the time unless it is exactly midnight.
const QString kStamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d(?: \\d\\d:\\d\\d:\\d\\d)?");

bool matches(const QString& line, const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(line).hasMatch();
}

QProcessEnvironment credentials(const QString& user, const QString& password)
{
    QProcessEnvironment environment = headlessEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), password);
    return environment;
}

class BackupCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsFolder.isValid());
        database = folder.filePath(QStringLiteral("SALES.GDB"));
        testServer.createDatabase(database, QStringLiteral("create table t (id integer);\n"
                                                           "insert into t values (1);\n"));
        backupFolder = folder.makeFolder(QStringLiteral("copies")) + QLatin1Char('/');
    }

    // The six lines in the C locale's formats, LF-ended as a person may write them.
    void writeSettings(const QString& server, const QString& databaseFile)
    {
        writeSettingsTo(settingsPath(), server, databaseFile);
    }

    void writeSettingsTo(const QString& path, const QString& server, const QString& databaseFile)
    {
        const QString text = QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%3\n")
                                 .arg(server, databaseFile, backupFolder);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        settingsBytes = text.toUtf8();
        file.write(settingsBytes);
    }

    QString settingsPath() const { return settingsFolder.filePath(QStringLiteral("sales.ini")); }

    ProgramRun backup(QProcessEnvironment environment, const QString& settings = {})
    {
        environment.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder.path());
        const ProgramRun run = runProgram({QStringLiteral("--backup"), QStringLiteral("--settings"),
                                           settings.isEmpty() ? settingsPath() : settings},
                                          environment);
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        return run;
    }

    // The journal's text without its time stamps, one line each.
    QStringList journalLines() const
    {
        QFile file(stateFolder.filePath(QStringLiteral("dbbackup/activity.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines.append(line.section(QLatin1Char(' '), 1));
        return lines;
    }

    QStringList backupFiles() const
    {
        return QDir(backupFolder).entryList({QStringLiteral("*.gbk")}, QDir::Files);
    }

    // Never written, not even in place with the same bytes, and no file left beside it.
    void expectSettingsUntouched() const
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), settingsBytes);
        EXPECT_EQ(QDir(settingsFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("sales.ini")});
    }

    TestServer testServer;
    TestServerFolder folder{testServer, QStringLiteral("cli")};
    QTemporaryDir settingsFolder;
    QTemporaryDir stateFolder;
    QString database;
    QString backupFolder;
    QByteArray settingsBytes;
};

// The same lines as the window's log, each ended by LF; the line that names the file carries a
// line break of its own, so an empty line follows it.
TEST_F(BackupCommandTest, AGoodBackupPrintsTheLogLinesAndLeavesTheFileOnTheServer)
{
    writeSettings(testServer.server(), database);

    const ProgramRun run = backup(credentials(testServer.user(), testServer.password()));

    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QByteArray());
    EXPECT_FALSE(run.out.contains('\r'));
    const QStringList lines = run.outLines();
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    EXPECT_TRUE(matches(lines[0], kStamp + kBackupBegins));
    EXPECT_TRUE(matches(lines[1], kStamp));
    EXPECT_TRUE(matches(lines[2], kStamp + kBackupEnds));
    EXPECT_TRUE(matches(lines[3], kStamp + kBackupSaved
                                      + QRegularExpression::escape(backupFolder)
                                      + QStringLiteral("back_up\\d{4}-\\d\\d-\\d\\d_\\d{1,2}-\\d{1,2}\\.gbk")))
        << lines[3].toStdString();
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5], QString());

    const QStringList files = backupFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(lines[3].endsWith(kBackupSaved + backupFolder + files.first()));
    EXPECT_GT(QFileInfo(backupFolder + files.first()).size(), 0);
    expectSettingsUntouched();

    // The journal keeps the same lines, each after a stamp of its own.
    const QStringList journal = journalLines();
    ASSERT_EQ(journal.size(), 4) << journal.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(journal[0].endsWith(kBackupBegins));
    EXPECT_TRUE(journal[3].contains(kBackupSaved + backupFolder + files.first())) << journal[3].toStdString();
    EXPECT_FALSE(journal.join(QLatin1Char('\n')).contains(testServer.password()));
}

struct Refusal {
    const char* name;
    // What the settings name in place of the test server and its database, when they do.
    std::function<QString(const TestServer&)> server;
    bool databaseMissing;
    std::function<QProcessEnvironment(const TestServer&)> environment;
    // The server's own words, which the window never shows, on standard error.
    const char* reason;
};

void PrintTo(const Refusal& c, std::ostream* out)
{
    *out << c.name;
}

QString ownServer(const TestServer& s)
{
    return s.server();
}

QProcessEnvironment rightCredentials(const TestServer& s)
{
    return credentials(s.user(), s.password());
}

const Refusal kRefusals[] = {
    {"ClosedPort", [](const TestServer&) { return QStringLiteral("localhost/%1").arg(closedPort()); }, false,
     rightCredentials, "Unable to complete network request"},
    {"WrongPassword", ownServer, false,
     [](const TestServer& s) { return credentials(s.user(), s.password() + QStringLiteral("-wrong")); },
     "Your user name and password are not defined"},
    {"WrongUser", ownServer, false,
     [](const TestServer& s) { return credentials(QStringLiteral("NOBODY"), s.password()); },
     "Your user name and password are not defined"},
};

class BackupCommandRefusalTest : public BackupCommandTest, public ::testing::WithParamInterface<Refusal> {};

// A start the server refuses: the log's one line on standard output, the server's own text on
// standard error, status 1, no file.
TEST_P(BackupCommandRefusalTest, PrintsTheErrorLineAndTheServersReason)
{
    const Refusal& c = GetParam();
    writeSettings(c.server(testServer), database);

    const ProgramRun run = backup(c.environment(testServer));

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(matches(QString::fromUtf8(run.out), kStamp + kBackupStartFailed + QLatin1Char('\n')))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith("dbbackup: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    // The journal keeps the reason beside the log's line, as the window's journal does.
    const QString journal = journalLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(journal.contains(kBackupStartFailed)) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QLatin1String(c.reason))) << journal.toStdString();
    EXPECT_TRUE(backupFiles().isEmpty());
    expectSettingsUntouched();
}

INSTANTIATE_TEST_SUITE_P(Table, BackupCommandRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& row) { return std::string(row.param.name); });

// A database the server cannot open: Firebird 3 says so at the first read, Firebird 4 at the
// start. Either way status 1, the server's text on standard error, and never the saved line.
TEST_F(BackupCommandTest, AMissingDatabaseFailsWithTheServersText)
{
    const QString missing = folder.filePath(QStringLiteral("NONE.GDB"));
    writeSettings(testServer.server(), missing);

    const ProgramRun run = backup(credentials(testServer.user(), testServer.password()));

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(missing.toUtf8())) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    EXPECT_FALSE(out.contains(kBackupSaved)) << out.toStdString();
    EXPECT_TRUE(out.contains(kBackupBegins)
                || out.contains(kBackupStartFailed))
        << out.toStdString();
    expectSettingsUntouched();
}

// Two command lines at once, for two databases, into one backup folder, most likely in one
// minute: the runs coordinate through the user's runtime folder, and each leaves a file of its
// own that restores to its own rows.
TEST_F(BackupCommandTest, TwoAtOnceForTwoDatabasesLeaveAFileEach)
{
    const QString other = folder.filePath(QStringLiteral("OTHER.GDB"));
    testServer.createDatabase(other, QStringLiteral("create table t (id integer);\n"
                                                    "insert into t values (2);\n"));
    writeSettings(testServer.server(), database);
    const QString otherSettings = settingsFolder.filePath(QStringLiteral("other.ini"));
    writeSettingsTo(otherSettings, testServer.server(), other);
    const QProcessEnvironment environment = credentials(testServer.user(), testServer.password());

    auto salesRun = std::async(std::launch::async, [&] { return backup(environment); });
    auto otherRun = std::async(std::launch::async, [&] { return backup(environment, otherSettings); });
    const ProgramRun sales = salesRun.get();
    const ProgramRun otherBackup = otherRun.get();

    ASSERT_EQ(sales.status, 0) << sales.err.toStdString();
    ASSERT_EQ(otherBackup.status, 0) << otherBackup.err.toStdString();
    ASSERT_EQ(backupFiles().size(), 2);
    const auto savedFile = [](const ProgramRun& run) {
        const QString line = run.outLines().value(3);
        return line.mid(line.indexOf(kBackupSaved) + kBackupSaved.size());
    };
    const QString salesFile = savedFile(sales);
    const QString otherFile = savedFile(otherBackup);
    EXPECT_NE(salesFile, otherFile);
    testServer.gbakRestore(salesFile, folder.filePath(QStringLiteral("sales-restored.fdb")));
    testServer.gbakRestore(otherFile, folder.filePath(QStringLiteral("other-restored.fdb")));
    EXPECT_EQ(testServer.query(folder.filePath(QStringLiteral("sales-restored.fdb")), QStringLiteral("select id from t;")),
              QStringLiteral("1"));
    EXPECT_EQ(testServer.query(folder.filePath(QStringLiteral("other-restored.fdb")), QStringLiteral("select id from t;")),
              QStringLiteral("2"));
}

// Without ISC_USER and ISC_PASSWORD the run logs in as the window starts: SYSDBA and the
// built-in password. That works exactly when the test server has those.
TEST_F(BackupCommandTest, WithoutCredentialsInTheEnvironmentTheWindowsStartValuesLogIn)
{
    writeSettings(testServer.server(), database);

    const ProgramRun run = backup(headlessEnvironment());

    const bool serverTakesDefaults = testServer.user() == QLatin1String(kDefaultLogin)
        && testServer.password() == QLatin1String(kDefaultPassword);
    EXPECT_EQ(run.status, serverTakesDefaults ? 0 : 1) << run.err.toStdString();
    EXPECT_EQ(backupFiles().size(), serverTakesDefaults ? 1 : 0);
    EXPECT_FALSE(run.out.contains(kDefaultPassword));
    EXPECT_FALSE(run.err.contains(kDefaultPassword));
}

} // namespace
