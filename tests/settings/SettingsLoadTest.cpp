#include "SettingsLoadCases.h"
#include "SettingsTestSupport.h"

#include "support/ExpectedTexts.h"
#include "support/FileContent.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

class SettingsLoadTest : public SettingsFileTest<::testing::TestWithParam<LoadCase>> {};

// What a start reads from a file, over the values the window held before.
TEST_P(SettingsLoadTest, TakesEachLineThatReadsAndKeepsTheHeldValueOfEachOther)
{
    const LoadCase& c = GetParam();
    const ScopedVariable caseLocale{"LC_ALL", c.locale};
    ASSERT_TRUE(writeContent(path, c.content));
    const std::optional<QByteArray> content = readSettingsFile(path);
    ASSERT_TRUE(content.has_value());

    const SettingsReading reading = readSettings(*content, settingsOf(designControls()));

    Controls expected = designControls();
    c.change(expected);
    EXPECT_EQ(controlsOf(reading.settings), expected);
    EXPECT_EQ(reading.whole(), !c.failureMessage);
    EXPECT_EQ(reading.fileFault != SettingsReading::FileFault::None, c.refusedWhole);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLoadTest, ::testing::ValuesIn(kLoadCases),
    [](const ::testing::TestParamInfo<LoadCase>& row) { return std::string(row.param.name); });

// What the command line tells its user comes from here: each line that did not read, and why.
TEST(SettingsReadingTest, NamesTheLinesThatDidNotReadAndWhy)
{
    using Fault = SettingsReading::LineFault;
    using File = SettingsReading::FileFault;
    const struct {
        const char* name;
        QByteArray content;
        File file;
        int lineCount;
        QList<SettingsReading::Line> lines;
    } cases[] = {
        {"whole", kRussianFile, File::None, 6, {}},
        {"empty", "", File::None, 0, {{3, Fault::NotDateTime}, {4, Fault::NotDateTime}}},
        {"two lines", "a\nb\n", File::None, 2, {{3, Fault::NotDateTime}, {4, Fault::NotDateTime}}},
        {"cp1251 and a bad time", "\xf1\xe5\xf0\xe2\xe5\xf0\nb\nnoon\n22:00:00\nIN\n/\xea/\nmore\n",
            File::None, 7, {{1, Fault::NotText}, {3, Fault::NotDateTime}, {6, Fault::NotText}}},
        {"UTF-16", QByteArray("\xfe\xff\0a\0\n", 6), File::Utf16, 0, {}},
        {"over 1 MiB", fileOfSize(1024 * 1024 + 1), File::TooLarge, 0, {}},
    };
    ScopedVariable locale{"LC_ALL", "ru_RU.UTF-8"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);

        const SettingsReading reading = readSettings(c.content);

        EXPECT_EQ(reading.fileFault, c.file);
        EXPECT_EQ(reading.lineCount, c.lineCount);
        EXPECT_EQ(reading.lines, c.lines);
    }
}

// The file as the start finds it, before any line is read.
class SettingsFileReadTest : public SettingsFileTest<> {
protected:
    std::string readError()
    {
        try {
            readSettingsFile(path);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(SettingsFileReadTest, FindsNoFileWhereThereIsNoneOrAFolderOfThatName)
{
    EXPECT_EQ(readSettingsFile(path), std::nullopt);
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_EQ(readSettingsFile(path), std::nullopt);
}

// Reading a file of gigabytes would take the whole memory before the size could refuse it.
TEST_F(SettingsFileReadTest, ReadsNoFurtherThanOneBytePastTheLargestSettingsFile)
{
    const QByteArray large(kLargestSettingsFile + 4096, 'x');
    ASSERT_TRUE(writeContent(path, large));

    const std::optional<QByteArray> content = readSettingsFile(path);

    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(*content, large.left(kLargestSettingsFile + 1));
    EXPECT_EQ(readSettings(*content).fileFault, SettingsReading::FileFault::TooLarge);
}

TEST_F(SettingsFileReadTest, ReportsAFileThatCannotBeOpenedWithItsPathAndReason)
{
    ASSERT_TRUE(writeContent(
        path, "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nALL\r\ne:\\\r\n"));

    std::string error;
    {
        ScopedNoFreeDescriptor noDescriptor;
        error = readError();
    }

    EXPECT_EQ(QString::fromLocal8Bit(error),
        QStringLiteral("%1 \"%2\": %3").arg(kCannotOpenSettings, path, qt_error_string(EMFILE)));
}

// A FIFO would hold the start until some program wrote into it, and nothing else in its place is
// a settings file either.
TEST_F(SettingsFileReadTest, RefusesAFifoWithoutWaitingForAWriter)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    EXPECT_EQ(QString::fromLocal8Bit(readError()),
        QStringLiteral("%1 \"%2\": это именованный канал, а не файл")
            .arg(kCannotOpenSettings, path));
}

} // namespace
