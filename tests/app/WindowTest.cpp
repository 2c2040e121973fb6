#include "support/BackupBytes.h"
#include "support/CapturedOutput.h"
#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/JournalLines.h"
#include "support/ScriptedClock.h"
#include "support/ScriptedService.h"
#include "support/WindowUnderTest.h"

#include "app/ClockWidget.h"
#include "app/LabeledEdit.h"
#include "app/TF_Backup.h"
#include "app/TimePicker.h"
#include "common/DefaultPassword.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The window's clock in these tests: a scheduled backup never falls due by chance.
const QDateTime kClockStart = regional::wallClock(QDate(2011, 10, 27), QTime(9, 5, 7));

TF_Backup::Components scriptedClockComponents()
{
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.clock = std::make_unique<ScriptedClock>(kClockStart);
    return components;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("LC_ALL", "ru_RU.UTF-8");
    }

    // The window as the program makes it, not yet shown, its timer running.
    std::unique_ptr<TF_Backup> makeWindow(
        TF_Backup::Components components = scriptedClockComponents())
    {
        return std::make_unique<TF_Backup>(dialogs, settingsPath(), std::move(components));
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("setings.ini")); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
};

struct ControlRow {
    const char* name;
    const char* parent;
    QRect bounds;
    QString text;
};

QString textOf(QWidget* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
        return memo->toPlainText();
    return QString();
}

TEST_F(WindowTest, ControlTreeHasTheDesignedNamesParentsBoundsAndTexts)
{
    const ControlRow rows[] = {
        {"Panel1", "F_Backup", {0, 252, 430, 41}, {}},
        {"BitBtn1", "Panel1", {328, 8, 91, 25}, "&Закрыть"},
        {"GroupBox2", "F_Backup", {0, 0, 225, 252}, "Резервировать"},
        {"GroupBox1", "GroupBox2", {2, 15, 221, 161}, {}},
        {"RB_IN", "GroupBox1", {8, 16, 145, 17}, "Резервировать в......"},
        {"RB_ALL", "GroupBox1", {8, 38, 145, 17}, "Резерв. каждые........"},
        {"DTP_IN", "GroupBox1", {128, 10, 67, 21}, {}},
        {"DTP_ALL", "GroupBox1", {128, 32, 67, 21}, {}},
        {"Label1", "GroupBox1", {8, 64, 81, 13}, "СЕРВЕР............."},
        {"Edit1", "GroupBox1", {80, 56, 121, 21}, "localhost"},
        {"Label2", "GroupBox1", {8, 88, 88, 13}, "ФАИЛ.................."},
        {"Edit2", "GroupBox1", {80, 80, 121, 21}, "BASE.GDB"},
        {"lbl1", "GroupBox1", {6, 101, 105, 26}, "Путь на серваке\nдля копии.................."},
        {"edt_field", "GroupBox1", {96, 105, 105, 21}, "c:\\"},
        {"DB_BackUp", "GroupBox1", {6, 129, 131, 25}, "Скопировать БД"},
        {"RxClock1", "GroupBox1", {144, 128, 65, 25}, {}},
        {"Memo1", "GroupBox2", {2, 176, 221, 74}, ""},
        {"GroupBox3", "F_Backup", {225, 0, 205, 252}, "Востановить"},
        {"Label3", "GroupBox3", {8, 16, 57, 13}, "Источник..."},
        {"Ed_in", "GroupBox3", {8, 32, 153, 21}, ""},
        {"BB_IN", "GroupBox3", {168, 29, 27, 25}, ""},
        {"Label4", "GroupBox3", {8, 56, 45, 13}, "В базу...."},
        {"Ed_out", "GroupBox3", {8, 72, 153, 21}, ""},
        {"BB_OUT", "GroupBox3", {168, 69, 27, 25}, ""},
        {"BB_Restore", "GroupBox3", {66, 96, 131, 25}, "Востановить БД"},
        {"GroupBox4", "GroupBox3", {2, 122, 201, 128}, "Дополнительно"},
        {"BitBtn2", "GroupBox4", {56, 18, 137, 25}, "Обновить индексы"},
        {"GroupBox5", "GroupBox4", {2, 53, 197, 73}, "Подключение к БД"},
        {"LE_PASS", "GroupBox5", {64, 43, 121, 21}, QString::fromLocal8Bit(kDefaultPassword)},
        {"LE_Login", "GroupBox5", {64, 16, 121, 21}, "SYSDBA"},
    };
    auto window = makeWindow();
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto* widget = window->findChild<QWidget*>(QLatin1String(row.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(row.parent));
        EXPECT_EQ(widget->geometry(), row.bounds);
        if (!row.text.isNull()) {
            EXPECT_EQ(textOf(widget), row.text);
        }
    }
    EXPECT_EQ(
        dailyTimePicker(*window)->value(), regional::wallClock(QDate(2009, 4, 23), QTime(22, 0)));
    EXPECT_EQ(
        intervalPicker(*window)->value(), regional::wallClock(QDate(2009, 4, 23), QTime(12, 0)));
    EXPECT_EQ(dailyTimePicker(*window)->text(), "22:00:00");
    EXPECT_TRUE(dailyRadio(*window)->isChecked());
    EXPECT_FALSE(intervalRadio(*window)->isChecked());
}

TEST_F(WindowTest, WindowIsAFixedDialogAtItsDesignedPlace)
{
    auto window = makeWindow();
    EXPECT_EQ(window->objectName(), "F_Backup");
    EXPECT_EQ(window->windowTitle(), "БД бакап");
    EXPECT_EQ(window->size(), QSize(430, 293));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->pos(), QPoint(561, 206));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->font().pixelSize(), 11);
    EXPECT_TRUE(backupButton(*window)->font().bold());
    EXPECT_TRUE(backupButton(*window)->font().fixedPitch());
    EXPECT_EQ(backupButton(*window)->palette().color(QPalette::ButtonText), QColor(0, 64, 64));
    EXPECT_EQ(restoreButton(*window)->palette().color(QPalette::ButtonText), QColor(64, 0, 0));
    EXPECT_FALSE(indexSwitchButton(*window)->font().bold());
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
        EXPECT_FALSE(button->icon().isNull());
    }
}

TEST_F(WindowTest, HintPasswordAndLabelsAreAsDesigned)
{
    auto window = makeWindow();
    EXPECT_EQ(backupFolderEdit(*window)->toolTip(),
        "напишите путь на серваке для копии базы\r\n"
        "пример \"d:\\backup\\\" фаил сохранится \r\n"
        "\"d:\\backup\\back_up27-10-2011_18-28.gbk\"");
    for (QWidget* other : window->findChildren<QWidget*>())
        if (other != backupFolderEdit(*window)) {
            EXPECT_TRUE(other->toolTip().isEmpty()) << other->objectName().toStdString();
        }

    LabeledEdit* password = passwordEdit(*window);
    LabeledEdit* login = loginEdit(*window);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(
        password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
        '*');
    EXPECT_EQ(password->editLabel()->text(), "Пароль");
    EXPECT_EQ(login->editLabel()->text(), "Логин");
    // The captions sit to the left of their fields.
    EXPECT_LT(password->editLabel()->geometry().right(), password->geometry().left());
    EXPECT_LT(login->editLabel()->geometry().right(), login->geometry().left());
}

TEST_F(WindowTest, TabOrderStartsAtTheCloseButtonAndPutsThePasswordBeforeTheLogin)
{
    auto window = makeWindow();
    const TF_Backup& w = *window;
    const QList<QWidget*> expected = {closeButton(w), dailyRadio(w), intervalRadio(w),
        dailyTimePicker(w), intervalPicker(w), serverEdit(w), databaseEdit(w), backupButton(w),
        backupFolderEdit(w), logView(w), restoreButton(w), sourceEdit(w), targetEdit(w),
        sourceBrowseButton(w), targetBrowseButton(w), indexSwitchButton(w), passwordEdit(w),
        loginEdit(w)};
    QList<QWidget*> chain;
    QWidget* widget = closeButton(w);
    do {
        if (expected.contains(widget))
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != closeButton(w));
    EXPECT_EQ(chain, expected);
}

TEST_F(WindowTest, ClockShowsTheTimeAndRefreshesTwiceASecond)
{
    auto clock = std::make_unique<ScriptedClock>(kClockStart);
    ScriptedClock& time = *clock;
    TF_Backup::Components components = TF_Backup::defaultComponents();
    components.clock = std::move(clock);
    auto window = makeWindow(std::move(components));
    ClockWidget* shown = clockDisplay(*window);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(shown->text()).hasMatch())
        << shown->text().toStdString();
    EXPECT_EQ(shown->text(), "09:05:07");
    auto* timer = shown->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 450);
    EXPECT_TRUE(timer->isActive());

    time.advance(1);
    EXPECT_EQ(shown->text(), "09:05:07");
    fire(*timer);
    EXPECT_EQ(shown->text(), "09:05:08");
}

// The other tests tick the window by hand; this is the timer that ticks it for the user.
TEST_F(WindowTest, TheTimerTicksEverySecondFromTheStart)
{
    auto window = makeWindow();
    EXPECT_TRUE(tickTimer(*window)->isActive());
    EXPECT_EQ(tickTimer(*window)->interval(), 1000);
    EXPECT_EQ(tickTimer(*window)->timerType(), Qt::PreciseTimer);
}

TEST_F(WindowTest, EscapeClosesNothing)
{
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::keyClick(serverEdit(*window), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(WindowTest, CloseButtonAndTitleBarCloseBothSaveTheSettings)
{
    {
        auto window = makeWindow();
        window->show();
        QTest::mouseClick(closeButton(*window), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(QFile::exists(settingsPath()));
    }
    ASSERT_TRUE(QFile::remove(settingsPath()));
    {
        auto window = makeWindow();
        window->show();
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(QFile::exists(settingsPath()));
    }
}

TEST_F(WindowTest, AnEscapingErrorIsShownAndTheProgramGoesOn)
{
    TF_Backup::Components components = TF_Backup::defaultComponents();
    // Attach and start succeed and the first read of each start fails, as a lost connection
    // does: the failure must reach the general error handler.
    auto service = std::make_unique<ScriptedService>();
    service->failingRead = ScriptedService::refusedRead(0, "connection lost");
    const ScriptedService* backupService = service.get();
    components.backupService = std::move(service);
    auto window = makeWindow(std::move(components));
    window->show();
    QTest::mouseClick(backupButton(*window), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{"connection lost"});
    EXPECT_FALSE(backupService->active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The timer still ticks: the title turns into the tick count.
    EXPECT_TRUE(tickTimer(*window)->isActive());
    fire(*tickTimer(*window));
    EXPECT_EQ(window->windowTitle(), "1//43200");
    QTest::mouseClick(backupButton(*window), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error).size(), 2);
}

TEST_F(WindowTest, BrowseButtonsFillTheFieldsAndReopenOnTheLastChoice)
{
    auto window = makeWindow();
    dialogs.fileAnswers = {QString("/data/a.gbk"), std::nullopt, QString("/data/new.gdb")};
    sourceBrowseButton(*window)->click();
    EXPECT_EQ(sourceEdit(*window)->text(), "/data/a.gbk");
    sourceEdit(*window)->setText("typed by hand");
    sourceBrowseButton(*window)->click(); // cancelled
    EXPECT_EQ(sourceEdit(*window)->text(), "typed by hand");
    targetBrowseButton(*window)->click();
    EXPECT_EQ(targetEdit(*window)->text(), "/data/new.gdb");

    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(dialogs.shown[0].text, "IB,FB бекап *.gbk|*.gbk");
    EXPECT_EQ(dialogs.shown[0].initialFile, "");
    EXPECT_EQ(dialogs.shown[1].initialFile, "/data/a.gbk");
    EXPECT_EQ(dialogs.shown[2].kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs.shown[2].text, "IB,FB База *.gdb|*.gdb");
    EXPECT_EQ(dialogs.shown[2].initialFile, "");
}

TEST_F(WindowTest, LogAppendsLinesWithCrLfAfterWhatTheUserTyped)
{
    auto window = makeWindow();
    EXPECT_EQ(window->logText(), "");
    QTest::keyClicks(logView(*window), "typed");
    window->appendLog("first");
    window->appendLog("second\r\n");
    EXPECT_EQ(window->logText(), "typedfirst\r\nsecond\r\n\r\n");
}

TEST_F(WindowTest, TicksAreHandledInsideTheBoxOfAStartUpMessage)
{
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("server\r\nbase\r\nnot a time\r\n");
    file.close();
    // The window is still being created while its start-up message is open.
    const auto creatingWindow = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "F_Backup")
                return top;
        return static_cast<QWidget*>(nullptr);
    };
    QStringList titlesWhileOpen;
    dialogs.whileOpen = [&](const ScriptedDialogs::Shown&) {
        auto* window = qobject_cast<TF_Backup*>(creatingWindow());
        ASSERT_NE(window, nullptr);
        // Ticking faster than its second, the window's own timer shows whether the box's loop
        // delivers its ticks.
        tickTimer(*window)->setInterval(20);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle().contains("//"); }, 3000));
        tickTimer(*window)->setInterval(1000);
        titlesWhileOpen << window->windowTitle();
    };
    auto window = makeWindow();
    ASSERT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message).size(), 1);
    ASSERT_EQ(titlesWhileOpen.size(), 1);
    // The schedule already acts on what was loaded before the bad line.
    EXPECT_EQ(titlesWhileOpen[0], "1//43200");
    EXPECT_EQ(serverEdit(*window)->text(), "server");
}

TEST_F(WindowTest, TicksDoNotPileUpWhileTheThreadIsBusy)
{
    auto window = makeWindow();
    // A beat shorter than the second, so that holding the thread through several due ticks
    // takes less than one.
    constexpr int beat = 200;
    tickTimer(*window)->setInterval(beat);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickCount(*window) == 1; }, 3000));
    // Hold the thread through several due ticks, as a long backup run does.
    std::this_thread::sleep_for(std::chrono::milliseconds(beat * 7 / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickCount(*window) == 2; }, 3000));
    // The next tick is a whole interval away, not queued behind the late one.
    EXPECT_GT(tickTimer(*window)->remainingTime(), beat / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(tickCount(*window), 2);
}

// Where the text sits in the log's view; an empty rectangle when the log does not hold it.
QRect shownAt(const QPlainTextEdit& log, const QString& text)
{
    const QTextCursor found = log.document()->find(text);
    return found.isNull() ? QRect() : log.cursorRect(found);
}

TEST_F(WindowTest, TheLogShowsItsNewestLineWhereverTheUserScrolledOrTyped)
{
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QPlainTextEdit& log = *logView(*window);
    const QRect view = log.viewport()->rect();
    const auto inSight = [&](const QString& text) { return view.contains(shownAt(log, text)); };

    for (int i = 1; i <= 30; ++i)
        window->appendLog(QStringLiteral("line %1.").arg(i));
    EXPECT_TRUE(inSight(QStringLiteral("line 30.")));
    EXPECT_FALSE(inSight(QStringLiteral("line 1.")));

    // The user goes back to the top and types there.
    log.moveCursor(QTextCursor::Start);
    log.ensureCursorVisible();
    QTest::keyClicks(&log, QStringLiteral("typed "));
    ASSERT_TRUE(inSight(QStringLiteral("typed line 1.")));

    window->appendLog(QStringLiteral("line 31."));
    EXPECT_TRUE(inSight(QStringLiteral("line 31.")));
    EXPECT_FALSE(inSight(QStringLiteral("typed line 1.")));
    EXPECT_TRUE(log.textCursor().atEnd());
    EXPECT_TRUE(window->logText().startsWith(QStringLiteral("typed line 1.\r\n")));
}

// The focus after each press of `key`, starting from `start`.
QList<QWidget*> focusChain(QWidget* start, Qt::Key key, int presses)
{
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget*> chain;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        chain << QApplication::focusWidget();
    }
    return chain;
}

TEST_F(WindowTest, TabAndShiftTabLeaveTheLogAndTheTimePickersInTheDesignedOrder)
{
    auto window = makeWindow();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TF_Backup& w = *window;
    // The designed order; of the two radio buttons only the selected one is a stop.
    const QList<QWidget*> fromLog = {restoreButton(w), sourceEdit(w), targetEdit(w),
        sourceBrowseButton(w), targetBrowseButton(w), indexSwitchButton(w), passwordEdit(w),
        loginEdit(w), closeButton(w), dailyRadio(w), dailyTimePicker(w), intervalPicker(w),
        serverEdit(w), databaseEdit(w), backupButton(w), backupFolderEdit(w), logView(w)};
    EXPECT_EQ(focusChain(logView(w), Qt::Key_Tab, fromLog.size()), fromLog);
    EXPECT_EQ(focusChain(dailyTimePicker(w), Qt::Key_Tab, 3),
        (QList<QWidget*>{intervalPicker(w), serverEdit(w), databaseEdit(w)}));

    QList<QWidget*> backwards(fromLog.rbegin() + 1, fromLog.rend());
    backwards << logView(w);
    EXPECT_EQ(focusChain(logView(w), Qt::Key_Backtab, backwards.size()), backwards);
    EXPECT_EQ(focusChain(intervalPicker(w), Qt::Key_Backtab, 3),
        (QList<QWidget*>{dailyTimePicker(w), dailyRadio(w), closeButton(w)}));

    EXPECT_EQ(w.logText(), QString());
    EXPECT_EQ(dailyTimePicker(w)->time(), QTime(22, 0));
    EXPECT_EQ(intervalPicker(w)->time(), QTime(12, 0));
}

TEST_F(WindowTest, ArrowKeysMoveBetweenHoursMinutesAndSecondsOfATimePickerAndChangeThem)
{
    auto window = makeWindow();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TimePicker* picker = dailyTimePicker(*window);
    // Entered by Tab, the hours are selected.
    dailyRadio(*window)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dailyRadio(*window), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker);

    const struct {
        QList<Qt::Key> keys;
        QTime expected;
    } steps[] = {
        {{Qt::Key_Up}, QTime(23, 0, 0)},
        {{Qt::Key_Right, Qt::Key_Up}, QTime(23, 1, 0)},
        {{Qt::Key_Right, Qt::Key_Up, Qt::Key_Up}, QTime(23, 1, 2)},
        // The seconds are the last field: Right stays there.
        {{Qt::Key_Right, Qt::Key_Down}, QTime(23, 1, 1)},
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Down}, QTime(22, 1, 1)},
        {{Qt::Key_Left, Qt::Key_Down}, QTime(21, 1, 1)},
    };
    for (const auto& step : steps) {
        for (const Qt::Key key : step.keys)
            QTest::keyClick(picker, key);
        EXPECT_EQ(picker->time(), step.expected);
        EXPECT_EQ(QApplication::focusWidget(), picker);
    }
    EXPECT_EQ(picker->value(), regional::wallClock(QDate(2009, 4, 23), QTime(21, 1, 1)));
}

// One window's day: a backup, a restore, a backup whose server fails while it writes, one whose
// start the server refuses, text typed into the log, and the close. What the user saw is kept for
// comparison.
struct Day {
    QString log;
    QStringList boxes;
    QByteArray settings;
};

Day liveADay(std::unique_ptr<ActivityJournal> journal, ScriptedDialogs& dialogs,
    const QString& settingsPath, const QString& folder)
{
    TF_Backup::Components components = TF_Backup::defaultComponents();
    auto backup = std::make_unique<ScriptedService>();
    backup->outputLines = {"gbak: writing", ""};
    ScriptedService* backupScript = backup.get();
    auto restore = std::make_unique<ScriptedService>();
    restore->outputLines = {"gbak: restoring data\r\nfor table T"};
    components.backupService = std::move(backup);
    components.restoreService = std::move(restore);
    components.clock =
        std::make_unique<ScriptedClock>(regional::wallClock(QDate(2020, 2, 1), QTime(3, 4, 5)));
    components.journal = std::move(journal);
    const QString source = folder + QStringLiteral("/source.gbk");
    // Whole, so the restore goes to its server; that makes no database, which a box then says.
    writeContent(source, BackupBytes::smallestWhole());

    TF_Backup window(dialogs, settingsPath, std::move(components));
    window.show();
    QTest::keyClicks(logView(window), QStringLiteral("typed by hand "));
    backupButton(window)->click();
    sourceEdit(window)->setText(source);
    targetEdit(window)->setText(folder + QStringLiteral("/target.gdb"));
    dialogs.confirmAnswers = {true};
    restoreButton(window)->click();
    backupScript->failingRead = ScriptedService::refusedRead(0, "connection lost");
    backupButton(window)->click();
    backupScript->failingRead.reset();
    backupScript->attachRefusal = "no such server";
    backupButton(window)->click();
    Day day;
    day.log = window.logText();
    for (const ScriptedDialogs::Shown& box : dialogs.shown)
        day.boxes << box.text;
    EXPECT_TRUE(window.close());
    day.settings = contentOf(settingsPath);
    return day;
}

// The journal's texts, each line's run checked on the way: the window names its settings file.
QStringList journalLines(const QString& path, const QString& settingsPath)
{
    QStringList texts;
    for (const JournalLine& line : journalLinesOf(path)) {
        EXPECT_EQ(line.pid, QCoreApplication::applicationPid()) << line.text.toStdString();
        EXPECT_EQ(line.run, settingsPath) << line.text.toStdString();
        texts << line.text;
    }
    return texts;
}

TEST_F(WindowTest, TheJournalKeepsTheRunsLinesAndTheErrorBoxesTextsAndNothingElse)
{
    const QString journal = dir.filePath(QStringLiteral("state/activity.log"));
    const Day day =
        liveADay(std::make_unique<ActivityJournal>(journal), dialogs, settingsPath(), dir.path());

    const QString stamp = QStringLiteral("01.02.2020 03:04:05");
    const QStringList expected = {
        stamp + kBackupBegins,
        stamp + QStringLiteral("gbak: writing"),
        stamp,
        stamp,
        stamp + kBackupEnds,
        stamp + kBackupSaved + QStringLiteral("c:\\back_up01-02-2020_3-4.gbk "),
        kRestoreBegins,
        QStringLiteral("GBAK: RESTORING DATA FOR TABLE T"),
        QString(),
        kRestoreEnds,
        stamp + kBackupBegins,
        QStringLiteral("connection lost"),
        // The reason of a refused start, which the window never shows, comes before its line.
        QStringLiteral("no such server"),
        stamp + kBackupStartFailed,
    };
    EXPECT_EQ(journalLines(journal, settingsPath()), expected);
    // The log shows the same lines, after what the user typed; the settings lines of the close
    // and the typed text are no activity.
    EXPECT_TRUE(day.log.startsWith(
        QStringLiteral("typed by hand ") + expected[0] + QStringLiteral("\r\n")));
    EXPECT_EQ(day.boxes.last(), QStringLiteral("connection lost"));
    EXPECT_FALSE(contentOf(journal).contains("localhost"));
}

TEST_F(WindowTest, AJournalThatCannotBeWrittenChangesNothingTheWindowDoesOrShows)
{
    ASSERT_TRUE(writeContent(dir.filePath(QStringLiteral("a file")), "not a folder"));
    ScriptedDialogs otherDialogs;
    const Day without = liveADay(nullptr, otherDialogs, settingsPath(), dir.path());
    ASSERT_TRUE(QFile::remove(settingsPath()));

    CapturedOutput output;
    const QString unwritable = dir.filePath(QStringLiteral("a file/dbbackup/activity.log"));
    const Day with = liveADay(
        std::make_unique<ActivityJournal>(unwritable), dialogs, settingsPath(), dir.path());
    const QByteArray told = output.finish();

    EXPECT_EQ(with.log, without.log);
    EXPECT_EQ(with.boxes, without.boxes);
    EXPECT_EQ(with.settings, without.settings);
    EXPECT_EQ(told.count("dbbackup: cannot write the journal"), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(unwritable.toUtf8())) << told.toStdString();
}

TEST_F(WindowTest, ACloseAskedForDuringARunComesAsSoonAsTheRunEnds)
{
    TF_Backup::Components components = TF_Backup::defaultComponents();
    auto backup = std::make_unique<ScriptedService>();
    backup->outputLines = {"one", "two"};
    auto restore = std::make_unique<ScriptedService>();
    restore->outputLines = {"one", "two", "three"};
    ScriptedService* backupScript = backup.get();
    ScriptedService* restoreScript = restore.get();
    components.backupService = std::move(backup);
    components.restoreService = std::move(restore);
    auto window = makeWindow(std::move(components));
    window->show();

    // The restore lets events in between its reads, the posted close among them.
    QList<bool> shownWhileRunning;
    restoreScript->onRead = [&](std::size_t read) {
        if (read == 0)
            window->closeWhenIdle();
        shownWhileRunning << window->isVisible();
    };
    const QString source = dir.filePath(QStringLiteral("source.gbk"));
    ASSERT_TRUE(writeContent(source, BackupBytes::smallestWhole()));
    const QString target = dir.filePath(QStringLiteral("target.gdb"));
    // As the server would: the database named in the request appears.
    restoreScript->onStart = [&](const std::string&) { writeContent(target, "database"); };
    sourceEdit(*window)->setText(source);
    targetEdit(*window)->setText(target);
    serverEdit(*window)->setText(QStringLiteral("typed before the close"));
    dialogs.confirmAnswers = {true};
    restoreButton(*window)->click();

    EXPECT_EQ(shownWhileRunning, (QList<bool>{true, true, true, true}));
    EXPECT_TRUE(window->logText().endsWith(kRestoreEnds + QStringLiteral("\r\n")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 3000));
    EXPECT_TRUE(contentOf(settingsPath()).startsWith("typed before the close\r\n"));

    // A backup holds the thread: the close comes after it, from the event loop.
    window->show();
    backupScript->onRead = [&](std::size_t read) {
        if (read == 0)
            window->closeWhenIdle();
    };
    serverEdit(*window)->setText(QStringLiteral("second close"));
    backupButton(*window)->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->logText().contains(kBackupSaved));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 3000));
    EXPECT_TRUE(contentOf(settingsPath()).startsWith("second close\r\n"));
}

} // namespace
