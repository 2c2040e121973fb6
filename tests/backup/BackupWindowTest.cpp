#include "support/ScriptedClock.h"
#include "support/TestServer.h"
#include "support/TestServerFolder.h"
#include "support/WindowUnderTest.h"

#include "app/TF_Backup.h"
#include "app/TimePicker.h"
#include "firebird/ServiceManager.h"

#include <QFileInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Long enough for a backup of a small database on a loaded machine; the waits end as soon as
// their condition holds.
constexpr int kPatience = 60000;

const QDateTime kClockStart(QDate(2011, 10, 27), QTime(9, 5, 7), Qt::UTC);

// The real service manager, noting at each call to the server whether the busy cursor is up.
class CursorWatchingService : public fb::Service {
public:
    explicit CursorWatchingService(std::vector<bool>& busyAtServerCalls) : m_busy(busyAtServerCalls) {}

    void setServerName(const std::string& name) override { m_real.setServerName(name); }
    void setProtocol(fb::Protocol protocol) override { m_real.setProtocol(protocol); }
    void setParams(const std::vector<std::string>& lines) override { m_real.setParams(lines); }
    std::string serverName() const override { return m_real.serverName(); }
    fb::Protocol protocol() const override { return m_real.protocol(); }
    void attach() override
    {
        m_busy.push_back(busyCursorShown());
        m_real.attach();
    }
    void start(const std::string& request) override
    {
        m_busy.push_back(busyCursorShown());
        m_real.start(request);
    }
    std::string nextLine() override
    {
        m_busy.push_back(busyCursorShown());
        return m_real.nextLine();
    }
    bool eof() const override { return m_real.eof(); }
    bool active() const override { return m_real.active(); }
    void detach() override { m_real.detach(); }

private:
    fb::ServiceManager m_real{"gds32.dll"};
    std::vector<bool>& m_busy;
};

// The window against the test server, on a database in a folder of the test's own, its clock
// stopped at 27.10.2011 09:05:07.
class BackupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("LC_ALL", "ru_RU.UTF-8");
        ASSERT_TRUE(programDir.isValid());
        database = own.filePath(QStringLiteral("BASE.GDB"));
    }

    void createDatabase() const { testServer.createStockDatabase(database); }

    void openWindow(TF_Backup::Components components = TF_Backup::defaultComponents())
    {
        components.clock = std::make_unique<ScriptedClock>(kClockStart);
        window = std::make_unique<WindowUnderTest>(programDir.filePath(QStringLiteral("setings.ini")),
                                                   std::move(components));
        window->fillConnection(testServer.server(), database, testServer.user(), testServer.password());
        window->form->edt_field->setText(folder());
        window->clear();
    }

    QString folder() const { return own.path() + QLatin1Char('/'); }

    void chooseInterval(const QTime& interval)
    {
        window->form->RB_ALL->setChecked(true);
        window->form->DTP_ALL->setValue(QDateTime(QDate(2009, 4, 23), interval, Qt::UTC));
    }

    bool fileSaved() const { return window->form->logText().contains(kBackupSaved); }

    QTemporaryDir programDir;
    TestServer testServer;
    TestServerFolder own{testServer, QStringLiteral("backup")};
    QString database;
    std::unique_ptr<WindowUnderTest> window;
};

TEST_F(BackupWindowTest, ClickOnTheBackupButtonLogsTheBannersAndMakesTheFile)
{
    createDatabase();
    std::vector<bool> busyAtServerCalls;
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.backupService = std::make_unique<CursorWatchingService>(busyAtServerCalls);
    openWindow(std::move(components));

    QTest::mouseClick(window->form->DB_BackUp, Qt::LeftButton);

    const QString file = own.filePath(QStringLiteral("back_up27-10-2011_9-5.gbk"));
    const QString stamp = QStringLiteral("27.10.2011 09:05:07");
    EXPECT_EQ(window->form->logText(), stamp + kBackupBegins + QStringLiteral("\r\n") + stamp
                                           + QStringLiteral("\r\n") + stamp + kBackupEnds + QStringLiteral("\r\n")
                                           + stamp + kBackupSaved + file + QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(window->form->windowTitle(), QLatin1Char('/') + database + QStringLiteral("  ") + testServer.server());
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_EQ(busyAtServerCalls, std::vector<bool>(3, true)); // attach, start, the one read
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->dialogs.shown.empty());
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
        window->form->Timer1->stop();
    };
    ASSERT_TRUE(window->form->logText().isEmpty());

    QTest::mouseClick(window->form->BB_Restore, Qt::LeftButton); // no source: a message box

    EXPECT_EQ(window->messages(), QStringList{kNoRestoreSource});
    EXPECT_TRUE(savedWhileOpen);
    EXPECT_EQ(own.backupFiles().size(), 1);
}

// The server refuses at the first read: its text goes to the error box, nothing says the
// file was saved, and the window and its timer go on, scheduled runs included.
TEST_F(BackupWindowTest, FailedReadReachesTheErrorBoxAndTheTimerGoesOn)
{
    openWindow(); // no database made

    QTest::mouseClick(window->form->DB_BackUp, Qt::LeftButton);

    ASSERT_EQ(window->errors().size(), 1) << window->form->logText().toStdString();
    EXPECT_TRUE(window->errors().front().contains(QStringLiteral("I/O error during \"open\" operation")))
        << window->errors().front().toStdString();
    EXPECT_TRUE(window->form->logText().contains(kBackupBegins));
    EXPECT_FALSE(window->form->logText().contains(kBackupEnds));
    EXPECT_FALSE(fileSaved());
    EXPECT_FALSE(window->form->BackupService->active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    chooseInterval(QTime(0, 0, 1));
    QStringList titles;
    for (int tick = 1; tick <= 4; ++tick) {
        window->tick();
        titles << window->form->windowTitle();
    }
    // Each second tick runs, which puts the database into the title, fails at its read, and the
    // count starts again.
    const QString runCaption = QLatin1Char('/') + database + QStringLiteral("  ") + testServer.server();
    EXPECT_EQ(titles, (QStringList{"1//1", runCaption, "1//1", runCaption}));
    EXPECT_EQ(window->errors().size(), 3);
    EXPECT_FALSE(fileSaved());
}

} // namespace
