#include "ScriptedDialogs.h"
#include "SettingsTestSupport.h"

#include "app/TF_Backup.h"
#include "app/TimePicker.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray designFile =
    "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n";

QDateTime wallClock(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

class SettingsWindow : public ::testing::Test {
protected:
    ScopedEnv locale{"LC_ALL", "ru_RU.UTF-8"};
    QTemporaryDir dir;
    QString path = settingsFilePath(dir.path());
    ScriptedDialogs dialogs;

    std::unique_ptr<TF_Backup> openWindow()
    {
        auto window = std::make_unique<TF_Backup>(dialogs, path);
        window->show();
        return window;
    }

    void expectDesignValues(const TF_Backup& window)
    {
        EXPECT_EQ(window.Edit1->text(), "localhost");
        EXPECT_EQ(window.Edit2->text(), "BASE.GDB");
        EXPECT_EQ(window.DTP_IN->value(), wallClock(QDate(2009, 4, 23), QTime(22, 0)));
        EXPECT_EQ(window.DTP_ALL->value(), wallClock(QDate(2009, 4, 23), QTime(12, 0)));
        EXPECT_TRUE(window.RB_IN->isChecked());
        EXPECT_FALSE(window.RB_ALL->isChecked());
        EXPECT_EQ(window.edt_field->text(), "c:\\");
    }
};

TEST_F(SettingsWindow, AFreshWindowWritesItsDesignValuesAtClose)
{
    auto window = openWindow();
    expectDesignValues(*window);
    window->appendLog(QStringLiteral("activity that is lost"));

    EXPECT_TRUE(window->close());

    EXPECT_EQ(readFile(path), designFile);
    EXPECT_EQ(window->logText(), QString::fromLatin1(designFile));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SettingsWindow, AStartReadsBackWhatTheLastCloseWrote)
{
    {
        auto window = openWindow();
        window->Edit1->setText(QStringLiteral("сервер"));
        window->Edit2->setText(QStringLiteral("/var/lib/firebird/") + QString(300, u'б') + ".fdb");
        window->DTP_IN->setValue(wallClock(QDate(2009, 4, 23), QTime(3, 15, 30)));
        window->DTP_ALL->setValue(wallClock(QDate(2009, 4, 23), QTime(0, 0)));
        window->RB_ALL->setChecked(true);
        window->edt_field->setText(QStringLiteral("/srv/копии/"));
        ASSERT_TRUE(window->close());
    }
    ASSERT_TRUE(readFile(path).contains("\r\n23.04.2009\r\nALL\r\n"));

    auto window = openWindow();

    EXPECT_EQ(window->Edit1->text(), QStringLiteral("сервер"));
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("/var/lib/firebird/") + QString(300, u'б') + ".fdb");
    EXPECT_EQ(window->DTP_IN->value(), wallClock(QDate(2009, 4, 23), QTime(3, 15, 30)));
    EXPECT_EQ(window->DTP_ALL->value(), wallClock(QDate(2009, 4, 23), QTime(0, 0)));
    EXPECT_FALSE(window->RB_IN->isChecked());
    EXPECT_TRUE(window->RB_ALL->isChecked());
    EXPECT_EQ(window->edt_field->text(), QStringLiteral("/srv/копии/"));
    EXPECT_TRUE(window->logText().isEmpty());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SettingsWindow, AModeLineOfOtherCaseSelectsNeitherButton)
{
    ASSERT_TRUE(writeFile(path, "a\rb\r23.04.2009 22:00:00\r23.04.2009 12:00:00\rin\re:\\\r"));

    auto window = openWindow();

    EXPECT_EQ(window->Edit1->text(), "a");
    EXPECT_EQ(window->Edit2->text(), "b");
    EXPECT_FALSE(window->RB_IN->isChecked());
    EXPECT_FALSE(window->RB_ALL->isChecked());
    EXPECT_EQ(window->edt_field->text(), "e:\\");
    EXPECT_TRUE(dialogs.shown.empty());

    ASSERT_TRUE(window->close());
    EXPECT_EQ(readFile(path), "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\ne:\\\r\n");
}

TEST_F(SettingsWindow, AnUnreadableDailyTimeShowsTheMessageOverTheFileTextAndKeepsTheRest)
{
    const QByteArray content = "srv\nsome.gdb\n4/23/2009 9:00:00 PM\n4/23/2009 11:00:00 AM\nALL\ne:\\\n";
    ASSERT_TRUE(writeFile(path, content));
    QString logWhileOpen;
    dialogs.whileOpen = [&](const ScriptedDialogs::Shown&) {
        // The box opens while the window is being made.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* opening = qobject_cast<TF_Backup*>(widget))
                logWhileOpen = opening->logText();
    };

    auto window = openWindow();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(dialogs.shown[0].text, readFailureMessage);
    EXPECT_EQ(logWhileOpen, "srv\r\nsome.gdb\r\n4/23/2009 9:00:00 PM\r\n4/23/2009 11:00:00 AM\r\nALL\r\ne:\\\r\n");
    EXPECT_EQ(window->Edit1->text(), "srv");
    EXPECT_EQ(window->Edit2->text(), "some.gdb");
    EXPECT_EQ(window->DTP_IN->value(), wallClock(QDate(2009, 4, 23), QTime(22, 0)));
    EXPECT_TRUE(window->RB_IN->isChecked());
    EXPECT_EQ(window->edt_field->text(), "c:\\");
    EXPECT_TRUE(window->logText().isEmpty());

    ASSERT_TRUE(window->close());
    EXPECT_EQ(readFile(path),
              "srv\r\nsome.gdb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n");
}

TEST_F(SettingsWindow, AFileThatCannotBeOpenedGoesToTheErrorHandlerAndTheDesignValuesStay)
{
    ASSERT_TRUE(writeFile(path, "srv\r\ndb\r\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly)) {
        // Root reads any file; a write-only kernel attribute stops it all the same.
        path = QStringLiteral("/sys/bus/pci/rescan");
        if (!QFileInfo(path).isFile() || QFile(path).open(QIODevice::ReadOnly))
            GTEST_SKIP() << "no file here that this user cannot read";
    }

    auto window = openWindow();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.shown[0].text.contains(path)) << dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(dialogs.shown[0].text.contains("Permission denied")) << dialogs.shown[0].text.toStdString();
    expectDesignValues(*window);
    EXPECT_TRUE(window->logText().isEmpty());
    window->hide();
}

TEST_F(SettingsWindow, AFileThatCannotBeWrittenKeepsTheWindowOpenUntilALaterCloseSucceeds)
{
    // Not even root can create a file below a regular file.
    const QString folder = dir.filePath(QStringLiteral("program"));
    ASSERT_TRUE(writeFile(folder, "in the way"));
    path = settingsFilePath(folder);
    auto window = openWindow();
    ASSERT_TRUE(dialogs.shown.empty());

    EXPECT_FALSE(window->close());

    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.shown[0].text.contains(path)) << dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(dialogs.shown[0].text.contains("Not a directory")) << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(window->logText(), QString::fromLatin1(designFile));

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkdir(folder));
    window->Edit1->setText(QStringLiteral("changed meanwhile"));

    EXPECT_TRUE(window->close());

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(readFile(path),
              "changed meanwhile\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n");
}

} // namespace
