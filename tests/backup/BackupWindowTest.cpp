#include "support/QtPrinters.h"
#include "ScriptedClock.h"
#include "support/ScriptedDialogs.h"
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

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kSavedText = QStringLiteral(" фаил сохранен на ");
// Long enough for a backup of a small database on a loaded machine; the waits end as soon as
// their condition holds.
constexpr int kPatience = 60000;

bool busyCursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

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

    bool fileSaved() const { return window->logText().contains(kSavedText); }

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
    components.backupService = std::make_unique<CursorWatchingService>(busyAtServerCalls);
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

    ASSERT_TRUE(QTest::qWaitFor([this] { return fileSaved(); }, kPatience));

    const QStringList files = own.backupFiles();
    ASSERT_EQ(files.size(), 1);
    const QStringList lines = window->logText().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" ==================== Backup begins ====================")));
    EXPECT_TRUE(lines[3].endsWith(kSavedText + own.path(files.front())));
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
            savedWhileOpen = QTest::qWaitFor([this] { return fileSaved(); }, kPatience);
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
                                kPatience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return restartedCount.match(window->windowTitle()).hasMatch(); },
                                kPatience))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialogs.texts(ScriptedDialogs::Kind::Error).size() == 3; },
                                kPatience));
    EXPECT_FALSE(fileSaved());
}

} // namespace
