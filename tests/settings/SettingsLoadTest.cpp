#include "RecordingSettingsView.h"
#include "SettingsTestSupport.h"

#include "support/ExpectedTexts.h"
#include "support/FileContent.h"

#include "settings/SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A file's content, and what the window shows after loading it under the given locale.
struct LoadCase {
    const char* name;
    QByteArray content;
    std::function<void(Controls&)> change; // applied to the design values
    bool failureMessage;
    const char* locale = "ru_RU.UTF-8";
};

QDateTime dayZero(const QTime& time) { return wallClock(QDate(1899, 12, 30), time); }

const QString kLongPath = QStringLiteral("d:\\") + QString(400, u'x') + QStringLiteral("\\BASE.GDB");

void loadAll(Controls& c)
{
    c = {"srv", "db.gdb", wallClock(QDate(2010, 2, 1), QTime(3, 4, 5)),
         wallClock(QDate(2011, 12, 31), QTime(6, 7, 8)), false, true, "d:\\backup\\"};
}

const QByteArray kRussianFile = "srv\r\ndb.gdb\r\n01.02.2010 03:04:05\r\n31.12.2011 06:07:08\r\nALL\r\nd:\\backup\\\r\n";

// Exactly `size` bytes: the six lines, then lines the loading ignores.
QByteArray fileOfSize(qsizetype size)
{
    QByteArray file = kRussianFile;
    file += QByteArray(size - file.size() - 2, 'x') + "\r\n";
    return file;
}

const LoadCase kLoadCases[] = {
    {"CrLf", "srv\r\ndb.gdb\r\n01.02.2010 03:04:05\r\n31.12.2011 06:07:08\r\nALL\r\nd:\\backup\\\r\n",
     loadAll, false},
    {"LoneLf", "srv\ndb.gdb\n01.02.2010 03:04:05\n31.12.2011 06:07:08\nALL\nd:\\backup\\\n", loadAll,
     false},
    {"LoneCr", "srv\rdb.gdb\r01.02.2010 03:04:05\r31.12.2011 06:07:08\rALL\rd:\\backup\\", loadAll,
     false},
    {"LinesAfterTheSixthIgnored",
     "srv\r\ndb.gdb\r\n01.02.2010 03:04:05\r\n31.12.2011 06:07:08\r\nALL\r\nd:\\backup\\\r\nmore\r\n",
     loadAll, false},
    {"ModeIn", "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\ne:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
         c.folder = "e:\\";
     },
     false},
    {"ModeLowerCaseSelectsNone", "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nin\r\ne:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
         c.dailySelected = false;
         c.folder = "e:\\";
     },
     false},
    {"ModeWithTrailingBlankSelectsNone",
     "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN \r\ne:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
         c.dailySelected = false;
         c.folder = "e:\\";
     },
     false},
    {"FiveLinesWrittenWithoutMode", "a\r\nb\r\n23.04.2009 21:00:00\r\n23.04.2009 11:00:00\r\nc:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
         c.dailyTime = wallClock(QDate(2009, 4, 23), QTime(21, 0));
         c.interval = wallClock(QDate(2009, 4, 23), QTime(11, 0));
         c.dailySelected = false;
         c.folder.clear();
     },
     false},
    {"TwoLines", "a\r\nb\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
     },
     true},
    {"BadInterval", "a\r\nb\r\n01.02.2010 03:04:05\r\n12:00:00 PM\r\nALL\r\ne:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
         c.dailyTime = wallClock(QDate(2010, 2, 1), QTime(3, 4, 5));
     },
     true},
    {"EmptyFile", "",
     [](Controls& c) {
         c.server.clear();
         c.database.clear();
     },
     true},
    {"FourLines", "a\r\nb\r\n01.02.2010 03:04:05\r\n01.02.2010 06:07:08\r\n",
     [](Controls& c) {
         c = {"a", "b", wallClock(QDate(2010, 2, 1), QTime(3, 4, 5)),
              wallClock(QDate(2010, 2, 1), QTime(6, 7, 8)), false, false, ""};
     },
     false},
    {"DateAloneIsMidnight", "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009\r\nIN\r\nc:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
         c.interval = wallClock(QDate(2009, 4, 23), QTime(0, 0));
     },
     false},
    {"TimeAloneIsDayZero", "a\r\nb\r\n22:30:00\r\n01:00:00\r\nIN\r\nc:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
         c.dailyTime = dayZero(QTime(22, 30));
         c.interval = dayZero(QTime(1, 0));
     },
     false},
    {"LongPath",
     "a\r\n" + kLongPath.toUtf8() + "\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = kLongPath;
     },
     false},
    {"CyrillicTexts",
     u8"сервер\r\nд:\\базы\\БАЗА.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nALL\r\nд:\\копии\\\r\n",
     [](Controls& c) {
         c.server = QStringLiteral("сервер");
         c.database = QStringLiteral("д:\\базы\\БАЗА.GDB");
         c.dailySelected = false;
         c.intervalSelected = true;
         c.folder = QStringLiteral("д:\\копии\\");
     },
     false},
    {"BlanksAndQuotesKept", " a \r\n\"b;c=d\"\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\n  \r\n",
     [](Controls& c) {
         c.server = " a ";
         c.database = "\"b;c=d\"";
         c.folder = "  ";
     },
     false},
    // As a person writes them: blanks around, one-digit day, month and hour, no seconds.
    {"HandWrittenTimes", "srv\r\ndb.gdb\r\n  1.2.2010 3:04:05 \r\n31.12.2011 6:07\r\nALL\r\nd:\\backup\\\r\n",
     [](Controls& c) {
         loadAll(c);
         c.interval = wallClock(QDate(2011, 12, 31), QTime(6, 7));
     },
     false},
    {"HandWrittenTimeAlone", "a\r\nb\r\n22:00\r\n\t1:30:00\r\nIN\r\nc:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
         c.dailyTime = dayZero(QTime(22, 0));
         c.interval = dayZero(QTime(1, 30));
     },
     false},
    // A file written under another locale: the forms the program writes elsewhere still read.
    {"RussianFileReadUnderC", kRussianFile, loadAll, false, "C"},
    {"RussianFileReadUnderEnUs", kRussianFile, loadAll, false, "en_US.UTF-8"},
    {"CFileReadUnderRussian",
     "srv\r\ndb.gdb\r\n2010-02-01 03:04:05\r\n2011-12-31 06:07:08\r\nALL\r\nd:\\backup\\\r\n", loadAll, false},
    {"TimeAloneReadUnderEnUs", "a\r\nb\r\n22:00:00\r\n12:00:00\r\nIN\r\nc:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
         c.dailyTime = dayZero(QTime(22, 0));
         c.interval = dayZero(QTime(12, 0));
     },
     false, "en_US.UTF-8"},
    // The American form is not among the others: read under ru_RU it still fails.
    {"AmericanFileReadUnderRussian",
     "a\r\nb\r\n2/1/2010 3:04:05 AM\r\n12/31/2011 6:07:08 AM\r\nALL\r\ne:\\\r\n",
     [](Controls& c) {
         c.server = "a";
         c.database = "b";
     },
     true},
    {"AmericanFileReadUnderEnUs",
     "srv\r\ndb.gdb\r\n2/1/2010 3:04:05 AM\r\n12/31/2011 6:07:08 AM\r\nALL\r\nd:\\backup\\\r\n", loadAll, false,
     "en_US.UTF-8"},
    {"OneMiB", fileOfSize(1024 * 1024), loadAll, false},
    // No settings file is that large; nothing of it is loaded.
    {"LargerThanOneMiB", fileOfSize(1024 * 1024 + 1), [](Controls&) {}, true},
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class SettingsLoadTest : public SettingsFileTest<::testing::TestWithParam<LoadCase>> {};

TEST_P(SettingsLoadTest, SetsTheControlsFromTheLinesThenEmptiesTheLog)
{
    const LoadCase& c = GetParam();
    const ScopedEnv caseLocale{"LC_ALL", c.locale};
    ASSERT_TRUE(writeContent(path, c.content));

    loadSettings(view, path);

    Controls expected = designControls();
    c.change(expected);
    EXPECT_EQ(view.controls, expected);
    if (c.failureMessage) {
        EXPECT_EQ(view.messages, QStringList{kSettingsReadFailure});
        // The box is shown while the file's text is still in the log; a file too large never
        // reaches it.
        const QString logged = c.content.size() > 1024 * 1024 ? QString() : QString::fromUtf8(c.content);
        EXPECT_EQ(view.logWhileMessageShown, QStringList{logged});
    } else {
        EXPECT_TRUE(view.messages.isEmpty());
    }
    EXPECT_TRUE(view.log.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& row) {
                             return std::string(row.param.name);
                         });

class SettingsLoadWithoutFileTest : public SettingsFileTest<> {
protected:
    void expectUntouched()
    {
        EXPECT_EQ(view.controls, designControls());
        EXPECT_TRUE(view.messages.isEmpty());
        EXPECT_TRUE(view.log.isEmpty());
    }
};

TEST_F(SettingsLoadWithoutFileTest, KeepsTheDesignValuesSilently)
{
    loadSettings(view, path);
    expectUntouched();
}

TEST_F(SettingsLoadWithoutFileTest, TakesAFolderOfThatNameForNoFile)
{
    ASSERT_TRUE(QDir().mkdir(path));
    loadSettings(view, path);
    expectUntouched();
}

TEST_F(SettingsLoadWithoutFileTest, ReportsAFileThatCannotBeOpenedWithItsPathAndReason)
{
    ASSERT_TRUE(writeContent(path, "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nALL\r\ne:\\\r\n"));

    std::string error;
    {
        ScopedNoFreeDescriptor noDescriptor;
        try {
            loadSettings(view, path);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
    }

    const QString message = QString::fromLocal8Bit(error);
    EXPECT_TRUE(message.contains(path)) << error;
    EXPECT_TRUE(message.contains(QStringLiteral("Too many open files"))) << error;
    expectUntouched();
}

} // namespace
