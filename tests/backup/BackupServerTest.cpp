#include "RecordingBackupView.h"

#include "support/ExpectedTexts.h"
#include "support/QtPrinters.h"
#include "support/ScriptedClock.h"
#include "support/TestServerFolder.h"

#include "backup/BackupRun.h"
#include "firebird/Error.h"
#include "firebird/ServiceManager.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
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
    ScriptedClock clock{regional::wallClock(QDate(2011, 10, 27), QTime(18, 28))};
    fb::ServiceManager service{"gds32.dll"};
    QTemporaryDir runtime; // this test's own record of names
    BackupRun backup{service, view, clock, [] { return kRussian; }, BackupNameRecord(runtime.path())};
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

// Two databases with rows of their own, backed up into one folder in one minute.
class TwoDatabasesTest : public BackupServerTest {
protected:
    void SetUp() override
    {
        BackupServerTest::SetUp();
        createDatabase(stock);
        testServer.createStockDatabase(other, QStringLiteral("insert into stock (id, title) values (7, 'other');\n"));
    }

    // One backup of the database through a service and a view of its own, as a second window
    // (or the command line) runs it.
    QString backUp(const QString& database) const
    {
        QStringList ownJournal;
        RecordingBackupView ownView{ownJournal};
        ownView.server = view.server;
        ownView.user = view.user;
        ownView.secret = view.secret;
        ownView.folder = view.folder;
        ownView.database = database;
        fb::ServiceManager ownService{"gds32.dll"};
        BackupRun{ownService, ownView, clock, [] { return kRussian; }, BackupNameRecord(runtime.path())}.run();
        return ownView.log.last();
    }

    // Each file restores to the rows of the database it was made from.
    void expectEachRestoresItsOwnRows(const QString& stockFile, const QString& otherFile)
    {
        const QString original = testServer.stockRows(stock);
        const QString otherOriginal = testServer.stockRows(other);
        ASSERT_EQ(original, TestServer::expectedStockRows());
        ASSERT_TRUE(otherOriginal.contains(QStringLiteral("7:other")));
        testServer.gbakRestore(path(stockFile), path(QStringLiteral("stock-restored.fdb")));
        testServer.gbakRestore(path(otherFile), path(QStringLiteral("other-restored.fdb")));
        EXPECT_EQ(testServer.stockRows(path(QStringLiteral("stock-restored.fdb"))), original);
        EXPECT_EQ(testServer.stockRows(path(QStringLiteral("other-restored.fdb"))), otherOriginal);
    }

    const QString stock = path(QStringLiteral("STOCK.GDB"));
    const QString other = path(QStringLiteral("OTHER.GDB"));
    const QString designed = QStringLiteral("back_up27-10-2011_18-28.gbk");
    const QString suffixed = QStringLiteral("back_up27-10-2011_18-28_2.gbk");
};

TEST_F(TwoDatabasesTest, OneAfterTheOtherEachKeepsItsFile)
{
    EXPECT_TRUE(backUp(stock).endsWith(path(designed) + QStringLiteral("\r\n")));
    EXPECT_TRUE(backUp(other).endsWith(path(suffixed) + QStringLiteral("\r\n")));
    // A second backup of a database in the same minute overwrites its own first one.
    EXPECT_TRUE(backUp(stock).endsWith(path(designed) + QStringLiteral("\r\n")));

    EXPECT_EQ(own.backupFiles(), (QStringList{designed, suffixed}));
    expectEachRestoresItsOwnRows(designed, suffixed);
}

TEST_F(TwoDatabasesTest, AtTheSameTimeEachWritesAFileOfItsOwn)
{
    std::promise<void> go;
    const std::shared_future<void> started = go.get_future().share();
    const auto backUpWhenStarted = [&](const QString& database) {
        started.wait();
        return backUp(database);
    };
    auto stockRun = std::async(std::launch::async, backUpWhenStarted, stock);
    auto otherRun = std::async(std::launch::async, backUpWhenStarted, other);
    go.set_value();
    const QString stockSaved = stockRun.get();
    const QString otherSaved = otherRun.get();

    EXPECT_EQ(own.backupFiles(), (QStringList{designed, suffixed}));
    // Whichever run chose first kept the designed name.
    const bool stockFirst = stockSaved.endsWith(path(designed) + QStringLiteral("\r\n"));
    EXPECT_TRUE(otherSaved.endsWith(path(stockFirst ? suffixed : designed) + QStringLiteral("\r\n")))
        << otherSaved.toStdString();
    if (stockFirst)
        expectEachRestoresItsOwnRows(designed, suffixed);
    else
        expectEachRestoresItsOwnRows(suffixed, designed);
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
                         [](const auto& row) { return std::string(row.param.name); });

struct FailedBackup {
    const char* name;
    const char* folderBelowTest; // nullptr: the test's own folder
    const char* serverText;
};

void PrintTo(const FailedBackup& c, std::ostream* out)
{
    *out << c.name;
}

class BackupFailedBackupTest : public BackupServerTest,
                               public ::testing::WithParamInterface<FailedBackup> {};

// The server accepts the request and then reports that it could not back up: a 3.0 server at
// the first read, so the report reaches the general error handler with the server's text; a
// 4.0 server already at the start, so the run logs its error line alone. Either way nothing
// claims the file was saved, and the service is free again.
TEST_P(BackupFailedBackupTest, RefusedAtTheStartOrTheFirstReadNoFileIsClaimed)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    createDatabase(database);
    view.database = database;
    if (GetParam().folderBelowTest)
        view.folder = path(QString::fromLatin1(GetParam().folderBelowTest));

    bool readFailed = false;
    try {
        backup.run();
    } catch (const fb::Error& error) {
        readFailed = true;
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(QLatin1String(GetParam().serverText)))
            << error.what();
    }

    EXPECT_EQ(logWithoutStamps(), QStringList{readFailed ? kBackupBegins : kBackupStartFailed});
    EXPECT_FALSE(view.log.join(QString()).contains(kBackupSaved));
    EXPECT_FALSE(service.active());
    EXPECT_EQ(journal.last(), QStringLiteral("busy off"));
}

const FailedBackup kFailedBackups[] = {
    {"MissingFolder", "no-such-folder/", "cannot open backup file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupFailedBackupTest, ::testing::ValuesIn(kFailedBackups),
                         [](const auto& row) { return std::string(row.param.name); });

// A missing database is refused now at the start (the error line), now at the first read (the
// server's text escapes): the server's own thread decides. Either way nothing claims a file.
TEST_F(BackupServerTest, MissingDatabaseIsRefusedAtTheStartOrAtTheFirstRead)
{
    view.database = path(QStringLiteral("MISSING.GDB"));

    try {
        backup.run();
        EXPECT_EQ(logWithoutStamps(), QStringList{kBackupStartFailed});
    } catch (const fb::Error& error) {
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(QLatin1String("I/O error during \"open\" operation")))
            << error.what();
        EXPECT_EQ(logWithoutStamps(), QStringList{kBackupBegins});
    }
    EXPECT_FALSE(service.active());
    EXPECT_EQ(journal.last(), QStringLiteral("busy off"));
}

} // namespace
