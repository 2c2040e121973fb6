/*
 * Runs the backup window against a settings file. Constructing a WindowUnderTest on a path makes
 * the form read that file, and closing the form writes it. ScriptedDialogs records each box in
 * place of a user and calls whileOpen while the box is up. The log field holds the file's text for
 * part of a start and after a close, so the tests look at it from whileOpen as well as afterwards.
 * The parameterized suite at the end puts the shared load cases through a start.
 */
#include "SettingsLoadCases.h"
#include "SettingsTestSupport.h"

#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/WindowUnderTest.h"

#include "settings/SettingsFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The settings file as the window reads it at its start and writes it at its close.
class SettingsWindowTest : public ::testing::Test {
protected:
    // A hook in `script` has to be set before this call: the message about unreadable settings
    // opens inside the constructor, so by the time the window is returned it is too late.
    std::unique_ptr<WindowUnderTest> openWindow(ScriptedDialogs script = {})
    {
        return std::make_unique<WindowUnderTest>(
            path, TF_Backup::defaultComponents(), std::move(script));
    }

    ScopedVariable locale{"LC_ALL", "ru_RU.UTF-8"};
    QTemporaryDir dir;
    // Built from `dir`, which therefore has to be declared before it.
    QString path = settingsFilePath(dir.path());
};

TEST_F(SettingsWindowTest, AFreshWindowWritesItsDesignValuesAtClose)
{
    auto window = openWindow();
    EXPECT_EQ(controlsOf(*window->form), designControls());
    window->form->appendLog(QStringLiteral("activity that is lost"));

    EXPECT_TRUE(window->form->close());

    EXPECT_EQ(contentOf(path), kDesignSettingsFile);
    // The close replaces the log with the text it wrote, so the line appended above is gone.
    EXPECT_EQ(window->form->logText(), QString::fromLatin1(kDesignSettingsFile));
    EXPECT_TRUE(window->dialogs.shown.empty());
}

TEST_F(SettingsWindowTest, AStartReadsBackWhatTheLastCloseWrote)
{
    {
        // This window is destroyed at the end of the block, so the second one can take its values
        // only from the file.
        auto window = openWindow();
        serverEdit(*window->form)->setText(QStringLiteral("сервер"));
        databaseEdit(*window->form)
            ->setText(QStringLiteral("/var/lib/firebird/") + QString(300, u'б') + ".fdb");
        dailyTimePicker(*window->form)->setValue(wallClock(QDate(2009, 4, 23), QTime(3, 15, 30)));
        intervalPicker(*window->form)->setValue(wallClock(QDate(2009, 4, 23), QTime(0, 0)));
        intervalRadio(*window->form)->setChecked(true);
        backupFolderEdit(*window->form)->setText(QStringLiteral("/srv/копии/"));
        ASSERT_TRUE(window->form->close());
    }
    // Makes sure the file holds the short form, a midnight interval as a date alone, before the
    // second start is asked to read it.
    ASSERT_TRUE(contentOf(path).contains("\r\n23.04.2009\r\nALL\r\n"));

    auto window = openWindow();

    EXPECT_EQ(serverEdit(*window->form)->text(), QStringLiteral("сервер"));
    EXPECT_EQ(databaseEdit(*window->form)->text(),
        QStringLiteral("/var/lib/firebird/") + QString(300, u'б') + ".fdb");
    EXPECT_EQ(
        dailyTimePicker(*window->form)->value(), wallClock(QDate(2009, 4, 23), QTime(3, 15, 30)));
    EXPECT_EQ(intervalPicker(*window->form)->value(), wallClock(QDate(2009, 4, 23), QTime(0, 0)));
    EXPECT_FALSE(dailyRadio(*window->form)->isChecked());
    EXPECT_TRUE(intervalRadio(*window->form)->isChecked());
    EXPECT_EQ(backupFolderEdit(*window->form)->text(), QStringLiteral("/srv/копии/"));
    EXPECT_TRUE(window->form->logText().isEmpty());
    EXPECT_TRUE(window->dialogs.shown.empty());
}

TEST_F(SettingsWindowTest, AModeLineOfOtherCaseSelectsNeitherButton)
{
    // A bare CR ends a line here too. "in" differs from the IN of the daily mode only in case,
    // which is enough for it to match no mode.
    ASSERT_TRUE(writeContent(path, "a\rb\r23.04.2009 22:00:00\r23.04.2009 12:00:00\rin\re:\\\r"));

    auto window = openWindow();

    EXPECT_EQ(serverEdit(*window->form)->text(), "a");
    EXPECT_EQ(databaseEdit(*window->form)->text(), "b");
    EXPECT_FALSE(dailyRadio(*window->form)->isChecked());
    EXPECT_FALSE(intervalRadio(*window->form)->isChecked());
    EXPECT_EQ(backupFolderEdit(*window->form)->text(), "e:\\");
    // An unknown mode is no read failure, so the start stays silent.
    EXPECT_TRUE(window->dialogs.shown.empty());

    ASSERT_TRUE(window->form->close());
    // As neither button is selected, the close drops the mode line: six lines were read and five
    // are written.
    EXPECT_EQ(contentOf(path), "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\ne:\\\r\n");
}

// A line that does not read costs that line only: the folder and the mode after it load.
TEST_F(SettingsWindowTest, AnUnreadableDailyTimeShowsTheMessageOverTheFileTextAndLoadsTheOtherLines)
{
    // The interval is in the en_US form while the locale is ru_RU, and it reads all the same. Only
    // the third line fails.
    const QByteArray content =
        "srv\nsome.gdb\nnine in the evening\n4/23/2009 11:00:00 AM\nALL\ne:\\\n";
    ASSERT_TRUE(writeContent(path, content));
    QString logWhileOpen;
    ScriptedDialogs script;
    // The hook cannot use `window`, which is not assigned until openWindow returns, so it searches
    // the application's top-level widgets for the form.
    script.whileOpen = [&](const ScriptedDialogs::Shown&) {
        // The box opens while the window is being made.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* opening = qobject_cast<TF_Backup*>(widget))
                logWhileOpen = opening->logText();
    };

    auto window = openWindow(std::move(script));

    ASSERT_EQ(window->dialogs.shown.size(), 1u);
    EXPECT_EQ(window->dialogs.shown[0].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(window->dialogs.shown[0].text, kSettingsReadFailure);
    // The LF line ends of the file appear as CR LF in the log; the unreadable line is shown as it
    // stands.
    EXPECT_EQ(logWhileOpen,
        "srv\r\nsome.gdb\r\nnine in the evening\r\n4/23/2009 11:00:00 AM\r\nALL\r\ne:\\\r\n");
    EXPECT_EQ(serverEdit(*window->form)->text(), "srv");
    EXPECT_EQ(databaseEdit(*window->form)->text(), "some.gdb");
    // The picker of the line that failed stays at its design value, 22:00.
    EXPECT_EQ(dailyTimePicker(*window->form)->value(), wallClock(QDate(2009, 4, 23), QTime(22, 0)));
    EXPECT_EQ(intervalPicker(*window->form)->value(), wallClock(QDate(2009, 4, 23), QTime(11, 0)));
    EXPECT_FALSE(dailyRadio(*window->form)->isChecked());
    EXPECT_TRUE(intervalRadio(*window->form)->isChecked());
    EXPECT_EQ(backupFolderEdit(*window->form)->text(), "e:\\");
    EXPECT_TRUE(window->form->logText().isEmpty());

    ASSERT_TRUE(window->form->close());
    // The close writes what the pickers hold, so the words "nine in the evening" are replaced by
    // 22:00:00 and the next start finds a readable line.
    EXPECT_EQ(contentOf(path),
        "srv\r\nsome.gdb\r\n23.04.2009 22:00:00\r\n23.04.2009 11:00:00\r\nALL\r\ne:\\\r\n");
}

// The locale is no member here, because each row of the cases brings its own.
class SettingsStartTest : public ::testing::TestWithParam<LoadCase> {
protected:
    QTemporaryDir dir;
    QString path = settingsFilePath(dir.path());
};

// The read-failure message is shown while the file's text is still in the log, after the lines
// that read are in the controls; a file refused whole never reaches the log. The log is empty
// once the window stands.
TEST_P(SettingsStartTest, SetsTheControlsFromTheLinesThenEmptiesTheLog)
{
    const LoadCase& c = GetParam();
    const ScopedVariable locale{"LC_ALL", c.locale};
    ASSERT_TRUE(writeContent(path, c.content));
    // A list and not one string: every box adds an entry, so comparing it with a list of one also
    // proves that the box opened exactly once.
    QStringList logWhileOpen;
    ScriptedDialogs script;
    script.whileOpen = [&](const ScriptedDialogs::Shown&) {
        // The box opens while the window is being made.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* opening = qobject_cast<TF_Backup*>(widget))
                logWhileOpen << opening->logText();
    };

    WindowUnderTest window(path, TF_Backup::defaultComponents(), std::move(script));

    Controls expected = designControls();
    // A row states only how its controls differ from the design values, so a row that changes
    // nothing expects the design itself.
    c.change(expected);
    EXPECT_EQ(controlsOf(*window.form), expected);
    if (c.failureMessage) {
        EXPECT_EQ(window.messages(), QStringList{kSettingsReadFailure});
        // The box opens for a file refused whole as well, but over an empty log. The list then
        // holds one empty string, which is not the same as an empty list.
        const QString logged = c.refusedWhole ? QString() : QString::fromUtf8(c.content);
        EXPECT_EQ(logWhileOpen, QStringList{logged});
    } else {
        EXPECT_TRUE(window.dialogs.shown.empty());
    }
    EXPECT_TRUE(window.form->logText().isEmpty());
}

// gtest makes each row's name part of the test's name, so the names have to be unique and may hold
// only ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsStartTest, ::testing::ValuesIn(kLoadCases),
    [](const ::testing::TestParamInfo<LoadCase>& row) { return std::string(row.param.name); });

} // namespace
