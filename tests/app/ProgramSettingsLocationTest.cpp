#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/ProgramUnderTest.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <signal.h>

namespace {

// Written by hand; only a window that read it writes it back in its own form.
const QByteArray kHandWritten = "srv/3050\n/data/base.fdb\n 1.2.2020 9:05 \n0:10\nALL\n/backups/\n";
const QByteArray kAsTheWindowHeldIt = "srv/3050\r\n/data/base.fdb\r\n01.02.2020 "
                                      "09:05:00\r\n30.12.1899 00:10:00\r\nALL\r\n/backups/\r\n";

enum class Written { Beside, InTheUsersFolder, Refused };

struct Place {
    const char* name;
    bool fileBeside;
    bool folderWritable;
    bool fileWritable;
    Written written;
};

void PrintTo(const Place& place, std::ostream* out)
{
    *out << place.name;
}

class ProgramSettingsLocationTest : public ::testing::TestWithParam<Place> {};

// The real program, as an ordinary user for whom permissions hold, closed by SIGTERM as its
// close button closes it.
TEST_P(ProgramSettingsLocationTest, TheFileBesideTheProgramIsItsSettingsFileWhereverItMayBeWritten)
{
    const Place& place = GetParam();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("program"));
    ProgramUnderTest program(folder, scratch.filePath(QStringLiteral("home")));
    if (place.fileBeside) {
        ASSERT_TRUE(writeContent(program.settingsBeside(), kHandWritten));
        ProgramUnderTest::setWritableByRunner(program.settingsBeside(), place.fileWritable);
    } else {
        // A file in the user's folder, which a program that may keep its own beside itself
        // never reads.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(program.userSettings()).path()));
        ASSERT_TRUE(writeContent(program.userSettings(), kHandWritten));
    }
    ProgramUnderTest::setWritableByRunner(folder, place.folderWritable);

    program.start();
    ASSERT_TRUE(program.waitUntilCatching(SIGTERM, 30000)) << program.output().toStdString();
    program.sendSignal(SIGTERM);

    switch (place.written) {
    case Written::Beside:
        ASSERT_TRUE(program.waitForEnd(10000));
        EXPECT_TRUE(program.endedWithStatusZero()) << program.output().toStdString();
        EXPECT_EQ(contentOf(program.settingsBeside()),
            place.fileBeside ? kAsTheWindowHeldIt : kDesignSettingsFile);
        if (!place.fileBeside) {
            EXPECT_EQ(contentOf(program.userSettings()), kHandWritten);
        }
        break;
    case Written::InTheUsersFolder:
        ASSERT_TRUE(program.waitForEnd(10000));
        EXPECT_TRUE(program.endedWithStatusZero()) << program.output().toStdString();
        EXPECT_EQ(contentOf(program.userSettings()), kAsTheWindowHeldIt);
        EXPECT_FALSE(QFileInfo::exists(program.settingsBeside()));
        break;
    case Written::Refused:
        // The box of the general error handler; its text reaches the journal. The window stays.
        EXPECT_TRUE(program.waitForJournal(kCannotWriteSettings
                + QStringLiteral(" \"%1\": %2")
                      .arg(program.settingsBeside(), qt_error_string(EACCES)),
            10000))
            << program.output().toStdString();
        EXPECT_TRUE(program.running());
        EXPECT_EQ(contentOf(program.settingsBeside()), kHandWritten);
        break;
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("setings")),
        place.fileBeside || place.written == Written::Beside
            ? QStringList{QStringLiteral("setings.ini")}
            : QStringList());
    ProgramUnderTest::setWritableByRunner(folder, true);
}

INSTANTIATE_TEST_SUITE_P(Places, ProgramSettingsLocationTest,
    ::testing::Values(Place{"BesideInAWritableFolder", true, true, true, Written::Beside},
        Place{"BesideInAReadOnlyFolder", true, false, true, Written::Beside},
        Place{"ReadOnlyFileInAReadOnlyFolder", true, false, false, Written::Refused},
        Place{"ReadOnlyFileInAWritableFolder", true, true, false, Written::Refused},
        Place{"NoneInAWritableFolder", false, true, true, Written::Beside},
        Place{"NoneInAReadOnlyFolder", false, false, true, Written::InTheUsersFolder}),
    [](const ::testing::TestParamInfo<Place>& row) { return std::string(row.param.name); });

} // namespace
