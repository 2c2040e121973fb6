#include "SettingsTestSupport.h"

#include "support/FileContent.h"
#include "support/LocaleData.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The settings file that a close with the design values writes, as the Debian 12 build (Qt 6.4)
// and the Debian 13 build (Qt 6.8) write it in one locale. Each build must read what either
// wrote: the user who moves to the other release keeps the schedule.
struct WrittenFile {
    const char* locale;
    ByLocaleData<QByteArray> content;
};

void PrintTo(const WrittenFile& file, std::ostream* out)
{
    *out << file.locale;
}

const WrittenFile writtenFiles[] = {
    {"ru_RU.UTF-8",
        {"localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n",
            "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 "
            "12:00:00\r\nIN\r\nc:\\\r\n"}},
    {"en_US.UTF-8",
        {"localhost\r\nBASE.GDB\r\n4/23/2009 10:00:00 PM\r\n4/23/2009 12:00:00 "
         "PM\r\nIN\r\nc:\\\r\n",
            "localhost\r\nBASE.GDB\r\n4/23/2009 10:00:00\u202fPM\r\n4/23/2009 "
            "12:00:00\u202fPM\r\nIN\r\nc:\\\r\n"}},
};

class SettingsExchangeTest : public ::testing::TestWithParam<WrittenFile> {
protected:
    ScopedVariable locale{"LC_ALL", GetParam().locale};
    QTemporaryDir dir;
    QString path = settingsFilePath(dir.path());

    static void expectLoadedAsDesigned(const QByteArray& content)
    {
        const SettingsReading reading = readSettings(content);
        EXPECT_EQ(controlsOf(reading.settings), designControls());
        EXPECT_TRUE(reading.whole());
    }
};

TEST_P(SettingsExchangeTest, ThisBuildWritesItsOwnFormAndReadsBoth)
{
    writeSettingsFile(path, writeSettings(settingsOf(designControls())));
    EXPECT_EQ(contentOf(path), GetParam().content.ofThisQt());

    {
        SCOPED_TRACE("as the Debian 12 build wrote it");
        expectLoadedAsDesigned(GetParam().content.older);
    }
    {
        SCOPED_TRACE("as the Debian 13 build wrote it");
        expectLoadedAsDesigned(GetParam().content.newer);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, SettingsExchangeTest, ::testing::ValuesIn(writtenFiles));

} // namespace
