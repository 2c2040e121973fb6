/*
 * Checks how settings are saved and read back, mostly byte for byte. writeSettings turns a
 * Settings value into text and writeSettingsFile puts it at a path; the first fixture changes the
 * members it inherits, saves and compares the file. Failing saves go through saveError, which
 * hands the exception's text to the checks. The round-trip fixture adds readSettings, so that a
 * save and the next start are tested together. The dates in the expected texts follow LC_ALL, so a
 * test must have its locale set before it saves.
 */
#include "SettingsTestSupport.h"

#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/LocaleData.h"
#include "support/OrdinaryUser.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

class SettingsSaveTest : public SettingsFileTest<> {
protected:
    // As a close saves the settings.
    void save() { writeSettingsFile(path, writeSettings(settings)); }

    // Gives the text of the exception a save throws, or an empty string when it succeeds, so one
    // call serves tests that expect a reason and tests that expect none. Only std::runtime_error
    // is caught; an exception of another kind ends the test as a failure.
    std::string saveError()
    {
        try {
            save();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(SettingsSaveTest, WritesTheDesignValuesAsSixLinesEachEndingWithCrLf)
{
    save();

    EXPECT_EQ(contentOf(path), kDesignSettingsFile);
}

TEST_F(SettingsSaveTest, WritesTheModeLineOfTheSelectedButtonOnly)
{
    settings.schedule = ScheduleMode::Interval;
    save();
    EXPECT_EQ(contentOf(path),
        "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nALL\r\nc:\\\r\n");

    // With neither button selected the mode line is left out, not written empty, so the folder
    // moves up from the sixth line to the fifth.
    settings.schedule = ScheduleMode::None;
    save();
    EXPECT_EQ(contentOf(path),
        "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nc:\\\r\n");
}

TEST_F(SettingsSaveTest, WritesAMidnightValueAsTheDateAlone)
{
    // The 500 ms are finer than the line can hold: the value counts as midnight and loses its time
    // part altogether.
    settings.interval = wallClock(QDate(2009, 4, 23), QTime(0, 0, 0, 500));
    save();
    EXPECT_EQ(contentOf(path),
        "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009\r\nIN\r\nc:\\\r\n");
}

TEST_F(SettingsSaveTest, WritesTheTextsByteForByteWithoutTrimmingOrEscaping)
{
    settings.server = QStringLiteral(" сервер ");
    settings.database = QStringLiteral("\"д:\\базы\\БАЗА.GDB\";x=1");
    // A null string still gets its line. The expected text ends with IN and then an empty line,
    // which keeps the count at six.
    settings.backupFolder = QString();
    save();
    EXPECT_EQ(contentOf(path),
        u8" сервер \r\n\"д:\\базы\\БАЗА.GDB\";x=1\r\n23.04.2009 22:00:00\r\n"
        u8"23.04.2009 12:00:00\r\nIN\r\n\r\n");
}

TEST_F(SettingsSaveTest, WritesALineBreakPastedIntoAFieldAsABlankSoTheLinesStayInPlace)
{
    // A CR LF pair becomes one blank, not two, and a lone LF or CR becomes one as well. The LF at
    // the end of the database therefore leaves a blank before that line's own CR LF.
    settings.server = QStringLiteral("srv\r\nbackup");
    settings.database = QStringLiteral("/data/\nbase.fdb\n");
    settings.backupFolder = QStringLiteral("\r/backups/");
    settings.schedule = ScheduleMode::Interval;
    save();
    EXPECT_EQ(contentOf(path),
        "srv backup\r\n/data/ base.fdb \r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\n"
        "ALL\r\n /backups/\r\n");

    // Reading the file back shows that no line has moved: the mode is still found on the fifth,
    // and the folder on the sixth keeps the blank its leading CR turned into.
    const SettingsReading next = readSettings(contentOf(path));
    EXPECT_TRUE(next.whole());
    EXPECT_EQ(next.settings.server, QStringLiteral("srv backup"));
    EXPECT_EQ(next.settings.schedule, ScheduleMode::Interval);
    EXPECT_EQ(next.settings.backupFolder, QStringLiteral(" /backups/"));
}

TEST_F(SettingsSaveTest, ReplacesTheWholeOfALongerFile)
{
    // The old content is far longer than the six lines, so a save that only wrote over its
    // beginning would leave a tail of z behind them.
    ASSERT_TRUE(writeContent(path, QByteArray(5000, 'z')));
    save();
    EXPECT_EQ(contentOf(path), kDesignSettingsFile);
}

TEST_F(SettingsSaveTest, LeavesThePreviousFileWholeWhenTheDiskFillsUpHalfWay)
{
    const QByteArray previous = kDesignSettingsFile;
    ASSERT_TRUE(writeContent(path, previous));
    // This one field is 2000 bytes long, well beyond the 100 the limit below allows, so the write
    // cannot finish.
    settings.database = QString(2000, u'x');

    std::string error;
    {
        // The limit binds the whole process, so it covers the save alone and is lifted before
        // gtest has anything to report.
        ScopedFileSizeLimit fullDisk(100);
        error = saveError();
    }

    EXPECT_TRUE(QString::fromLocal8Bit(error).contains(path)) << error;
    // EFBIG is the error a write gets at the file size limit once SIGXFSZ is ignored.
    EXPECT_TRUE(QString::fromLocal8Bit(error).endsWith(qt_error_string(EFBIG))) << error;
    EXPECT_EQ(contentOf(path), previous);
    // Hidden files are listed too, so a partly written helper file left in the folder would show
    // up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setings.ini"});
}

TEST_F(SettingsSaveTest, ReportsAFileThatCannotBeCreatedWithItsPathAndReason)
{
    ASSERT_TRUE(writeContent(dir.filePath("blocker"), "a regular file, not a folder"));
    // The parent of this path is a regular file. The system answers ENOTDIR for that even to root,
    // whom missing permissions would not stop.
    path = settingsFilePath(dir.filePath("blocker"));

    const QString error = QString::fromLocal8Bit(saveError());

    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.endsWith(qt_error_string(ENOTDIR))) << error.toStdString();
}

TEST_F(SettingsSaveTest, ReportsTheSystemsReason)
{
    std::string error;
    {
        // Opening a file fails with EMFILE only inside this block; the error is kept in a variable
        // so that the checks run with descriptors available again.
        ScopedNoFreeDescriptor noDescriptor;
        error = saveError();
    }
    EXPECT_TRUE(QString::fromLocal8Bit(error).contains(path)) << error;
    EXPECT_TRUE(QString::fromLocal8Bit(error).endsWith(qt_error_string(EMFILE))) << error;
    EXPECT_FALSE(QFile::exists(path));
}

// A --settings file may name a folder that is not there yet.
TEST_F(SettingsSaveTest, MakesTheFoldersOfAFileWhoseFolderIsNotThereYet)
{
    // Neither "sites" nor "sales" exists, so two levels of folders have to be made.
    path = dir.filePath(QStringLiteral("sites/sales/sales.ini"));

    save();

    EXPECT_EQ(contentOf(path), kDesignSettingsFile);
}

// Something that is not a regular file is never replaced by one: a FIFO that another program
// reads stays a FIFO, and a device stays a device.
TEST_F(SettingsSaveTest, RefusesAPathThatIsNoRegularFileAndLeavesItAsItIs)
{
    const struct {
        const char* name;
        QString path;
        QString reason;
    } cases[] = {
        {"FIFO", dir.filePath(QStringLiteral("fifo.ini")),
            QStringLiteral("это именованный канал, а не файл")},
        {"device", QStringLiteral("/dev/null"), QStringLiteral("это устройство, а не файл")},
    };
    // Nobody holds the other end of this FIFO, so a plain open for writing would wait for a reader
    // instead of failing. The refusal has to come before that.
    ASSERT_EQ(mkfifo(QFile::encodeName(cases[0].path).constData(), 0600), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        path = c.path;

        const QString error = QString::fromLocal8Bit(saveError());

        EXPECT_EQ(
            error, QStringLiteral("%1 \"%2\": %3").arg(kCannotWriteSettings, c.path, c.reason));
    }
    // The name alone proves nothing, since a file renamed over the FIFO would bear the same one;
    // the type has to be looked at.
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(cases[0].path).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // QDir::System is needed for the FIFO to be listed at all.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{"fifo.ini"});
}

// Root may create files anywhere, so the save runs as an ordinary user, whose own file it is.
TEST_F(SettingsSaveTest, StillWritesTheFileOfAFolderThatTakesNoNewFiles)
{
    ASSERT_TRUE(writeContent(path, QByteArray(5000, 'z')));
    ASSERT_TRUE(OrdinaryUser::handOver(path));
    // The folder loses its write permission while the file belongs to the ordinary user. That user
    // can still write into the file but cannot create a second one beside it and rename that into
    // place.
    ASSERT_TRUE(QFile::setPermissions(
        dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    std::string error;
    {
        OrdinaryUser user;
        ASSERT_TRUE(user.bound());
        error = saveError();
    }

    // Restored before the checks, so that the temporary folder can be emptied and removed however
    // they turn out.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(error, "");
    EXPECT_EQ(contentOf(path), kDesignSettingsFile);
}

// Sets no locale of its own, unlike the fixture above: each test picks one, and one test saves and
// loads under two different ones.
class SettingsRoundTripTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = settingsFilePath(dir.path());

    void save(const Settings& settings) const { writeSettingsFile(path, writeSettings(settings)); }
    // As a start reads the file, over the design values.
    SettingsReading load() const
    {
        return readSettings(contentOf(path), settingsOf(designControls()));
    }
};

TEST_F(SettingsRoundTripTest, ReadsBackWhatACloseWrote)
{
    ScopedVariable locale{"LC_ALL", "ru_RU.UTF-8"};
    // The interval at midnight is written as a date without a time and has to come back as 00:00.
    const Settings closing{QStringLiteral("сервер.local"),
        QString(300, u'п') + QStringLiteral(".gdb"),
        wallClock(QDate(2012, 1, 2), QTime(23, 59, 58)), wallClock(QDate(2009, 4, 23), QTime(0, 0)),
        ScheduleMode::Interval, QStringLiteral("/var/backups/")};
    save(closing);

    const SettingsReading starting = load();

    EXPECT_EQ(controlsOf(starting.settings), controlsOf(closing));
    EXPECT_TRUE(starting.whole());
}

TEST_F(SettingsRoundTripTest, WithoutModeTheFolderIsLostAndTheFileKeepsFiveLines)
{
    ScopedVariable locale{"LC_ALL", "ru_RU.UTF-8"};
    Settings closing = settingsOf(designControls());
    closing.schedule = ScheduleMode::None;
    save(closing);

    // The folder "c:\" now stands on the fifth line, where the mode is read. It names neither
    // mode, so no button is selected, and as there is no sixth line the folder comes back empty.
    // The reading still counts as whole.
    const SettingsReading starting = load();
    Controls expected = designControls();
    expected.dailySelected = false;
    expected.folder.clear();
    EXPECT_EQ(controlsOf(starting.settings), expected);
    EXPECT_TRUE(starting.whole());

    // Now the folder is empty and the mode still missing, so the fifth line is written as an empty
    // one.
    save(starting.settings);
    EXPECT_EQ(contentOf(path),
        "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\n\r\n");
}

// The user who changes the regional settings between two runs keeps every value: the next start
// reads the form the last close wrote, and the next close writes the new one.
TEST_F(SettingsRoundTripTest, AFileWrittenUnderAnotherRegionalFormatReadsBackWhole)
{
    const Settings closing{QStringLiteral("srv"), QStringLiteral("db.gdb"),
        wallClock(QDate(2010, 2, 13), QTime(3, 4, 5)), wallClock(QDate(2009, 4, 23), QTime(12, 0)),
        ScheduleMode::Interval, QStringLiteral("e:\\")};
    {
        ScopedVariable locale{"LC_ALL", "en_US.UTF-8"};
        save(closing);
        // The space before AM depends on the locale data in use: a plain blank in one set, the
        // narrow no-break space U+202F in the other.
        const ByLocaleData<QByteArray> written{
            "\r\n2/13/2010 3:04:05 AM\r\n", "\r\n2/13/2010 3:04:05\u202fAM\r\n"};
        ASSERT_TRUE(contentOf(path).contains(written.ofThisQt())) << contentOf(path).toStdString();
    }

    ScopedVariable locale{"LC_ALL", "ru_RU.UTF-8"};
    // The reader is Russian by now, but the file says 2/13/2010. The 13 can only be a day, so
    // taking day for month would not go unnoticed.
    const SettingsReading starting = load();

    EXPECT_EQ(controlsOf(starting.settings), controlsOf(closing));
    EXPECT_TRUE(starting.whole());

    save(starting.settings);
    EXPECT_EQ(contentOf(path),
        "srv\r\ndb.gdb\r\n13.02.2010 03:04:05\r\n23.04.2009 12:00:00\r\nALL\r\ne:\\\r\n");
}

} // namespace
