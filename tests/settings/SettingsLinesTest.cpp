/*
 * Pins down how settings text is cut into lines, how one line is looked up by number, and where
 * the settings file lies. One table of cases drives two parameterised tests, so text and its UTF-8
 * bytes must split alike.
 */
#include "settings/SettingsLines.h"

#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    QString text;
    QStringList lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, EndsALineAtCrLfLoneCrAndLoneLf)
{
    EXPECT_EQ(splitLines(GetParam().text), GetParam().lines);
}

// The file's bytes split line for line as its text does, so that a line's bytes can be judged.
TEST_P(SplitLinesTest, SplitsTheBytesOfTheTextIntoTheSameLines)
{
    // Encoding line by line is valid because UTF-8 never uses the CR or LF byte inside a
    // multi-byte character.
    QList<QByteArray> expected;
    for (const QString& line : GetParam().lines)
        expected.append(line.toUtf8());
    EXPECT_EQ(splitLines(GetParam().text.toUtf8()), expected);
}

// A break ends a line and opens none after it: "\n\nc\n\n" gives four lines, the last ended by the
// final "\n". Names become test name suffixes, so they must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(Cases, SplitLinesTest,
    ::testing::Values(SplitCase{"Empty", QString(), {}},
        SplitCase{"NoBreak", QStringLiteral("a"), {"a"}},
        SplitCase{"CrLf", QStringLiteral("a\r\nb\r\n"), {"a", "b"}},
        SplitCase{"LoneLf", QStringLiteral("a\nb\n"), {"a", "b"}},
        SplitCase{"LoneCr", QStringLiteral("a\rb\r"), {"a", "b"}},
        SplitCase{"Mixed", QStringLiteral("a\rb\nc\r\nd"), {"a", "b", "c", "d"}},
        SplitCase{"LfThenCrIsTwoBreaks", QStringLiteral("a\n\rb"), {"a", "", "b"}},
        SplitCase{"CrBeforeCrLfIsTwoBreaks", QStringLiteral("a\r\r\nb"), {"a", "", "b"}},
        SplitCase{"OnlyABreak", QStringLiteral("\r\n"), {""}},
        SplitCase{"EmptyLinesKept", QStringLiteral("\n\nc\n\n"), {"", "", "c", ""}},
        SplitCase{"BlanksKept", QStringLiteral(" a \t\r\n b"), {" a \t", " b"}},
        SplitCase{"Cyrillic", QStringLiteral("сервер\rбаза\r\n"),
            {QStringLiteral("сервер"), QStringLiteral("база")}}),
    [](const ::testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

TEST(LineAtTest, GivesEmptyTextForALineTheFileDoesNotHave)
{
    const QStringList lines{"one", "two"};
    // Numbers count from one, so 3 is the first past the end here.
    EXPECT_EQ(lineAt(lines, 1), "one");
    EXPECT_EQ(lineAt(lines, 2), "two");
    EXPECT_TRUE(lineAt(lines, 3).isEmpty());
    EXPECT_TRUE(lineAt(QStringList(), 1).isEmpty());
    const QList<QByteArray> bytes{"one", "two"};
    EXPECT_EQ(lineAt(bytes, 2), "two");
    // Stricter than isEmpty(), since an empty QByteArray need not be null.
    EXPECT_TRUE(lineAt(bytes, 3).isNull());
}

TEST(SettingsFilePathTest, IsTheFileSetingsIniInTheProgramFolder)
{
    EXPECT_EQ(settingsFilePath(QStringLiteral("/opt/dbbackup")), "/opt/dbbackup/setings.ini");
    // The root already ends in a slash, which must not be doubled.
    EXPECT_EQ(settingsFilePath(QStringLiteral("/")), "/setings.ini");
}

} // namespace
