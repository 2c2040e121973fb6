#include "support/ScriptedClock.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"
#include "support/WindowUnderTest.h"

#include "app/TF_Backup.h"
#include "app/TimePicker.h"
#include "firebird/ServiceManager.h"
#include "state/StateRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Long enough for a backup of a small database on a loaded machine; the waits end as soon as
// their condition holds.
constexpr int kPatience = 60000;

const QDateTime kClockStart = regional::wallClock(QDate(2011, 10, 27), QTime(9, 5, 7));

// The real service manager, telling the test of each call to the server as it is made.
class WatchedService : public fb::Service {
public:
    // Told "attach", "start" or "read".
    explicit WatchedService(std::function<void(const char* call)> onServerCall)
        : m_onServerCall(std::move(onServerCall))
    {
    }

    void setServerName(const std::string& name) override { m_real.setServerName(name); }
    void setProtocol(fb::Protocol protocol) override { m_real.setProtocol(protocol); }
    void setParams(const std::vector<std::string>& lines) override { m_real.setParams(lines); }
    std::string serverName() const override { return m_real.serverName(); }
    fb::Protocol protocol() const override { return m_real.protocol(); }
    void attach() override
    {
        m_onServerCall("attach");
        m_real.attach();
    }
    void start(const std::string& request) override
    {
        m_onServerCall("start");
        m_real.start(request);
    }
    std::string nextLine() override
    {
        m_onServerCall("read");
        return m_real.nextLine();
    }
    bool eof() const override { return m_real.eof(); }
    bool active() const override { return m_real.active(); }
    void detach() override { m_real.detach(); }

private:
    fb::ServiceManager m_real{"gds32.dll"};
    std::function<void(const char*)> m_onServerCall;
};

// The window against the test server, on a database in a folder of the test's own, its clock
// stopped at 27.10.2011 09:05:07 unless a test starts it elsewhere.
class BackupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("LC_ALL", "ru_RU.UTF-8");
        ASSERT_TRUE(programDir.isValid());
        database = own.filePath(QStringLiteral("BASE.GDB"));
    }

    void createDatabase() const { testServer.createStockDatabase(database); }

    void openWindow(TF_Backup::Components components = TF_Backup::defaultComponents(),
        const QDateTime& clockStart = kClockStart)
    {
        auto clock = std::make_unique<ScriptedClock>(clockStart);
        wallClock = clock.get();
        components.clock = std::move(clock);
        window = std::make_unique<WindowUnderTest>(
            programDir.filePath(QStringLiteral("setings.ini")), std::move(components));
        window->fillConnection(
            testServer.server(), database, testServer.user(), testServer.password());
        backupFolderEdit(*window->form)->setText(folder());
        window->clear();
    }

    QString folder() const { return own.path() + QLatin1Char('/'); }
    // A folder the server cannot write into, which it reports once it has the request.
    QString missingFolder(const QString& name = QStringLiteral("no-such-folder")) const
    {
        return own.filePath(name) + QLatin1Char('/');
    }

    void chooseInterval(const QTime& interval)
    {
        intervalRadio(*window->form)->setChecked(true);
        intervalPicker(*window->form)->setValue(regional::wallClock(QDate(2009, 4, 23), interval));
    }

    bool fileSaved() const { return window->form->logText().contains(kBackupSaved); }

    QTemporaryDir programDir;
    TestServer testServer;
    TestServerFolder own{testServer, QStringLiteral("backup")};
    QString database;
    ScriptedClock* wallClock = nullptr; // the window's
    std::unique_ptr<WindowUnderTest> window;
};

TEST_F(BackupWindowTest, ClickOnTheBackupButtonLogsTheBannersAndMakesTheFile)
{
    createDatabase();
    std::vector<bool> busyAtServerCalls;
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.backupService = std::make_unique<WatchedService>(
        [&](const char*) { busyAtServerCalls.push_back(busyCursorShown()); });
    openWindow(std::move(components));

    QTest::mouseClick(backupButton(*window->form), Qt::LeftButton);

    const QString file = own.filePath(QStringLiteral("back_up27-10-2011_9-5.gbk"));
    const QString stamp = QStringLiteral("27.10.2011 09:05:07");
    EXPECT_EQ(window->form->logText(),
        stamp + kBackupBegins + QStringLiteral("\r\n") + stamp + QStringLiteral("\r\n") + stamp
            + kBackupEnds + QStringLiteral("\r\n") + stamp + kBackupSaved + file
            + QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(window->form->windowTitle(),
        QLatin1Char('/') + database + QStringLiteral("  ") + testServer.server());
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_EQ(busyAtServerCalls, std::vector<bool>(3, true)); // attach, start, the one read
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->dialogs.shown.empty());
}

// The window's backups leave their outcome for monitoring as a run without a window does, and
// show nothing of it: a saved file is the last success, a run the server refused a failed attempt
// with the text the window gave: the error handler's box when the refusal came with the first
// read, the log's line when it came with the start (TestServer).
TEST_F(BackupWindowTest, AButtonBackupLeavesItsFileInTheStateRecord)
{
    createDatabase();
    QTemporaryDir stateFolder;
    ASSERT_TRUE(stateFolder.isValid());
    const StateRecord record(stateFolder.path());
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.stateRecord = std::make_unique<StateRecord>(stateFolder.path());
    openWindow(std::move(components));

    QTest::mouseClick(backupButton(*window->form), Qt::LeftButton);

    const QString file = own.filePath(QStringLiteral("back_up27-10-2011_9-5.gbk"));
    ASSERT_TRUE(window->form->logText().contains(kBackupSaved + file))
        << window->form->logText().toStdString();
    const DatabaseState saved = record.readFor(testServer.server(), database);
    ASSERT_TRUE(saved.lastSuccess);
    EXPECT_EQ(saved.lastSuccess->file, file);
    EXPECT_EQ(saved.lastSuccess->sizeBytes, QFileInfo(file).size());
    ASSERT_TRUE(saved.lastAttempt);
    EXPECT_TRUE(saved.lastAttempt->succeeded);

    window->clickBackup(missingFolder());
    const DatabaseState failed = record.readFor(testServer.server(), database);
    ASSERT_TRUE(failed.lastAttempt);
    EXPECT_FALSE(failed.lastAttempt->succeeded);
    ASSERT_FALSE(failed.lastAttempt->failingLine.isEmpty());
    const bool refusedAtTheRead = !window->errors().isEmpty();
    EXPECT_EQ(testServer.unexpectedMoment(LateRefusal::Backup, !refusedAtTheRead), "");
    if (refusedAtTheRead) {
        EXPECT_EQ(window->errors(), QStringList{failed.lastAttempt->failingLine});
    } else {
        EXPECT_TRUE(failed.lastAttempt->failingLine.endsWith(kBackupStartFailed))
            << failed.lastAttempt->failingLine.toStdString();
        EXPECT_TRUE(window->logLines().contains(failed.lastAttempt->failingLine))
            << window->form->logText().toStdString();
    }
    ASSERT_TRUE(failed.lastSuccess);
    EXPECT_EQ(failed.lastSuccess->file, file);
}

// The folder line as the server takes it. An empty one would have the server write the file
// into its own working folder: the run says so in the log and asks the server nothing. One
// without its final "/" gets it, so the file lands inside the folder, not beside it under the
// folder's name. The field keeps what was typed.
TEST_F(BackupWindowTest, AnEmptyFolderIsRefusedAndOneWithoutItsSlashGetsIt)
{
    createDatabase();
    QStringList serverCalls;
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.backupService = std::make_unique<WatchedService>(
        [&](const char* call) { serverCalls << QString::fromLatin1(call); });
    openWindow(std::move(components));

    window->clickBackup(QString());

    EXPECT_EQ(
        window->logLines(), QStringList{QStringLiteral("27.10.2011 09:05:07") + kBackupNoFolder});
    EXPECT_EQ(serverCalls, QStringList());
    EXPECT_EQ(backupFolderEdit(*window->form)->text(), QString());
    EXPECT_TRUE(window->dialogs.shown.empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const QString inner = own.makeFolder(QStringLiteral("inner"));
    window->clickBackup(inner);

    const QString file = inner + QStringLiteral("/back_up27-10-2011_9-5.gbk");
    EXPECT_TRUE(window->form->logText().contains(kBackupSaved + file + QStringLiteral("\r\n")))
        << window->form->logText().toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_EQ(QDir(own.path()).entryList({QStringLiteral("*.gbk")}, QDir::Files), QStringList());
    EXPECT_EQ(backupFolderEdit(*window->form)->text(), inner);
}

TEST_F(BackupWindowTest, IntervalModeStartsARunByItself)
{
    createDatabase();
    openWindow();
    chooseInterval(QTime(0, 0, 1));

    window->tick();
    EXPECT_EQ(window->form->windowTitle(), QStringLiteral("1//1"));
    EXPECT_TRUE(window->form->logText().isEmpty());
    window->tick();

    const QStringList files = own.backupFiles();
    ASSERT_EQ(files.size(), 1);
    const QStringList lines = window->logLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(kBackupBegins));
    EXPECT_TRUE(lines[3].endsWith(kBackupSaved + own.filePath(files.front())));
    EXPECT_TRUE(window->dialogs.shown.empty());
}

// A box runs its own message loop, and the timer's ticks are handled inside it.
TEST_F(BackupWindowTest, TickWhileABoxIsOpenStartsTheDueRun)
{
    createDatabase();
    openWindow();
    chooseInterval(QTime(0, 0));
    bool savedWhileOpen = false;
    window->dialogs.whileOpen = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.kind != ScriptedDialogs::Kind::Message)
            return;
        window->tickEvery(10);
        savedWhileOpen = QTest::qWaitFor([this] { return fileSaved(); }, kPatience);
        tickTimer(*window->form)->stop();
    };
    ASSERT_TRUE(window->form->logText().isEmpty());

    QTest::mouseClick(restoreButton(*window->form), Qt::LeftButton); // no source: a message box

    EXPECT_EQ(window->messages(), QStringList{kNoRestoreSource});
    EXPECT_TRUE(savedWhileOpen);
    EXPECT_EQ(own.backupFiles().size(), 1);
}

// The server refuses a backup into a missing folder at the first read, so that its text goes to
// the error box, or at the start, so that the run logs its error line alone, each run as this
// server does it (TestServer). Either way nothing says the file was saved, and the window and its
// timer go on, scheduled runs included, each of them refused too.
TEST_F(BackupWindowTest, RefusedBackupLeavesTheWindowAndItsTimerGoingOn)
{
    createDatabase();
    openWindow();
    backupFolderEdit(*window->form)->setText(missingFolder());

    QTest::mouseClick(backupButton(*window->form), Qt::LeftButton);

    const bool refusedAtTheRead = !window->errors().isEmpty();
    EXPECT_EQ(testServer.unexpectedMoment(LateRefusal::Backup, !refusedAtTheRead), "");
    if (refusedAtTheRead) {
        ASSERT_EQ(window->errors().size(), 1) << window->form->logText().toStdString();
        EXPECT_TRUE(window->errors().front().contains(QStringLiteral("cannot open backup file")))
            << window->errors().front().toStdString();
        EXPECT_TRUE(window->form->logText().contains(kBackupBegins));
    } else {
        const QStringList lines = window->logLines();
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.front().endsWith(kBackupStartFailed)) << lines.front().toStdString();
    }
    EXPECT_FALSE(window->form->logText().contains(kBackupEnds));
    EXPECT_FALSE(fileSaved());
    EXPECT_FALSE(window->backupService().active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    chooseInterval(QTime(0, 0, 1));
    QStringList titles;
    for (int tick = 1; tick <= 4; ++tick) {
        window->tick();
        titles << window->form->windowTitle();
    }
    // Each second tick runs, which puts the database into the title, is refused, and the count
    // starts again.
    const QString runCaption =
        QLatin1Char('/') + database + QStringLiteral("  ") + testServer.server();
    EXPECT_EQ(titles, (QStringList{"1//1", runCaption, "1//1", runCaption}));
    const int refusedAtTheReads = int(window->errors().size());
    EXPECT_EQ(refusedAtTheReads + window->form->logText().count(kBackupStartFailed), 3);
    EXPECT_EQ(testServer.unexpectedMoment(LateRefusal::Backup, refusedAtTheReads == 0), "");
    EXPECT_FALSE(fileSaved());
}

// A manual backup holds the thread through the daily time, as a long one at 22:00 does (the
// scripted clock moves five minutes at each read): the first tick after it finds the second
// it stepped over and starts the daily run, once.
TEST_F(BackupWindowTest, DailyRunStartsAfterARunHeldTheThreadThroughItsTime)
{
    createDatabase();
    int starts = 0;
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.backupService = std::make_unique<WatchedService>([&](const char* call) {
        if (std::strcmp(call, "start") == 0)
            ++starts;
        if (std::strcmp(call, "read") == 0)
            wallClock->advance(5 * 60);
    });
    openWindow(std::move(components), regional::wallClock(QDate(2011, 10, 27), QTime(21, 59, 58)));
    ASSERT_TRUE(dailyRadio(*window->form)->isChecked());
    dailyTimePicker(*window->form)->setValue(regional::wallClock(QDate(2009, 4, 23), QTime(22, 0)));
    window->tick();
    window->tick();
    ASSERT_EQ(starts, 0);

    window->clickBackup(folder()); // 21:59:58 to 22:04:58
    ASSERT_EQ(starts, 1);
    window->tick();
    EXPECT_EQ(starts, 2);
    for (int tick = 0; tick < 5; ++tick) {
        window->tick();
        wallClock->advance(1);
    }

    EXPECT_EQ(starts, 2);
    EXPECT_EQ(own.backupFiles(),
        (QStringList{QStringLiteral("back_up27-10-2011_21-59.gbk"),
            QStringLiteral("back_up27-10-2011_22-4.gbk")}));
    EXPECT_TRUE(window->dialogs.shown.empty());
}

// Every run fails (no backup folder), at the first read or at the start as this server does it.
// While the first failure box waits for OK the window's own timer goes on: the count, the runs,
// and their failures, which open no box of their own; the last failure that says something else
// is shown once the box is closed. Where the server refuses at the start there is no box: every
// run logs its error line, and the timer goes on all the same.
TEST_F(BackupWindowTest, TicksAndRunsGoOnWhileAFailureBoxWaitsForOk)
{
    createDatabase();
    int starts = 0;
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.backupService = std::make_unique<WatchedService>([&](const char* call) {
        if (std::strcmp(call, "start") == 0)
            ++starts;
    });
    openWindow(std::move(components)); // 09:05:07, far from the daily time
    backupFolderEdit(*window->form)->setText(missingFolder());
    const QString otherFolder = missingFolder(QStringLiteral("other-missing-folder"));
    window->dialogs.whileOpen = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.kind != ScriptedDialogs::Kind::Error)
            return;
        if (window->errors().size() > 1) {
            dailyRadio(*window->form)->setChecked(true); // no more runs
            return;
        }
        const int startsWhenOpened = starts;
        EXPECT_TRUE(QTest::qWaitFor([&] { return starts >= startsWhenOpened + 3; }, kPatience));
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return window->form->windowTitle() == QStringLiteral("2//2"); }, kPatience))
            << window->form->windowTitle().toStdString();
        backupFolderEdit(*window->form)->setText(otherFolder);
        EXPECT_TRUE(QTest::qWaitFor([&] { return starts >= startsWhenOpened + 5; }, kPatience));
        EXPECT_EQ(window->errors().size(), 1) << "a box opened inside the box";
    };
    chooseInterval(QTime(0, 0, 2));
    window->tickEvery(10);

    const auto startRefusals = [this] { return window->form->logText().count(kBackupStartFailed); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->errors().size() == 2 || startRefusals() >= 6; }, kPatience));
    EXPECT_EQ(testServer.unexpectedMoment(LateRefusal::Backup, window->errors().isEmpty()), "");
    if (window->errors().isEmpty()) {
        tickTimer(*window->form)->stop();
        EXPECT_EQ(startRefusals(), starts);
        EXPECT_GE(starts, 6);
        EXPECT_FALSE(window->form->logText().contains(kBackupBegins));
        EXPECT_FALSE(fileSaved());
        return;
    }
    const int ticksAfterTheBoxes = tickCount(*window->form);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return tickCount(*window->form) >= ticksAfterTheBoxes + 10; }, kPatience));
    tickTimer(*window->form)->stop();

    const QStringList errors = window->errors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(missingFolder())) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(otherFolder)) << errors[1].toStdString();
    EXPECT_GE(starts, 6);
    EXPECT_FALSE(fileSaved());
}

} // namespace
