// --backup through the real program against the real test server, with no display.
#include "support/ClosedPort.h"
#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/JournalLines.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"

#include "backup/BackupNameRecord.h"
#include "common/ActivityJournal.h"
#include "common/DatabasePath.h"
#include "common/DefaultLogin.h"
#include "common/DefaultPassword.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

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
        testServer.createDatabase(database,
            QStringLiteral("create table t (id integer);\n"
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
        const QString text =
            QStringLiteral("%1\n%2\n2009-04-23 22:00:00\n2009-04-23 12:00:00\nIN\n%3\n")
                .arg(server, databaseFile, backupFolder);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        settingsBytes = text.toUtf8();
        file.write(settingsBytes);
    }

    QString settingsPath() const { return settingsFolder.filePath(QStringLiteral("sales.ini")); }

    ProgramRun backup(QProcessEnvironment environment, const QString& settings = {},
        const QStringList& options = {})
    {
        environment.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder.path());
        const ProgramRun run =
            runProgram(QStringList{QStringLiteral("--backup"), QStringLiteral("--settings"),
                           settings.isEmpty() ? settingsPath() : settings}
                    + options,
                environment);
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        return run;
    }

    // The journal's text without its time stamps, one line each.
    QStringList journalLines() const
    {
        return unstampedJournalLines(stateFolder.filePath(QStringLiteral("dbbackup/activity.log")));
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
        EXPECT_EQ(QDir(settingsFolder.path())
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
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
// line break of its own, so an empty line follows it. The stamp of the read that met the end of
// the server's output, alone on the window's line, says nothing here and is left out.
TEST_F(BackupCommandTest, AGoodBackupPrintsTheLogLinesAndLeavesTheFileOnTheServer)
{
    writeSettings(testServer.server(), database);

    const ProgramRun run = backup(credentials(testServer.user(), testServer.password()));

    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QByteArray());
    EXPECT_FALSE(run.out.contains('\r'));
    const QStringList lines = run.outLines();
    ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
    EXPECT_TRUE(matches(lines[0], kStamp + kBackupBegins));
    EXPECT_TRUE(matches(lines[1], kStamp + kBackupEnds));
    EXPECT_TRUE(matches(lines[2],
        kStamp + kBackupSaved + QRegularExpression::escape(backupFolder)
            + QStringLiteral("back_up\\d{4}-\\d\\d-\\d\\d_\\d{1,2}-\\d{1,2}\\.gbk")))
        << lines[2].toStdString();
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QString());

    const QStringList files = backupFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(lines[2].endsWith(kBackupSaved + backupFolder + files.first()));
    EXPECT_GT(QFileInfo(backupFolder + files.first()).size(), 0);
    expectSettingsUntouched();

    // The journal keeps the same lines, each after a stamp of its own.
    const QStringList journal = journalLines();
    ASSERT_EQ(journal.size(), 3) << journal.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(journal[0].endsWith(kBackupBegins));
    EXPECT_TRUE(journal[2].contains(kBackupSaved + backupFolder + files.first()))
        << journal[2].toStdString();
    EXPECT_FALSE(journal.join(QLatin1Char('\n')).contains(testServer.password()));
}

// The backup folder line as the server takes it. An empty one would have the server write the
// file into its own working folder, a copy of the database readable by whoever may read there:
// it is refused before anything is sent, with a line that says so, and counts as a failed run.
// One without its final "/" would put the file into the folder above, under a name that begins
// with the folder's own: it gets its "/".
TEST_F(BackupCommandTest, AnEmptyFolderIsRefusedAndOneWithoutItsSlashGetsIt)
{
    const QString copies = backupFolder.chopped(1);
    backupFolder.clear();
    writeSettings(testServer.server(), database);

    const ProgramRun refused = backup(credentials(testServer.user(), testServer.password()));

    EXPECT_EQ(refused.status, 1) << refused.out.toStdString();
    EXPECT_TRUE(
        matches(QString::fromUtf8(refused.out), kStamp + kBackupNoFolder + QLatin1Char('\n')))
        << refused.out.toStdString();
    EXPECT_TRUE(refused.err.contains("no desktop notice")) << "the notice of a failed run is tried";
    EXPECT_TRUE(journalLines().join(QLatin1Char('\n')).contains(kBackupNoFolder));

    backupFolder = copies;
    writeSettings(testServer.server(), database);

    const ProgramRun saved = backup(credentials(testServer.user(), testServer.password()));

    EXPECT_EQ(saved.status, 0) << saved.err.toStdString();
    const QStringList files = QDir(copies).entryList({QStringLiteral("*.gbk")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(saved.outLines().value(2).endsWith(
        kBackupSaved + copies + QLatin1Char('/') + files.first()))
        << saved.out.toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.gbk")}, QDir::Files), QStringList());
}

// The server's own folder is pruned from here when this machine sees the server's files, as the
// test server's: the keep policy after a backup removes an earlier backup of the database there,
// as the record of backup names knows it, and keeps the one just made.
TEST_F(BackupCommandTest, AKeepPolicyAfterABackupPrunesTheServersFolderOnThisMachine)
{
    writeSettings(testServer.server(), database);
    const QString earlier = backupFolder + QStringLiteral("back_up2026-12-01_22-0.gbk");
    BackupNameRecord().reserve(earlier, testServer.server(), serverDatabasePath(database));
    ASSERT_TRUE(writeContent(earlier, "an earlier backup"));
    QFile earlierFile(earlier);
    ASSERT_TRUE(earlierFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(earlierFile.setFileTime(
        QDateTime::currentDateTime().addDays(-29), QFileDevice::FileModificationTime));
    earlierFile.close();

    const ProgramRun run = backup(credentials(testServer.user(), testServer.password()), {},
        {QStringLiteral("--keep-last"), QStringLiteral("1")});

    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList files = backupFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_NE(backupFolder + files.first(), earlier);
    EXPECT_TRUE(run.out.contains((kBackupSaved + backupFolder + files.first() + u'\n').toUtf8()))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(
        QStringLiteral(" prune: removed %1: kept by no rule of the policy").arg(earlier).toUtf8()))
        << run.out.toStdString();
    EXPECT_TRUE(journalLines().join(u'\n').contains(QStringLiteral("prune: removed ") + earlier));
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
    {"ClosedPort",
        [](const TestServer&) { return QStringLiteral("localhost/%1").arg(closedPort()); }, false,
        rightCredentials, "Unable to complete network request"},
    {"WrongPassword", ownServer, false,
        [](const TestServer& s) {
            return credentials(s.user(), s.password() + QStringLiteral("-wrong"));
        },
        "Your user name and password are not defined"},
    {"WrongUser", ownServer, false,
        [](const TestServer& s) { return credentials(QStringLiteral("NOBODY"), s.password()); },
        "Your user name and password are not defined"},
};

class BackupCommandRefusalTest : public BackupCommandTest,
                                 public ::testing::WithParamInterface<Refusal> {};

// A start the server refuses: the log's one line on standard output, the server's own text on
// standard error, status 1, no file.
TEST_P(BackupCommandRefusalTest, PrintsTheErrorLineAndTheServersReason)
{
    const Refusal& c = GetParam();
    writeSettings(c.server(testServer), database);

    const ProgramRun run = backup(c.environment(testServer));

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        matches(QString::fromUtf8(run.out), kStamp + kBackupStartFailed + QLatin1Char('\n')))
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

// A database the server cannot open, refused at the first read or at the start as this server
// does it. Either way status 1, the server's text on standard error, and never the saved line.
TEST_F(BackupCommandTest, AMissingDatabaseFailsWithTheServersText)
{
    const QString missing = folder.filePath(QStringLiteral("NONE.GDB"));
    writeSettings(testServer.server(), missing);

    const ProgramRun run = backup(credentials(testServer.user(), testServer.password()));

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(missing.toUtf8())) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    EXPECT_FALSE(out.contains(kBackupSaved)) << out.toStdString();
    const bool refusedAtTheStart = out.contains(kBackupStartFailed);
    EXPECT_TRUE(out.contains(kBackupBegins) || refusedAtTheStart) << out.toStdString();
    EXPECT_EQ(testServer.unexpectedMoment(LateRefusal::Backup, refusedAtTheStart), "")
        << out.toStdString();
    expectSettingsUntouched();
}

// How a run of the user is started: from the desktop or a systemd unit, which set the user's
// runtime folder, or from cron, whose environment holds HOME, PATH and the crontab line's
// credentials, and nothing else.
enum class Starter { Desktop, Cron };

struct StartedRun {
    qint64 pid = 0;
    ProgramRun run;
};

// Programs started together and then waited for together, as a timer, a cron line and a window
// start them in one minute.
std::vector<StartedRun> runAtOnce(
    const std::vector<std::pair<QStringList, QProcessEnvironment>>& runs)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const auto& [arguments, environment] : runs) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessEnvironment(environment);
        processes.back()->start(QStringLiteral(DBBACKUP_EXECUTABLE), arguments);
    }
    std::vector<StartedRun> ended(processes.size());
    for (std::size_t i = 0; i < processes.size(); ++i) {
        EXPECT_TRUE(processes[i]->waitForStarted()) << processes[i]->errorString().toStdString();
        ended[i].pid = processes[i]->processId();
    }
    for (std::size_t i = 0; i < processes.size(); ++i) {
        QProcess* process = processes[i].get();
        StartedRun& started = ended[i];
        const bool finished = process->waitForFinished(120000);
        if (!finished)
            process->kill();
        process->waitForFinished();
        started.run.crashed = !finished || process->exitStatus() != QProcess::NormalExit;
        started.run.status = process->exitCode();
        started.run.out = process->readAllStandardOutput();
        started.run.err = process->readAllStandardError();
        EXPECT_FALSE(started.run.crashed) << started.run.err.toStdString();
    }
    return ended;
}

// The file a run says it saved, on the line where its output says it.
QString savedFileOnItsLine(const ProgramRun& run)
{
    const QString line = run.outLines().value(2);
    return line.contains(kBackupSaved) ? line.mid(line.indexOf(kBackupSaved) + kBackupSaved.size())
                                       : QString();
}

// The name a run designed before any suffix, which holds the minute it began in.
QString designedName(const QString& file)
{
    static const QRegularExpression suffix(QStringLiteral("(_\\d{1,2}-\\d{1,2})_\\d+\\.gbk$"));
    return QString(file).replace(suffix, QStringLiteral("\\1.gbk"));
}

class TwoDatabasesTest : public BackupCommandTest {
protected:
    void SetUp() override
    {
        BackupCommandTest::SetUp();
        ASSERT_TRUE(home.isValid() && runtime.isValid());
        other = folder.filePath(QStringLiteral("OTHER.GDB"));
        testServer.createDatabase(other,
            QStringLiteral("create table t (id integer);\n"
                           "insert into t values (2);\n"));
    }

    // Both runs' settings name the same backup folder, a fresh one for each try.
    void writeBothSettings(int attempt)
    {
        backupFolder =
            folder.makeFolder(QStringLiteral("copies-%1").arg(attempt)) + QLatin1Char('/');
        writeSettings(testServer.server(), database);
        writeSettingsTo(otherSettings(), testServer.server(), other);
    }

    QString otherSettings() const { return settingsFolder.filePath(QStringLiteral("other.ini")); }

    QProcessEnvironment environmentOf(Starter starter) const
    {
        QProcessEnvironment environment;
        if (starter == Starter::Desktop) {
            environment = headlessEnvironment();
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            environment.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder.path());
        } else {
            environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
            // A sanitizer build's program reports as its tests do.
            for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
                if (qEnvironmentVariableIsSet(name))
                    environment.insert(QLatin1String(name), qEnvironmentVariable(name));
            }
        }
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("ISC_USER"), testServer.user());
        environment.insert(QStringLiteral("ISC_PASSWORD"), testServer.password());
        return environment;
    }

    QStringList backupArguments(const QString& settings) const
    {
        return {QStringLiteral("--backup"), QStringLiteral("--settings"), settings};
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    QString other;
};

struct Starters {
    const char* name;
    Starter sales;
    Starter other;
};

void PrintTo(const Starters& c, std::ostream* out)
{
    *out << c.name;
}

const Starters kStarters[] = {
    {"BothFromTheDesktop", Starter::Desktop, Starter::Desktop},
    {"OneFromAUnitOneFromCron", Starter::Desktop, Starter::Cron},
};

class TwoAtOnceTest : public TwoDatabasesTest, public ::testing::WithParamInterface<Starters> {};

// Two command lines at once, for two databases, into one backup folder in one minute: wherever
// each was started from, the runs of one user coordinate, and each leaves a file of its own
// that restores to its own rows. Runs that happened to begin in two minutes could not meet, so
// such a pair is started again.
TEST_P(TwoAtOnceTest, LeaveAFileEach)
{
    std::vector<StartedRun> runs;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        writeBothSettings(attempt);
        runs = runAtOnce({{backupArguments(settingsPath()), environmentOf(GetParam().sales)},
            {backupArguments(otherSettings()), environmentOf(GetParam().other)}});
        ASSERT_EQ(runs[0].run.status, 0) << runs[0].run.err.toStdString();
        ASSERT_EQ(runs[1].run.status, 0) << runs[1].run.err.toStdString();
        if (designedName(savedFileOnItsLine(runs[0].run))
            == designedName(savedFileOnItsLine(runs[1].run)))
            break;
        runs.clear();
    }
    ASSERT_FALSE(runs.empty()) << "no two runs began in one minute";

    const QString salesFile = savedFileOnItsLine(runs[0].run);
    const QString otherFile = savedFileOnItsLine(runs[1].run);
    EXPECT_NE(salesFile, otherFile);
    ASSERT_EQ(backupFiles().size(), 2) << salesFile.toStdString() << " " << otherFile.toStdString();
    testServer.gbakRestore(salesFile, folder.filePath(QStringLiteral("sales-restored.fdb")));
    testServer.gbakRestore(otherFile, folder.filePath(QStringLiteral("other-restored.fdb")));
    EXPECT_EQ(testServer.query(folder.filePath(QStringLiteral("sales-restored.fdb")),
                  QStringLiteral("select id from t;")),
        QStringLiteral("1"));
    EXPECT_EQ(testServer.query(folder.filePath(QStringLiteral("other-restored.fdb")),
                  QStringLiteral("select id from t;")),
        QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Table, TwoAtOnceTest, ::testing::ValuesIn(kStarters),
    [](const auto& row) { return std::string(row.param.name); });

// Four runs at once into one journal: two good backups, a database the server does not have and
// a wrong password. Every line names the process that wrote it and the database its run works
// on, and each run's lines are all there under its name.
TEST_F(TwoDatabasesTest, EveryJournalLineNamesItsRun)
{
    writeBothSettings(1);
    const QString missingSettings = settingsFolder.filePath(QStringLiteral("missing.ini"));
    const QString missing = folder.filePath(QStringLiteral("NONE.GDB"));
    writeSettingsTo(missingSettings, testServer.server(), missing);
    QProcessEnvironment wrongPassword = environmentOf(Starter::Desktop);
    wrongPassword.insert(
        QStringLiteral("ISC_PASSWORD"), testServer.password() + QStringLiteral("-wrong"));
    const QStringList names = {ActivityJournal::runOn(testServer.server(), database),
        ActivityJournal::runOn(testServer.server(), other),
        ActivityJournal::runOn(testServer.server(), missing),
        ActivityJournal::runOn(testServer.server(), database)};

    const std::vector<StartedRun> runs =
        runAtOnce({{backupArguments(settingsPath()), environmentOf(Starter::Desktop)},
            {backupArguments(otherSettings()), environmentOf(Starter::Desktop)},
            {backupArguments(missingSettings), environmentOf(Starter::Desktop)},
            {backupArguments(settingsPath()), wrongPassword}});
    EXPECT_EQ(runs[0].run.status, 0) << runs[0].run.err.toStdString();
    EXPECT_EQ(runs[1].run.status, 0) << runs[1].run.err.toStdString();
    EXPECT_EQ(runs[2].run.status, 1) << runs[2].run.err.toStdString();
    EXPECT_EQ(runs[3].run.status, 1) << runs[3].run.err.toStdString();

    const QList<JournalLine> journal =
        journalLinesOf(stateFolder.filePath(QStringLiteral("dbbackup/activity.log")));
    std::map<qint64, QStringList> textsOf;
    for (const JournalLine& line : journal) {
        const auto run = std::find_if(
            runs.begin(), runs.end(), [&](const StartedRun& r) { return r.pid == line.pid; });
        ASSERT_NE(run, runs.end()) << "a line of no run: " << line.text.toStdString();
        EXPECT_EQ(line.run, names[run - runs.begin()]) << line.text.toStdString();
        textsOf[line.pid] << line.text.trimmed();
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(names[int(i)].toStdString());
        const QStringList& texts = textsOf[runs[i].pid];
        EXPECT_FALSE(texts.isEmpty());
        for (const QString& printed : runs[i].run.outLines()) {
            if (!printed.isEmpty()) {
                EXPECT_TRUE(texts.contains(printed.trimmed())) << printed.toStdString();
            }
        }
    }
}

// A run that cannot keep the record of backup names refuses before anything reaches the server,
// and says why, on standard error and in the journal.
TEST_F(TwoDatabasesTest, ARunThatCannotTakeTheRecordRefusesAndSaysSo)
{
    writeBothSettings(1);
    const QString notAFolder = home.filePath(QStringLiteral("not-a-folder"));
    ASSERT_TRUE(writeContent(notAFolder, "a file"));
    QProcessEnvironment environment = environmentOf(Starter::Desktop);
    environment.insert(QStringLiteral("HOME"), notAFolder);

    const std::vector<StartedRun> runs =
        runAtOnce({{backupArguments(settingsPath()), environment}});

    const ProgramRun& run = runs[0].run;
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.out.contains(kBackupBegins.toUtf8())) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith("dbbackup: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(notAFolder.toUtf8())) << run.err.toStdString();
    EXPECT_TRUE(backupFiles().isEmpty());
    const QString journal = journalLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(journal.contains(notAFolder)) << journal.toStdString();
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
