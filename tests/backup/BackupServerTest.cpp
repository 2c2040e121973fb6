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
        fields.connection.server = testServer.server();
        fields.connection.login = testServer.user();
        fields.connection.password = testServer.password();
        fields.folder = own.path() + QLatin1Char('/');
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
    BackupFields fields;
    RecordingBackupView view{journal};
    ScriptedClock clock{regional::wallClock(QDate(2011, 10, 27), QTime(18, 28))};
    fb::ServiceManager service{"gds32.dll"};
    QTemporaryDir runtime; // this test's own record of names
    BackupRun backup{
        service, view, clock, [] { return kRussian; }, BackupNameRecord(runtime.path())};

    bool runBackup() { return backup.run(fields.connection, fields.folder); }
};

TEST_F(BackupServerTest, BackupFileRestoresWithTheSameRows)
{
    const QString database = path(QStringLiteral("BASE.GDB"));
    createDatabase(database);
    fields.connection.database = database;

    runBackup();

    const QString file = path(QStringLiteral("back_up27-10-2011_18-28.gbk"));
    const QStringList expected{
        kBackupBegins,
        QString(),
        kBackupEnds,
        kBackupSaved + file + QStringLiteral("\r\n"),
    };
    EXPECT_EQ(logWithoutStamps(), expected);
    EXPECT_EQ(
        view.caption, QStringLiteral("/") + database + QStringLiteral("  ") + testServer.server());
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
    fields.connection.database = database;

    runBackup();
    clock.advance(60);
    runBackup();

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
        testServer.createStockDatabase(
            other, QStringLiteral("insert into stock (id, title) values (7, 'other');\n"));
    }

    // One backup of the database through a service and a view of its own, as a second window
    // (or the command line) runs it.
    QString backUp(const QString& database) const
    {
        QStringList ownJournal;
        RecordingBackupView ownView{ownJournal};
        BackupFields ownFields = fields;
        ownFields.connection.database = database;
        fb::ServiceManager ownService{"gds32.dll"};
        BackupRun{
            ownService, ownView, clock, [] { return kRussian; }, BackupNameRecord(runtime.path())}
            .run(ownFields.connection, ownFields.folder);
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
    EXPECT_TRUE(
        otherSaved.endsWith(path(stockFirst ? suffixed : designed) + QStringLiteral("\r\n")))
        << otherSaved.toStdString();
    if (stockFirst)
        expectEachRestoresItsOwnRows(designed, suffixed);
    else
        expectEachRestoresItsOwnRows(suffixed, designed);
}

struct RefusedRun {
    const char* name;
    void (*arrange)(BackupFields&);
    // The server's text for what it refuses once it has the request; nullptr for what is refused
    // at the attach, before the backup begins.
    const char* serverText;
};

void PrintTo(const RefusedRun& c, std::ostream* out)
{
    *out << c.name;
}

class BackupRefusedRunTest : public BackupServerTest,
                             public ::testing::WithParamInterface<RefusedRun> {};

// What the server (or our own attach block) refuses at the attach is the one error line. What
// the server refuses once it has the request comes at the start (the error line alone) or at
// the first read (the server's text escapes to the general error handler), as TestServer knows
// this server does it. Either way nothing claims the file was saved, and the service is free
// again for the next run.
TEST_P(BackupRefusedRunTest, NothingClaimsAFileAndTheNextRunWorks)
{
    const RefusedRun& c = GetParam();
    const QString database = path(QStringLiteral("BASE.GDB"));
    createDatabase(database);
    fields.connection.database = database;
    const BackupFields good = fields;
    c.arrange(fields);
    const bool sameDatabase = fields.connection.database == good.connection.database;

    bool readFailed = false;
    try {
        runBackup();
    } catch (const fb::Error& error) {
        readFailed = true;
        ASSERT_NE(c.serverText, nullptr) << "an attach refusal escaped: " << error.what();
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(QLatin1String(c.serverText)))
            << error.what();
    }

    if (c.serverText) {
        EXPECT_EQ(testServer.unexpectedMoment(LateRefusal::Backup, !readFailed), "");
    }
    EXPECT_EQ(logWithoutStamps(), QStringList{readFailed ? kBackupBegins : kBackupStartFailed});
    EXPECT_FALSE(view.log.join(QString()).contains(kBackupSaved));
    EXPECT_FALSE(service.active());
    EXPECT_EQ(journal.last(), QStringLiteral("busy off"));
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("back_up27-10-2011_18-28.gbk"))).exists());

    fields = good;
    view.log.clear();
    runBackup();
    EXPECT_EQ(view.log.size(), 4);
    // A run whose backup began keeps the name it chose for this minute, refused or not: the next
    // run, of another database, takes the next name.
    const bool nameKept = readFailed && !sameDatabase;
    EXPECT_EQ(own.backupFiles(),
        QStringList{nameKept ? QStringLiteral("back_up27-10-2011_18-28_2.gbk")
                             : QStringLiteral("back_up27-10-2011_18-28.gbk")});
}

const RefusedRun kRefusedRuns[] = {
    {"WrongPassword", [](BackupFields& v) { v.connection.password += QStringLiteral("-wrong"); },
        nullptr},
    {"UnknownUser", [](BackupFields& v) { v.connection.login = QStringLiteral("NOBODY_HERE"); },
        nullptr},
    {"EmptyServer", [](BackupFields& v) { v.connection.server.clear(); }, nullptr},
    {"NothingListening",
        [](BackupFields& v) { v.connection.server = QStringLiteral("localhost/1"); }, nullptr},
    {"LoginTooLong", [](BackupFields& v) { v.connection.login = QString(300, QLatin1Char('U')); },
        nullptr},
    {"MissingFolder", [](BackupFields& v) { v.folder += QStringLiteral("no-such-folder/"); },
        "cannot open backup file"},
    {"MissingDatabase",
        [](BackupFields& v) { v.connection.database = v.folder + QStringLiteral("MISSING.GDB"); },
        "I/O error during \"open\" operation"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupRefusedRunTest, ::testing::ValuesIn(kRefusedRuns),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
