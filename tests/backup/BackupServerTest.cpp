#include "backup/BackupRun.h"

#include "RecordingBackupView.h"

#include "support/QtPrinters.h"
#include "support/ScriptedClock.h"
#include "support/TestServerFolder.h"
#include "support/ExpectedTexts.h"

#include "firebird/Error.h"
#include "firebird/ServiceManager.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

const regional::Formats kRussian{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};

// A folder of its own for each test, inside the folder the server may write to.
class BackupServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.server = testServer.server();
        view.user = testServer.user();
        view.secret = testServer.password();
        view.folder = own.path() + QLatin1Char('/');
    }

    QString path(const QString& name) const { return own.filePath(name); }
    void createDatabase(const QString& file) const { testServer.createStockDatabase(file); }

    QStringList logWithoutStamps() const
    {
        QStringList lines;
        for (const QString& line : view.log)
            lines << line.mid(QStringLiteral("27.10.2011 18:28:00").size());
        return lines;
    }

    TestServer testServer;
    TestServerFolder own{testServer, QStringLiteral("backup")};
    QStringList journal;
    RecordingBackupView view{journal};
    ScriptedClock clock{QDateTime(QDate(2011, 10, 27), QTime(18, 28), Qt::UTC)};
    fb::ServiceManager service{"gds32.dll"};
    BackupRun backup{service, view, clock, [] { return kRussian; }};
};

TEST_F(BackupServerTest, BackupFileRestoresWithTheSameRows)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    createDatabase(database);
    view.database = database;

    backup.run();

    const QString file = path(QStringLiteral("back_up27-10-2011_18-28.gbk"));
    const QStringList expected{
        kBackupBegins,
        QString(),
        kBackupEnds,
        kBackupSaved + file + QStringLiteral("\r\n"),
    };
    EXPECT_EQ(logWithoutStamps(), expected);
    EXPECT_EQ(view.caption, QStringLiteral("/") + database + QStringLiteral("  ") + testServer.server());
    EXPECT_FALSE(service.active());
    ASSERT_TRUE(QFileInfo(file).isFile());

    const QString restored = path(QStringLiteral("restored.fdb"));
    testServer.gbakRestore(file, restored);
    const QString original = testServer.stockRows(database);
    EXPECT_TRUE(original.contains(QStringLiteral("third")));
    EXPECT_EQ(testServer.stockRows(restored), original);
}

TEST_F(BackupServerTest, TwoRunsInARowBothMakeTheirFile)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    createDatabase(database);
    view.database = database;

    backup.run();
    clock.advance(60);
    backup.run();

    EXPECT_EQ(view.log.size(), 8);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("back_up27-10-2011_18-28.gbk"))).isFile());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("back_up27-10-2011_18-29.gbk"))).isFile());
    EXPECT_TRUE(view.log.last().endsWith(QStringLiteral("back_up27-10-2011_18-29.gbk\r\n")));
}

struct RefusedStart {
    const char* name;
    void (*arrange)(RecordingBackupView&);
};

void PrintTo(const RefusedStart& c, std::ostream* out)
{
    *out << c.name;
}

class BackupRefusedStartTest : public BackupServerTest,
                               public ::testing::WithParamInterface<RefusedStart> {};

// What the server (or our own attach block) refuses before the backup begins is the one
// error line; the service is free again for the next run.
TEST_P(BackupRefusedStartTest, LogsTheErrorLineOnlyAndTheNextRunWorks)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    createDatabase(database);
    view.database = database;
    const RecordingBackupView good = view;
    GetParam().arrange(view);

    backup.run();

    EXPECT_EQ(logWithoutStamps(), QStringList{kBackupStartFailed});
    EXPECT_FALSE(service.active());
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("back_up27-10-2011_18-28.gbk"))).exists());

    view.server = good.server;
    view.user = good.user;
    view.secret = good.secret;
    view.log.clear();
    backup.run();
    EXPECT_EQ(view.log.size(), 4);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("back_up27-10-2011_18-28.gbk"))).isFile());
}

const RefusedStart kRefusedStarts[] = {
    {"WrongPassword", [](RecordingBackupView& v) { v.secret += QStringLiteral("-wrong"); }},
    {"UnknownUser", [](RecordingBackupView& v) { v.user = QStringLiteral("NOBODY_HERE"); }},
    {"EmptyServer", [](RecordingBackupView& v) { v.server.clear(); }},
    {"NothingListening", [](RecordingBackupView& v) { v.server = QStringLiteral("localhost/1"); }},
    {"LoginTooLong", [](RecordingBackupView& v) { v.user = QString(300, QLatin1Char('U')); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupRefusedStartTest, ::testing::ValuesIn(kRefusedStarts),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailedBackup {
    const char* name;
    bool databaseExists;
    const char* folderBelowTest; // nullptr: the test's own folder
    const char* serverText;
};

void PrintTo(const FailedBackup& c, std::ostream* out)
{
    *out << c.name;
}

class BackupFailedReadTest : public BackupServerTest,
                             public ::testing::WithParamInterface<FailedBackup> {};

// The server accepts the request and then reports that it could not back up: the report
// reaches the general error handler with the server's text, and nothing claims the file was
// saved.
TEST_P(BackupFailedReadTest, ServerTextEscapesAndNoFileIsClaimed)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    if (GetParam().databaseExists)
        createDatabase(database);
    view.database = database;
    if (GetParam().folderBelowTest)
        view.folder = path(QString::fromLatin1(GetParam().folderBelowTest));

    try {
        backup.run();
        ADD_FAILURE() << "the run ended as if the backup had worked";
    } catch (const fb::Error& error) {
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(QLatin1String(GetParam().serverText)))
            << error.what();
    }

    EXPECT_EQ(logWithoutStamps(),
              QStringList{kBackupBegins});
    EXPECT_FALSE(service.active());
    EXPECT_EQ(journal.last(), QStringLiteral("busy off"));
}

const FailedBackup kFailedBackups[] = {
    {"MissingDatabase", false, nullptr, "I/O error during \"open\" operation"},
    {"MissingFolder", true, "no-such-folder/", "cannot open backup file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupFailedReadTest, ::testing::ValuesIn(kFailedBackups),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
