/*
 * Drives a restore from the button click to the closed summary box and checks what the user sees:
 * boxes, log text, cursor and button state. The fixture builds a window on a temporary folder and
 * keeps a raw pointer to the scripted service it hands over, so a test can set the output, make a
 * read fail or hook into a read. clickRestore() returns only when the run is over, so anything
 * that must happen during the run has to be started from the service's or the dialogs' callbacks.
 */
#include "support/BackupBytes.h"
#include "support/ExpectedTexts.h"
#include "support/ScriptedService.h"
#include "support/WindowUnderTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The restore as the user starts it: the window's button, its boxes through scripted dialogs,
// its log, and a scripted restore service in place of the server.
class RestoreWindowTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests may use window and
    // service without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The backup really exists on disk, while the target is only a name until the service's
        // start creates it.
        source = dir.filePath(QStringLiteral("backup.gbk"));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BackupBytes::smallestWhole());
        file.close();
        target = dir.filePath(QStringLiteral("new.gdb"));

        TF_Backup::Components components = TF_Backup::defaultComponents();
        auto restoreService = std::make_unique<ScriptedService>(
            [this](const std::string& call) { journal << QString::fromStdString(call); });
        // The pointer is taken before the move below, which leaves restoreService null.
        service = restoreService.get();
        // As the server would: the database named in the request appears.
        service->onStart = [this](const std::string&) { QFile(target).open(QIODevice::WriteOnly); };
        components.restoreService = std::move(restoreService);
        harness = std::make_unique<WindowUnderTest>(
            dir.filePath(QStringLiteral("setings.ini")), std::move(components));
        window = harness->form.get();
        loginEdit(*window)->setText(QStringLiteral("SYSDBA"));
        passwordEdit(*window)->setText(QStringLiteral("secret"));
        sourceEdit(*window)->setText(source);
        targetEdit(*window)->setText(target);
        // Drops what building the window recorded, so that the box counts in the tests cover the
        // restore alone.
        harness->clear();
    }

    // The answer is set anew for every click, because each run asks for confirmation before it
    // starts.
    void clickRestore()
    {
        dialogs().confirmAnswers = {true};
        restoreButton(*window)->click();
    }

    ScriptedDialogs& dialogs() { return harness->dialogs; }

    // Members are destroyed in reverse order: the harness goes before the journal its service
    // writes to, and the folder goes last.
    QTemporaryDir dir;
    QString source;
    QString target;
    QStringList journal;
    // Not owned: the service belongs to the components moved into the harness, so this is valid
    // only as long as the harness is.
    ScriptedService* service = nullptr;
    std::unique_ptr<WindowUnderTest> harness;
    TF_Backup* window = nullptr;
};

TEST_F(RestoreWindowTest, ClickRestoresWithTheBusyCursorAndTheButtonDisabledMeanwhile)
{
    service->outputLines = {"gbak:one ", "gbak:two "};
    // One entry per read. Two output lines take three reads, the last of which finds nothing more,
    // hence the three values expected below.
    std::vector<bool> enabledWhileReading;
    std::vector<bool> busyWhileReading;
    service->onRead = [&](std::size_t) {
        enabledWhileReading.push_back(restoreButton(*window)->isEnabled());
        busyWhileReading.push_back(busyCursorShown());
    };
    std::vector<bool> busyWhileBoxOpen;
    dialogs().whileOpen = [&](const ScriptedDialogs::Shown&) {
        busyWhileBoxOpen.push_back(busyCursorShown());
    };

    clickRestore();

    // Exactly two boxes, in this order: the warning before the run and the summary after it.
    // ASSERT stops the test here, since the lines below index both entries.
    ASSERT_EQ(dialogs().shown.size(), 2u);
    EXPECT_EQ(dialogs().shown[0].kind, ScriptedDialogs::Kind::Confirm);
    EXPECT_EQ(dialogs().shown[0].text, kRestoreWarning);
    EXPECT_EQ(dialogs().shown[1].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(dialogs().shown[1].text, restoreSummary(source, target));
    // The cursor turns busy after the confirmation, so the summary box is shown with it.
    EXPECT_EQ(busyWhileBoxOpen, (std::vector<bool>{false, true}));
    EXPECT_EQ(enabledWhileReading, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(busyWhileReading, (std::vector<bool>{true, true, true}));
    // Service output reaches the log in upper case with its trailing space kept: "gbak:one "
    // becomes "GBAK:ONE " plus CR LF. One empty line separates the output from the closing text.
    EXPECT_EQ(window->logText(),
        kRestoreBegins + QStringLiteral("\r\nGBAK:ONE \r\nGBAK:TWO \r\n\r\n") + kRestoreEnds
            + QStringLiteral("\r\n"));
    EXPECT_TRUE(restoreButton(*window)->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(sourceEdit(*window)->text(), source);
    EXPECT_EQ(targetEdit(*window)->text(), target);
}

TEST_F(RestoreWindowTest, OtherButtonsWorkDuringTheRunButNoSecondRestoreStarts)
{
    service->outputLines = {"gbak:one "};
    dialogs().fileAnswers = {QStringLiteral("/data/other.gbk")};
    // Acts on the first read only, so each button gets a single click.
    service->onRead = [&](std::size_t read) {
        if (read != 0)
            return;
        // Queued, so the click is not handled inside the read but when the run next lets events
        // through. If the run never processed events, the source field would not have changed by
        // the time clickRestore() returns.
        QMetaObject::invokeMethod(
            sourceBrowseButton(*window), &QPushButton::click, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            restoreButton(*window), &QPushButton::click, Qt::QueuedConnection);
    };

    clickRestore();

    EXPECT_EQ(sourceEdit(*window)->text(), QStringLiteral("/data/other.gbk"));
    // The second click meets a disabled button, and click() on a disabled button does nothing: one
    // warning, one "start" in the journal and one request.
    EXPECT_EQ(dialogs().texts(ScriptedDialogs::Kind::Confirm), QStringList{kRestoreWarning});
    EXPECT_EQ(journal.count(QStringLiteral("start")), 1);
    ASSERT_EQ(service->requests.size(), 1u);
    // The request holds the path from the moment of the click, although the field was changed to
    // /data/other.gbk during the run.
    EXPECT_NE(service->requests.front().find(source.toStdString()), std::string::npos);
    EXPECT_TRUE(window->logText().endsWith(kRestoreEnds + QStringLiteral("\r\n")));
}

TEST_F(RestoreWindowTest, FailedReadReachesTheErrorBoxAndTheNextClickRestoresAgain)
{
    service->failingRead = ScriptedService::unreadableReply(0);

    clickRestore();

    EXPECT_EQ(dialogs().texts(ScriptedDialogs::Kind::Error),
        QStringList{QStringLiteral("Unexpected Output buffer value")});
    // The opening line stays, but no closing text follows it: a failed run must not look finished
    // in the log.
    EXPECT_EQ(window->logText(), kRestoreBegins + QStringLiteral("\r\n"));
    EXPECT_TRUE(restoreButton(*window)->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The service must be released after the failure too, or the next click could not start it
    // again.
    EXPECT_FALSE(service->active());

    service->failingRead.reset();
    window->setLogText(QString());
    // The first attempt's start already created the target, so it is removed to give the second
    // run the same beginning.
    QFile::remove(target);
    clickRestore();

    // The recorded boxes were not cleared in between, so the one error is still that of the first
    // run.
    EXPECT_EQ(dialogs().texts(ScriptedDialogs::Kind::Error).size(), 1);
    // With no output lines the log still has the empty line between the opening and the closing
    // text.
    EXPECT_EQ(window->logText(),
        kRestoreBegins + QStringLiteral("\r\n\r\n") + kRestoreEnds + QStringLiteral("\r\n"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RestoreWindowTest, ClosingDuringARunSavesTheSettingsAndTheRunFinishesAfterThem)
{
    service->outputLines = {"gbak:one ", "gbak:two "};
    // The close is queued during the first read and takes effect once that line is in the log,
    // while the second is still to come.
    service->onRead = [&](std::size_t read) {
        if (read == 0)
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    };

    clickRestore();

    EXPECT_FALSE(window->isVisible());
    QFile settings(window->settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QString saved = QString::fromLocal8Bit(settings.readAll());
    ASSERT_FALSE(saved.isEmpty());
    // Closing replaces the whole log with the settings text, which wipes the opening line and
    // "GBAK:ONE ". The run goes on in the hidden window and appends the rest after the settings.
    EXPECT_EQ(window->logText(),
        saved + QStringLiteral("GBAK:TWO \r\n\r\n") + kRestoreEnds + QStringLiteral("\r\n"));
    EXPECT_TRUE(restoreButton(*window)->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
