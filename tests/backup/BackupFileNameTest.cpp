/*
 * Checks the path backupFileName builds from a folder, a moment and a set of regional formats.
 * Each table row becomes one test, whose body sets the row's time on a fixed day and compares the
 * result with the row's expected text. The date part follows the row's date format with unfit
 * characters replaced, while hour and minute come without leading zeros and without seconds. A new
 * case therefore needs just a new row.
 */
#include "support/LocaleData.h"
#include "support/QtPrinters.h"

#include "backup/BackupRun.h"

#include <gtest/gtest.h>

namespace {

struct FileNameCase {
    const char* name;
    QString folder;
    regional::Formats formats;
    QTime time;
    // Must stay declared before expectedWithNewerData, whose default copies it: members are
    // initialized in order of declaration. A row that leaves out the last value thus expects one
    // name under either locale data.
    QString expected;
    // Where Qt 6.8's locale data gives another name than Qt 6.4's.
    QString expectedWithNewerData = expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FileNameCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FileNameCase& c, std::ostream* out)
{
    *out << c.name;
}

class BackupFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(BackupFileNameTest, JoinsFolderPrefixDateHourAndMinute)
{
    const FileNameCase& c = GetParam();
    // Day 27 cannot be a month, so a swapped day and month shows in the name.
    const QDateTime now = regional::wallClock(QDate(2011, 10, 27), c.time);
    // The outer parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(backupFileName(c.folder, now, c.formats),
        (ByLocaleData<QString>{c.expected, c.expectedWithNewerData}.ofThisQt()));
}

// The 41 seconds must leave no trace in a name: 18:28:41 gives 18-28. Defined before the table,
// which copies it during start-up in order of definition.
const QTime kEvening(18, 28, 41);

// Characters are replaced one for one, without merging: the ten quoted ones in
// NoCharacterAFileNameCannotHoldStays give ten dashes between 27 and 10. In the Hungarian row each
// full stop gives a dash and each blank an underscore, hence "-_" after year and month.
const FileNameCase kFileNameCases[] = {
    {"RussianFullStops", QStringLiteral("d:\\backup\\"), regional::formatsFor("ru_RU.UTF-8"),
        kEvening, QStringLiteral("d:\\backup\\back_up27-10-2011_18-28.gbk")},
    // A folder without its final separator gets one of the server's kind, judged by the folder's
    // own form; joined straight, the file would land in the folder above.
    {"WindowsFolderGetsABackslash", QStringLiteral("d:\\backup"),
        regional::formatsFor("ru_RU.UTF-8"), kEvening,
        QStringLiteral("d:\\backup\\back_up27-10-2011_18-28.gbk")},
    {"DriveLetterAloneMeansWindows", QStringLiteral("d:backup"),
        regional::formatsFor("ru_RU.UTF-8"), kEvening,
        QStringLiteral("d:backup\\back_up27-10-2011_18-28.gbk")},
    {"WindowsFolderWrittenWithSlashes", QStringLiteral("d:/backup"),
        regional::formatsFor("ru_RU.UTF-8"), kEvening,
        QStringLiteral("d:/backup\\back_up27-10-2011_18-28.gbk")},
    {"WindowsFolderEndingInASlashStays", QStringLiteral("d:/backup/"),
        regional::formatsFor("ru_RU.UTF-8"), kEvening,
        QStringLiteral("d:/backup/back_up27-10-2011_18-28.gbk")},
    {"WindowsShare", QStringLiteral("\\\\host\\copies"), regional::formatsFor("ru_RU.UTF-8"),
        kEvening, QStringLiteral("\\\\host\\copies\\back_up27-10-2011_18-28.gbk")},
    {"PosixFolderGetsASlash", QStringLiteral("/srv/copies"), regional::formatsFor("ru_RU.UTF-8"),
        kEvening, QStringLiteral("/srv/copies/back_up27-10-2011_18-28.gbk")},
    {"BackslashInAPosixNameIsNoSeparator", QStringLiteral("/srv/a\\"),
        regional::formatsFor("ru_RU.UTF-8"), kEvening,
        QStringLiteral("/srv/a\\/back_up27-10-2011_18-28.gbk")},
    {"SingleDigitHourAndMinute", QStringLiteral("/srv/"), regional::formatsFor("ru_RU.UTF-8"),
        QTime(9, 5), QStringLiteral("/srv/back_up27-10-2011_9-5.gbk")},
    {"Midnight", QStringLiteral("/srv/"), regional::formatsFor("ru_RU.UTF-8"), QTime(0, 0),
        QStringLiteral("/srv/back_up27-10-2011_0-0.gbk")},
    {"SlashesBecomeDashes", QStringLiteral("/srv/"), regional::formatsFor("en_US.UTF-8"), kEvening,
        QStringLiteral("/srv/back_up10-27-2011_18-28.gbk")},
    {"NoCharacterAFileNameCannotHoldStays", QStringLiteral("/srv/"),
        regional::Formats{
            QStringLiteral("dd'") + QChar(0) + QStringLiteral("\\<>\"|?*\t\x7f'MM/yyyy"),
            QStringLiteral("HH:mm:ss")},
        kEvening, QStringLiteral("/srv/back_up27----------10-2011_18-28.gbk")},
    {"NarrowNoBreakSpaceStays", QStringLiteral("/srv/"),
        regional::Formats{QStringLiteral("dd\u202fMM\u202fyyyy"), QStringLiteral("HH:mm:ss")},
        kEvening, QStringLiteral("/srv/back_up27\u202f10\u202f2011_18-28.gbk")},
    {"BlanksBecomeUnderscoresAfterFullStops", QStringLiteral("/srv/"),
        regional::formatsFor("hu_HU"), kEvening,
        QStringLiteral("/srv/back_up2011-_10-_27-_18-28.gbk")},
    // The narrow no-break space of the newer data is no blank.
    {"OtherCharactersStay", QStringLiteral("/srv/"), regional::formatsFor("bg_BG"), kEvening,
        QStringLiteral("/srv/back_up27-10-2011_г-_18-28.gbk"),
        QStringLiteral("/srv/back_up27-10-2011\u202fг-_18-28.gbk")},
    {"ColonsBecomeDashes", QStringLiteral("/srv/"),
        regional::Formats{QStringLiteral("dd:MM:yyyy"), QStringLiteral("HH:mm:ss")}, kEvening,
        QStringLiteral("/srv/back_up27-10-2011_18-28.gbk")},
    {"NeutralLocale", QStringLiteral("/srv/"), regional::formatsFor("C"), kEvening,
        QStringLiteral("/srv/back_up2011-10-27_18-28.gbk")},
};

// The row's name becomes part of the test's name, so it must be unique in the table and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BackupFileNameTest, ::testing::ValuesIn(kFileNameCases),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
