#include "QtPrinters.h"
#include "ScriptedClock.h"
#include "ScriptedDialogs.h"
#include "ServerFolder.h"

#include "app/LabeledEdit.h"
#include "app/TF_Backup.h"
#include "app/TimePicker.h"
#include "firebird/ServiceManager.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QString savedText = QStringLiteral(" фаил сохранен на ");
// Long enough for a backup of a small database on a loaded machine; the waits end as soon as
// their condition holds.
constexpr int patience = 60000;

bool busyCursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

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

class BackupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("LC_ALL", "ru_RU.UTF-8");
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(own.isValid());
        database = own.path(QStringLiteral("BASE.GDB"));
    }

    void createDatabase() const { own.createStockDatabase(database); }

    void openWindow(TF_Backup::Components components = TF_Backup::defaultComponents())
    {
        window = std::make_unique<TF_Backup>(dialogs, programDir.filePath(QStringLiteral("setings.ini")),
                                             std::move(components));
        window->Edit1->setText(testServer.server());
        window->Edit2->setText(database);
        window->edt_field->setText(own.folder());
        window->LE_Login->setText(testServer.user());
        window->LE_PASS->setText(testServer.password());
        window->show();
    }

    void chooseInterval(const QTime& interval)
    {
        window->RB_ALL->setChecked(true);
        window->DTP_ALL->setValue(QDateTime(QDate(2009, 4, 23), interval, Qt::UTC));
    }

    bool fileSaved() const { return window->logText().contains(savedText); }

    QTemporaryDir programDir;
    TestServer testServer;
    ServerFolder own{testServer};
    QString database;
    ScriptedDialogs dialogs;
    std::unique_ptr<TF_Backup> window;
};

TEST_F(BackupWindowTest, ClickOnTheBackupButtonLogsTheBannersAndMakesTheFile)
{
    createDatabase();
    std::vector<bool> busyAtServerCalls;
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.backupService =
        std::make_unique<WatchedService>([&](const char*) { busyAtServerCalls.push_back(busyCursorShown()); });
    components.clock =
        std::make_unique<ScriptedClock>(QDateTime(QDate(2011, 10, 27), QTime(9, 5, 7), Qt::UTC));
    openWindow(std::move(components));

    QTest::mouseClick(window->DB_BackUp, Qt::LeftButton);

    const QString file = own.path(QStringLiteral("back_up27-10-2011_9-5.gbk"));
    EXPECT_EQ(window->logText(),
              QStringLiteral("27.10.2011 09:05:07 ==================== Backup begins ====================\r\n"
                             "27.10.2011 09:05:07\r\n"
                             "27.10.2011 09:05:07 =================== Backup ends =======================\r\n"
                             "27.10.2011 09:05:07 фаил сохранен на ")
                  + file + QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(window->windowTitle(), QLatin1Char('/') + database + QStringLiteral("  ") + testServer.server());
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_EQ(busyAtServerCalls, std::vector<bool>(3, true)); // attach, start, the one read
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(BackupWindowTest, IntervalModeStartsARunByItself)
{
    createDatabase();
    openWindow();
    chooseInterval(QTime(0, 0, 1));

    ASSERT_TRUE(QTest::qWaitFor([this] { return fileSaved(); }, patience));

    const QStringList files = own.backupFiles();
    ASSERT_EQ(files.size(), 1);
    const QStringList lines = window->logText().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" ==================== Backup begins ====================")));
    EXPECT_TRUE(lines[3].endsWith(savedText + own.path(files.front())));
    EXPECT_TRUE(dialogs.shown.empty());
}

// A box runs its own message loop, and the timer's ticks are handled inside it.
TEST_F(BackupWindowTest, TickWhileABoxIsOpenStartsTheDueRun)
{
    createDatabase();
    openWindow();
    chooseInterval(QTime(0, 0));
    bool savedWhileOpen = false;
    dialogs.whileOpen = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.kind == ScriptedDialogs::Kind::Message)
            savedWhileOpen = QTest::qWaitFor([this] { return fileSaved(); }, patience);
    };
    ASSERT_TRUE(window->logText().isEmpty());

    QTest::mouseClick(window->BB_Restore, Qt::LeftButton); // no source: a message box

    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{QStringLiteral("Укажите источник")});
    EXPECT_TRUE(savedWhileOpen);
    EXPECT_EQ(own.backupFiles().size(), 1);
}

// The server refuses at the first read: its text goes to the error box, nothing says the
// file was saved, and the window and its timer go on, scheduled runs included.
TEST_F(BackupWindowTest, FailedReadReachesTheErrorBoxAndTheTimerGoesOn)
{
    openWindow(); // no database made

    QTest::mouseClick(window->DB_BackUp, Qt::LeftButton);

    const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("I/O error during \"open\" operation"))) << errors.front().toStdString();
    EXPECT_TRUE(window->logText().contains(QStringLiteral("Backup begins")));
    EXPECT_FALSE(window->logText().contains(QStringLiteral("Backup ends")));
    EXPECT_FALSE(fileSaved());
    EXPECT_FALSE(window->BackupService->active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    chooseInterval(QTime(0, 0, 1));
    const QRegularExpression restartedCount(QStringLiteral("^[12]//1$"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogs.texts(ScriptedDialogs::Kind::Error).size() == 2; },
                                patience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return restartedCount.match(window->windowTitle()).hasMatch(); },
                                patience))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialogs.texts(ScriptedDialogs::Kind::Error).size() == 3; },
                                patience));
    EXPECT_FALSE(fileSaved());
}

int tickCount(const QWidget& window)
{
    return window.windowTitle().section(QStringLiteral("//"), 0, 0).toInt();
}

// A manual backup holds the thread through the daily time, as a long one at 22:00 does (the
// scripted clock moves five minutes at each read): the first tick after it finds the second
// it stepped over and starts the daily run, once.
TEST_F(BackupWindowTest, DailyRunStartsAfterARunHeldTheThreadThroughItsTime)
{
    createDatabase();
    auto clock = std::make_unique<ScriptedClock>(QDateTime(QDate(2011, 10, 27), QTime(21, 59, 58), Qt::UTC));
    ScriptedClock& wallClock = *clock;
    int starts = 0;
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.backupService = std::make_unique<WatchedService>([&](const char* call) {
        if (std::strcmp(call, "start") == 0)
            ++starts;
        if (std::strcmp(call, "read") == 0)
            wallClock.advance(5 * 60);
    });
    components.clock = std::move(clock);
    openWindow(std::move(components));
    ASSERT_TRUE(window->RB_IN->isChecked());
    window->DTP_IN->setValue(QDateTime(QDate(2009, 4, 23), QTime(22, 0), Qt::UTC));
    window->Timer1->setInterval(20); // ticks in quick succession; the scripted clock says when
    ASSERT_TRUE(QTest::qWaitFor([this] { return tickCount(*window) >= 2; }, patience));

    QTest::mouseClick(window->DB_BackUp, Qt::LeftButton); // 21:59:58 to 22:04:58
    ASSERT_EQ(starts, 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return starts == 2; }, patience));
    const int ticksAfterTheRun = tickCount(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickCount(*window) >= ticksAfterTheRun + 10; }, patience));
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(own.backupFiles(), (QStringList{QStringLiteral("back_up27-10-2011_21-59.gbk"),
                                              QStringLiteral("back_up27-10-2011_22-4.gbk")}));
    EXPECT_TRUE(dialogs.shown.empty());
}

// Every run fails at its first read (no database). While the first failure box waits for OK
// the ticks go on: the count, the runs, and their failures, which open no box of their own;
// the last failure that says something else is shown once the box is closed.
TEST_F(BackupWindowTest, TicksAndRunsGoOnWhileAFailureBoxWaitsForOk)
{
    int starts = 0;
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.backupService = std::make_unique<WatchedService>([&](const char* call) {
        if (std::strcmp(call, "start") == 0)
            ++starts;
    });
    // Far from the daily time, so that the daily mode starts nothing.
    components.clock = std::make_unique<ScriptedClock>(QDateTime(QDate(2011, 10, 27), QTime(10, 0), Qt::UTC));
    openWindow(std::move(components));
    const QString otherDatabase = own.path(QStringLiteral("OTHER.GDB"));
    dialogs.whileOpen = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.kind != ScriptedDialogs::Kind::Error)
            return;
        if (dialogs.texts(ScriptedDialogs::Kind::Error).size() > 1) {
            window->RB_IN->setChecked(true);
            return;
        }
        const int startsWhenOpened = starts;
        EXPECT_TRUE(QTest::qWaitFor([&] { return starts >= startsWhenOpened + 3; }, patience));
        EXPECT_TRUE(QTest::qWaitFor([this] { return window->windowTitle() == QStringLiteral("2//2"); }, patience))
            << window->windowTitle().toStdString();
        window->Edit2->setText(otherDatabase);
        EXPECT_TRUE(QTest::qWaitFor([&] { return starts >= startsWhenOpened + 5; }, patience));
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1) << "a box opened inside the box";
    };
    window->Timer1->setInterval(20);
    chooseInterval(QTime(0, 0, 2));

    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogs.texts(ScriptedDialogs::Kind::Error).size() == 2; },
                                patience));

    const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
    EXPECT_TRUE(errors[0].contains(database)) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(otherDatabase)) << errors[1].toStdString();
    EXPECT_GE(starts, 6);
    EXPECT_FALSE(fileSaved());
    const int ticksAfterTheBoxes = tickCount(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickCount(*window) >= ticksAfterTheBoxes + 10; }, patience));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error).size(), 2);
}

} // namespace
