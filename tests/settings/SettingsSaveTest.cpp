#include "RecordingSettingsView.h"
#include "SettingsTestSupport.h"

#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/OrdinaryUser.h"

#include "settings/SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsSaveTest : public SettingsFileTest<> {
protected:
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

TEST_F(SettingsSaveTest, WritesTheDesignValuesAsSixLinesEachEndingWithCrLf)
{
    view.log = QStringLiteral("activity that is lost\r\n");

    saveSettings(view, path);

    EXPECT_EQ(contentOf(path), kDesignSettingsFile);
    EXPECT_EQ(view.log, QString::fromLatin1(kDesignSettingsFile));
}

TEST_F(SettingsSaveTest, WritesTheModeLineOfTheSelectedButtonOnly)
{
    view.controls.dailySelected = false;
    view.controls.intervalSelected = true;
    saveSettings(view, path);
    EXPECT_EQ(contentOf(path),
              "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nALL\r\nc:\\\r\n");

    view.controls.intervalSelected = false;
    saveSettings(view, path);
    EXPECT_EQ(contentOf(path),
              "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nc:\\\r\n");
}

TEST_F(SettingsSaveTest, WritesAMidnightValueAsTheDateAlone)
{
    view.controls.interval = wallClock(QDate(2009, 4, 23), QTime(0, 0, 0, 500));
    saveSettings(view, path);
    EXPECT_EQ(contentOf(path),
              "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009\r\nIN\r\nc:\\\r\n");
}

TEST_F(SettingsSaveTest, WritesTheTextsByteForByteWithoutTrimmingOrEscaping)
{
    view.controls.server = QStringLiteral(" сервер ");
    view.controls.database = QStringLiteral("\"д:\\базы\\БАЗА.GDB\";x=1");
    view.controls.folder = QString();
    saveSettings(view, path);
    EXPECT_EQ(contentOf(path), u8" сервер \r\n\"д:\\базы\\БАЗА.GDB\";x=1\r\n23.04.2009 22:00:00\r\n"
                              u8"23.04.2009 12:00:00\r\nIN\r\n\r\n");
}

TEST_F(SettingsSaveTest, WritesALineBreakPastedIntoAFieldAsABlankSoTheLinesStayInPlace)
{
    view.controls.server = QStringLiteral("srv\r\nbackup");
    view.controls.database = QStringLiteral("/data/\nbase.fdb\n");
    view.controls.folder = QStringLiteral("\r/backups/");
    view.controls.dailySelected = false;
    view.controls.intervalSelected = true;
    saveSettings(view, path);
    EXPECT_EQ(contentOf(path), "srv backup\r\n/data/ base.fdb \r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\n"
                               "ALL\r\n /backups/\r\n");

    RecordingSettingsView next;
    loadSettings(next, path);
    EXPECT_TRUE(next.messages.isEmpty());
    EXPECT_EQ(next.controls.server, QStringLiteral("srv backup"));
    EXPECT_TRUE(next.controls.intervalSelected);
    EXPECT_EQ(next.controls.folder, QStringLiteral(" /backups/"));
}

TEST_F(SettingsSaveTest, ReplacesTheWholeOfALongerFile)
{
    ASSERT_TRUE(writeContent(path, QByteArray(5000, 'z')));
    saveSettings(view, path);
    EXPECT_EQ(contentOf(path), kDesignSettingsFile);
}

TEST_F(SettingsSaveTest, LeavesThePreviousFileWholeWhenTheDiskFillsUpHalfWay)
{
    const QByteArray previous = kDesignSettingsFile;
    ASSERT_TRUE(writeContent(path, previous));
    view.controls.database = QString(2000, u'x');

    std::string error;
    {
        ScopedFileSizeLimit fullDisk(100);
        error = saveError();
    }

    EXPECT_TRUE(QString::fromLocal8Bit(error).contains(path)) << error;
    EXPECT_TRUE(QString::fromLocal8Bit(error).contains(QStringLiteral("File too large"))) << error;
    EXPECT_EQ(contentOf(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setings.ini"});
    EXPECT_TRUE(view.log.startsWith(QStringLiteral("localhost\r\n") + QString(2000, u'x') + QStringLiteral("\r\n")));
}

TEST_F(SettingsSaveTest, ReportsAFileThatCannotBeCreatedWithItsPathAndReasonAndKeepsTheLines)
{
    ASSERT_TRUE(writeContent(dir.filePath("blocker"), "a regular file, not a folder"));
    path = settingsFilePath(dir.filePath("blocker"));

    const QString error = QString::fromLocal8Bit(saveError());

    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Not a directory"))) << error.toStdString();
    EXPECT_EQ(view.log, QString::fromLatin1(kDesignSettingsFile));
}

TEST_F(SettingsSaveTest, ReportsTheSystemsReason)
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

// Root may create files anywhere, so the save runs as an ordinary user, whose own file it is.
TEST_F(SettingsSaveTest, StillWritesTheFileOfAFolderThatTakesNoNewFiles)
{
    ASSERT_TRUE(writeContent(path, QByteArray(5000, 'z')));
    ASSERT_TRUE(OrdinaryUser::handOver(path));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                      | QFile::ExeOther));

    std::string error;
    {
        OrdinaryUser user;
        ASSERT_TRUE(user.bound());
        error = saveError();
    }

    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(error, "");
    EXPECT_EQ(contentOf(path), kDesignSettingsFile);
}

class SettingsRoundTripTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = settingsFilePath(dir.path());
};

TEST_F(SettingsRoundTripTest, ReadsBackWhatACloseWrote)
{
    ScopedEnv locale{"LC_ALL", "ru_RU.UTF-8"};
    RecordingSettingsView closing;
    closing.controls = {QStringLiteral("сервер.local"), QString(300, u'п') + QStringLiteral(".gdb"),
                        wallClock(QDate(2012, 1, 2), QTime(23, 59, 58)),
                        wallClock(QDate(2009, 4, 23), QTime(0, 0)), false, true,
                        QStringLiteral("/var/backups/")};
    saveSettings(closing, path);

    RecordingSettingsView starting;
    loadSettings(starting, path);

    EXPECT_EQ(starting.controls, closing.controls);
    EXPECT_TRUE(starting.messages.isEmpty());
    EXPECT_TRUE(starting.log.isEmpty());
}

TEST_F(SettingsRoundTripTest, WithoutModeTheFolderIsLostAndTheFileKeepsFiveLines)
{
    ScopedEnv locale{"LC_ALL", "ru_RU.UTF-8"};
    RecordingSettingsView closing;
    closing.controls.dailySelected = false;
    saveSettings(closing, path);

    RecordingSettingsView starting;
    loadSettings(starting, path);
    Controls expected = designControls();
    expected.dailySelected = false;
    expected.folder.clear();
    EXPECT_EQ(starting.controls, expected);
    EXPECT_TRUE(starting.messages.isEmpty());

    saveSettings(starting, path);
    EXPECT_EQ(contentOf(path), "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\n\r\n");
}

TEST_F(SettingsRoundTripTest, AnotherRegionalFormatFailsAtTheDailyTimeAndIsRewrittenAtClose)
{
    {
        ScopedEnv locale{"LC_ALL", "en_US.UTF-8"};
        RecordingSettingsView closing;
        closing.controls.server = QStringLiteral("srv");
        closing.controls.database = QStringLiteral("db.gdb");
        closing.controls.dailyTime = wallClock(QDate(2010, 2, 1), QTime(3, 4, 5));
        closing.controls.dailySelected = false;
        closing.controls.intervalSelected = true;
        closing.controls.folder = QStringLiteral("e:\\");
        saveSettings(closing, path);
        ASSERT_TRUE(contentOf(path).contains("\r\n2/1/2010 3:04:05 AM\r\n"));
    }

    ScopedEnv locale{"LC_ALL", "ru_RU.UTF-8"};
    RecordingSettingsView starting;
    loadSettings(starting, path);

    Controls expected = designControls();
    expected.server = QStringLiteral("srv");
    expected.database = QStringLiteral("db.gdb");
    EXPECT_EQ(starting.controls, expected);
    EXPECT_EQ(starting.messages, QStringList{kSettingsReadFailure});
    EXPECT_TRUE(starting.log.isEmpty());

    saveSettings(starting, path);
    EXPECT_EQ(contentOf(path), "srv\r\ndb.gdb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n");
}

} // namespace
