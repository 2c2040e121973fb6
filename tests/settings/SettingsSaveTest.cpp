#include "FakeSettingsView.h"
#include "settings/SettingsFile.h"
#include "SettingsTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

const QByteArray designFile =
    "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n";

class SettingsSave : public ::testing::Test {
protected:
    ScopedEnv locale{"LC_ALL", "ru_RU.UTF-8"};
    QTemporaryDir dir;
    QString path = settingsFilePath(dir.path());
    FakeSettingsView view;

    std::string saveError()
    {
        try {
            saveSettings(view, path);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(SettingsSave, WritesTheDesignValuesAsSixLinesEachEndingWithCrLf)
{
    view.log = QStringLiteral("activity that is lost\r\n");

    saveSettings(view, path);

    EXPECT_EQ(readFile(path), designFile);
    EXPECT_EQ(view.log, QString::fromLatin1(designFile));
}

TEST_F(SettingsSave, WritesTheModeLineOfTheSelectedButtonOnly)
{
    view.controls.dailySelected = false;
    view.controls.intervalSelected = true;
    saveSettings(view, path);
    EXPECT_EQ(readFile(path),
              "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nALL\r\nc:\\\r\n");

    view.controls.intervalSelected = false;
    saveSettings(view, path);
    EXPECT_EQ(readFile(path),
              "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nc:\\\r\n");
}

TEST_F(SettingsSave, WritesAMidnightValueAsTheDateAlone)
{
    view.controls.interval = wallClock(QDate(2009, 4, 23), QTime(0, 0, 0, 500));
    saveSettings(view, path);
    EXPECT_EQ(readFile(path),
              "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009\r\nIN\r\nc:\\\r\n");
}

TEST_F(SettingsSave, WritesTheTextsByteForByteWithoutTrimmingOrEscaping)
{
    view.controls.server = QStringLiteral(" сервер ");
    view.controls.database = QStringLiteral("\"д:\\базы\\БАЗА.GDB\";x=1");
    view.controls.folder = QString();
    saveSettings(view, path);
    EXPECT_EQ(readFile(path), u8" сервер \r\n\"д:\\базы\\БАЗА.GDB\";x=1\r\n23.04.2009 22:00:00\r\n"
                              u8"23.04.2009 12:00:00\r\nIN\r\n\r\n");
}

TEST_F(SettingsSave, WritesALineBreakPastedIntoAFieldAsABlankSoTheLinesStayInPlace)
{
    view.controls.server = QStringLiteral("srv\r\nbackup");
    view.controls.database = QStringLiteral("/data/\nbase.fdb\n");
    view.controls.folder = QStringLiteral("\r/backups/");
    view.controls.dailySelected = false;
    view.controls.intervalSelected = true;
    saveSettings(view, path);
    EXPECT_EQ(readFile(path), "srv backup\r\n/data/ base.fdb \r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\n"
                              "ALL\r\n /backups/\r\n");

    FakeSettingsView next;
    loadSettings(next, path);
    EXPECT_TRUE(next.messages.isEmpty());
    EXPECT_EQ(next.controls.server, QStringLiteral("srv backup"));
    EXPECT_TRUE(next.controls.intervalSelected);
    EXPECT_EQ(next.controls.folder, QStringLiteral(" /backups/"));
}

TEST_F(SettingsSave, ReplacesTheWholeOfALongerFile)
{
    ASSERT_TRUE(writeFile(path, QByteArray(5000, 'z')));
    saveSettings(view, path);
    EXPECT_EQ(readFile(path), designFile);
}

TEST_F(SettingsSave, LeavesThePreviousFileWholeWhenTheDiskFillsUpHalfWay)
{
    const QByteArray previous = designFile;
    ASSERT_TRUE(writeFile(path, previous));
    view.controls.database = QString(2000, u'x');

    std::string error;
    {
        ScopedFileSizeLimit fullDisk(100);
        error = saveError();
    }

    EXPECT_TRUE(QString::fromLocal8Bit(error).contains(path)) << error;
    EXPECT_TRUE(QString::fromLocal8Bit(error).contains(QStringLiteral("File too large"))) << error;
    EXPECT_EQ(readFile(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setings.ini"});
    EXPECT_TRUE(view.log.startsWith(QStringLiteral("localhost\r\n") + QString(2000, u'x') + QStringLiteral("\r\n")));
}

TEST_F(SettingsSave, ReportsAFileThatCannotBeCreatedWithItsPathAndReasonAndKeepsTheLines)
{
    ASSERT_TRUE(writeFile(dir.filePath("blocker"), "a regular file, not a folder"));
    path = settingsFilePath(dir.filePath("blocker"));

    const QString error = QString::fromLocal8Bit(saveError());

    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Not a directory"))) << error.toStdString();
    EXPECT_EQ(view.log, QString::fromLatin1(designFile));
}

TEST_F(SettingsSave, ReportsTheSystemsReason)
{
    std::string error;
    {
        ScopedNoFreeDescriptor noDescriptor;
        error = saveError();
    }
    EXPECT_TRUE(QString::fromLocal8Bit(error).contains(path)) << error;
    EXPECT_TRUE(QString::fromLocal8Bit(error).contains(QStringLiteral("Too many open files"))) << error;
    EXPECT_FALSE(QFile::exists(path));
}

// Root may create files anywhere, so only an ordinary user can see this one.
TEST_F(SettingsSave, StillWritesTheFileOfAFolderThatTakesNoNewFiles)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    ASSERT_TRUE(writeFile(path, QByteArray(5000, 'z')));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));

    const std::string error = saveError();

    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(error, "");
    EXPECT_EQ(readFile(path), designFile);
}

class SettingsRoundTrip : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = settingsFilePath(dir.path());
};

TEST_F(SettingsRoundTrip, ReadsBackWhatACloseWrote)
{
    ScopedEnv locale{"LC_ALL", "ru_RU.UTF-8"};
    FakeSettingsView closing;
    closing.controls = {QStringLiteral("сервер.local"), QString(300, u'п') + QStringLiteral(".gdb"),
                        wallClock(QDate(2012, 1, 2), QTime(23, 59, 58)),
                        wallClock(QDate(2009, 4, 23), QTime(0, 0)), false, true,
                        QStringLiteral("/var/backups/")};
    saveSettings(closing, path);

    FakeSettingsView starting;
    loadSettings(starting, path);

    EXPECT_EQ(starting.controls, closing.controls);
    EXPECT_TRUE(starting.messages.isEmpty());
    EXPECT_TRUE(starting.log.isEmpty());
}

TEST_F(SettingsRoundTrip, WithoutModeTheFolderIsLostAndTheFileKeepsFiveLines)
{
    ScopedEnv locale{"LC_ALL", "ru_RU.UTF-8"};
    FakeSettingsView closing;
    closing.controls.dailySelected = false;
    saveSettings(closing, path);

    FakeSettingsView starting;
    loadSettings(starting, path);
    Controls expected = designControls();
    expected.dailySelected = false;
    expected.folder.clear();
    EXPECT_EQ(starting.controls, expected);
    EXPECT_TRUE(starting.messages.isEmpty());

    saveSettings(starting, path);
    EXPECT_EQ(readFile(path), "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\n\r\n");
}

TEST_F(SettingsRoundTrip, AnotherRegionalFormatFailsAtTheDailyTimeAndIsRewrittenAtClose)
{
    {
        ScopedEnv locale{"LC_ALL", "en_US.UTF-8"};
        FakeSettingsView closing;
        closing.controls.server = QStringLiteral("srv");
        closing.controls.database = QStringLiteral("db.gdb");
        closing.controls.dailyTime = wallClock(QDate(2010, 2, 1), QTime(3, 4, 5));
        closing.controls.dailySelected = false;
        closing.controls.intervalSelected = true;
        closing.controls.folder = QStringLiteral("e:\\");
        saveSettings(closing, path);
        ASSERT_TRUE(readFile(path).contains("\r\n2/1/2010 3:04:05 AM\r\n"));
    }

    ScopedEnv locale{"LC_ALL", "ru_RU.UTF-8"};
    FakeSettingsView starting;
    loadSettings(starting, path);

    Controls expected = designControls();
    expected.server = QStringLiteral("srv");
    expected.database = QStringLiteral("db.gdb");
    EXPECT_EQ(starting.controls, expected);
    EXPECT_EQ(starting.messages, QStringList{readFailureMessage});
    EXPECT_TRUE(starting.log.isEmpty());

    saveSettings(starting, path);
    EXPECT_EQ(readFile(path), "srv\r\ndb.gdb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n");
}

} // namespace
