#include "backup/BackupRun.h"

#include "RecordingBackupView.h"

#include "support/ExpectedTexts.h"
#include "support/QtPrinters.h"
#include "support/ScriptedClock.h"
#include "support/ScriptedService.h"

#include "firebird/Error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const regional::Formats kRussian{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};

// 27 October 2011, 18:28:00, as the window's clock reads it.
QDateTime eveningOfTheExample()
{
    return regional::wallClock(QDate(2011, 10, 27), QTime(18, 28));
}

std::string littleEndian16(size_t value)
{
    return {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
}

std::string stringItem(char tag, const std::string& text)
{
    return tag + littleEndian16(text.size()) + text;
}

struct BackupRunTest : ::testing::Test {
    QStringList journal;
    ScriptedService service{
        [this](const std::string& call) { journal << QString::fromStdString(call); }};
    BackupFields fields;
    RecordingBackupView view{journal};
    ScriptedClock clock{eveningOfTheExample()};
    QTemporaryDir runtime; // this test's own record of names
    BackupRun backup{
        service, view, clock, [] { return kRussian; }, BackupNameRecord(runtime.path())};

    bool runBackup() { return backup.run(fields.connection, fields.folder); }

    QStringList logWithoutStamps() const
    {
        QStringList lines;
        for (const QString& line : view.log)
            lines << line.mid(QStringLiteral("27.10.2011 18:28:00").size());
        return lines;
    }
};

TEST_F(BackupRunTest, GoodRunSetsUpTheServiceThenLogsBannersAndTheFile)
{
    fields.folder = QStringLiteral("d:\\backup\\");
    fields.connection.server = QStringLiteral("db-host/3051");

    EXPECT_TRUE(runBackup());

    const QStringList expected{
        QStringLiteral("busy on"),
        QStringLiteral("server db-host/3051"),
        QStringLiteral("caption /BASE.GDB  db-host/3051"),
        QStringLiteral("protocol TCP"),
        QStringLiteral("params user_name=SYSDBA|password=")
            + QString::fromLocal8Bit(kDefaultPassword),
        QStringLiteral("attach"),
        QStringLiteral("start"),
        QStringLiteral("log 27.10.2011 18:28:00") + kBackupBegins,
        QStringLiteral("read"),
        QStringLiteral("log 27.10.2011 18:28:00"),
        QStringLiteral("detach"),
        QStringLiteral("log 27.10.2011 18:28:00") + kBackupEnds,
        QStringLiteral("log 27.10.2011 18:28:00") + kBackupSaved
            + QStringLiteral("d:\\backup\\back_up27-10-2011_18-28.gbk\r\n"),
        QStringLiteral("busy off"),
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(service.params,
        (std::vector<std::string>{
            "user_name=SYSDBA", std::string("password=") + kDefaultPassword}));
    EXPECT_FALSE(service.active());
}

// The request as the service manager reads it: action, database, options 0, one file item
// that holds the whole name, "=" and non-Latin letters included, in the 8-bit encoding.
TEST_F(BackupRunTest, RequestNamesTheDatabaseAndTheWholeFileName)
{
    fields.connection.database = QStringLiteral("data/учёт.gdb");
    fields.folder = QStringLiteral("/srv/копии=ночные/");

    runBackup();

    const std::string database = "/data/учёт.gdb";
    const std::string file = "/srv/копии=ночные/back_up27-10-2011_18-28.gbk";
    const std::string expected = std::string("\x01", 1) + stringItem(106, database)
        + std::string("\x6c\x00\x00\x00\x00", 5) + stringItem(5, file);
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(service.requests.front(), expected);
    EXPECT_EQ(view.log.last(),
        QStringLiteral("27.10.2011 18:28:00") + kBackupSaved + QString::fromStdString(file)
            + QStringLiteral("\r\n"));
    // What a verify after the backup takes up.
    EXPECT_EQ(backup.backupFile(), QString::fromStdString(file));
}

// Each read waits for the server; the stamp on a line is the moment its read began.
TEST_F(BackupRunTest, OutputLinesCarryTheTimeTheirReadBegan)
{
    service.outputLines = {"gbak:readied database /BASE.GDB for backup ", "gbak:creating file "};
    service.onRead = [this](std::size_t) { clock.advance(7); };

    runBackup();

    const QStringList expected{
        QStringLiteral("27.10.2011 18:28:00") + kBackupBegins,
        QStringLiteral("27.10.2011 18:28:00gbak:readied database /BASE.GDB for backup "),
        QStringLiteral("27.10.2011 18:28:07gbak:creating file "),
        QStringLiteral("27.10.2011 18:28:14"),
        QStringLiteral("27.10.2011 18:28:21") + kBackupEnds,
        QStringLiteral("27.10.2011 18:28:21") + kBackupSaved
            + QStringLiteral("c:\\back_up27-10-2011_18-28.gbk\r\n"),
    };
    EXPECT_EQ(view.log, expected);
}

// Without a folder the server would write the file into its own working folder, readable by
// whoever may read there: nothing is sent, no name is taken, one line says why.
TEST_F(BackupRunTest, AnEmptyFolderIsRefusedBeforeAnythingIsSent)
{
    for (const QString& folder : {QString(), QStringLiteral(" \t ")}) {
        SCOPED_TRACE(folder.toStdString());
        journal.clear();
        view.log.clear();
        fields.folder = folder;

        EXPECT_FALSE(runBackup());

        EXPECT_EQ(view.log, QStringList{QStringLiteral("27.10.2011 18:28:00") + kBackupNoFolder});
        EXPECT_FALSE(journal.contains(QStringLiteral("attach")));
        EXPECT_TRUE(service.requests.empty());
        EXPECT_TRUE(view.refusals.isEmpty());
        EXPECT_EQ(backup.backupFile(), QString());
        EXPECT_EQ(journal.last(), QStringLiteral("busy off"));
        EXPECT_FALSE(service.active());
    }
}

struct StartFailure {
    const char* name;
    std::function<void(ScriptedService&, BackupFields&)> arrange;
    bool reachesTheServer;
    // What the view is told, or empty where our own layers word the refusal.
    const char* reason = "";
};

void PrintTo(const StartFailure& c, std::ostream* out)
{
    *out << c.name;
}

class BackupStartFailureTest : public BackupRunTest,
                               public ::testing::WithParamInterface<StartFailure> {};

// Whatever stops the attach or the start, the log gets one line, the service is left detached
// and the cursor is back; the view alone hears the reason, just before that line. The next run
// with good settings works.
TEST_P(BackupStartFailureTest, LogsOnlyTheErrorLineAndLeavesNothingAttached)
{
    GetParam().arrange(service, fields);

    EXPECT_FALSE(runBackup());

    EXPECT_EQ(view.log, QStringList{QStringLiteral("27.10.2011 18:28:00") + kBackupStartFailed});
    ASSERT_EQ(view.refusals.size(), 1);
    if (*GetParam().reason) {
        EXPECT_EQ(view.refusals.front(), QString::fromUtf8(GetParam().reason));
    }
    EXPECT_FALSE(view.refusals.front().isEmpty());
    const qsizetype refused = journal.indexOf(QStringLiteral("refused ") + view.refusals.front());
    EXPECT_EQ(
        journal.at(refused + 1), QStringLiteral("log 27.10.2011 18:28:00") + kBackupStartFailed);
    EXPECT_EQ(view.caption, QStringLiteral("/BASE.GDB  ") + fields.connection.server);
    EXPECT_FALSE(service.active());
    EXPECT_EQ(journal.contains(QStringLiteral("attach")), GetParam().reachesTheServer);
    EXPECT_FALSE(journal.contains(QStringLiteral("read")));
    EXPECT_EQ(journal.last(), QStringLiteral("busy off"));
    EXPECT_EQ(view.busyDepth, 0);

    service.attachRefusal.reset();
    service.startRefusal.reset();
    RecordingBackupView good{journal};
    const BackupFields design;
    BackupRun{service, good, clock, [] { return kRussian; }, BackupNameRecord(runtime.path())}.run(
        design.connection, design.folder);
    ASSERT_EQ(good.log.size(), 4);
    EXPECT_TRUE(good.log.first().endsWith(kBackupBegins));
}

const StartFailure kStartFailures[] = {
    {"WrongPassword",
        [](ScriptedService& s, BackupFields&) {
            s.attachRefusal = "Your user name and password are not defined.";
        },
        true, "Your user name and password are not defined."},
    {"EmptyServerName", [](ScriptedService&, BackupFields& v) { v.connection.server.clear(); },
        true},
    {"UnreachableServer",
        [](ScriptedService& s, BackupFields&) {
            s.attachRefusal = "Unable to complete network request to host \"localhost\".";
        },
        true},
    {"RequestRefused",
        [](ScriptedService& s, BackupFields&) { s.startRefusal = "request refused"; }, true,
        "request refused"},
    {"LoginTooLongForItsByte",
        [](ScriptedService&, BackupFields& v) {
            v.connection.login = QString(256, QLatin1Char('u'));
        },
        true},
    {"PasswordTooLongForItsByte",
        [](ScriptedService&, BackupFields& v) {
            v.connection.password = QString(128, QChar(0x0436)); // 256 bytes in UTF-8
        },
        true},
    {"FolderTooLongForItsTwoBytes",
        [](ScriptedService&, BackupFields& v) {
            v.folder = QStringLiteral("/") + QString(65535, QLatin1Char('f')) + QStringLiteral("/");
        },
        false},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupStartFailureTest, ::testing::ValuesIn(kStartFailures),
    [](const auto& row) { return std::string(row.param.name); });

struct ReadFailureCase {
    const char* name;
    ScriptedService::ReadFailure failure;
};

void PrintTo(const ReadFailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class BackupReadFailureTest : public BackupRunTest,
                              public ::testing::WithParamInterface<ReadFailureCase> {};

// The server's report of a failed backup arrives as a failed read. It must reach the general
// error handler, never be followed by the line that says the file was saved, and leave neither
// an attachment (which would refuse every later run) nor the busy cursor behind.
TEST_P(BackupReadFailureTest, ErrorEscapesAfterDetachAndCursorOff)
{
    service.outputLines = {"gbak:readied database /BASE.GDB for backup "};
    service.failingRead = GetParam().failure;

    EXPECT_THROW(runBackup(), fb::Error);
    EXPECT_TRUE(view.refusals.isEmpty()) << "a read failure is no refusal at the start";

    QStringList expectedLog{kBackupBegins};
    if (GetParam().failure.read > 0)
        expectedLog << QStringLiteral("gbak:readied database /BASE.GDB for backup ");
    EXPECT_EQ(logWithoutStamps(), expectedLog);
    EXPECT_FALSE(service.active());
    EXPECT_EQ(journal.mid(journal.size() - 2),
        (QStringList{QStringLiteral("detach"), QStringLiteral("busy off")}));
    EXPECT_EQ(view.busyDepth, 0);

    service.failingRead.reset();
    view.log.clear();
    runBackup();
    EXPECT_EQ(view.log.size(), 5) << "a second run must get through";
}

const std::string kMissingDatabase = "I/O error during \"open\" operation for file \"/BASE.GDB\"";

const ReadFailureCase kReadFailures[] = {
    {"ServerRefusedFirstRead", ScriptedService::refusedRead(0, kMissingDatabase)},
    {"ServerRefusedAfterALine", ScriptedService::refusedRead(1, kMissingDatabase)},
    {"UnreadableReplyFirstRead", ScriptedService::unreadableReply(0)},
    {"UnreadableReplyAfterALine", ScriptedService::unreadableReply(1)},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupReadFailureTest, ::testing::ValuesIn(kReadFailures),
    [](const auto& row) { return std::string(row.param.name); });

// Without a record of names no file is named: nothing is sent, and the reason goes on to the
// general error handler.
TEST_F(BackupRunTest, RecordThatCannotBeKeptStopsTheRunBeforeTheServer)
{
    QFile blocker(runtime.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    BackupRun blocked{
        service, view, clock, [] { return kRussian; }, BackupNameRecord(blocker.fileName())};

    EXPECT_THROW(blocked.run(fields.connection, fields.folder), std::runtime_error);

    EXPECT_FALSE(journal.contains(QStringLiteral("attach")));
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(journal.last(), QStringLiteral("busy off"));
}

// The name another database took in this minute is not the one sent, nor the one logged.
TEST_F(BackupRunTest, NameUsedByAnotherDatabaseIsSentAndLoggedWithItsSuffix)
{
    runBackup();
    fields.connection.database = QStringLiteral("STOCK.GDB");
    service.requests.clear();

    runBackup();

    const std::string file = "c:\\back_up27-10-2011_18-28_2.gbk";
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(service.requests.front().substr(service.requests.front().size() - file.size()), file);
    EXPECT_EQ(view.log.last(),
        QStringLiteral("27.10.2011 18:28:00") + kBackupSaved + QString::fromStdString(file)
            + QStringLiteral("\r\n"));
}

// A stop requested before the service is attached (while the name waited for another run of the
// same database, say) starts nothing on the server, logs nothing, and gives the name back for
// the next run of another database.
TEST_F(BackupRunTest, AStopRequestedBeforeTheStartSendsNothingAndGivesTheNameBack)
{
    view.stop = true;

    EXPECT_FALSE(runBackup());

    EXPECT_TRUE(backup.stoppedBeforeStart());
    EXPECT_FALSE(journal.contains(QStringLiteral("attach")));
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(journal.last(), QStringLiteral("busy off"));

    view.stop = false;
    fields.connection.database = QStringLiteral("STOCK.GDB");
    EXPECT_TRUE(runBackup());
    EXPECT_FALSE(backup.stoppedBeforeStart());
    EXPECT_EQ(view.log.last(),
        QStringLiteral("27.10.2011 18:28:00") + kBackupSaved
            + QStringLiteral("c:\\back_up27-10-2011_18-28.gbk\r\n"));
}

} // namespace
