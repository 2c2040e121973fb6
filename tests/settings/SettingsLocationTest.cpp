#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

struct LocationCase {
    const char* name;
    bool writable;
    QString xdgConfigHome;
    QString expected;
};

TEST(SettingsLocationTest, FolderFollowsWhetherTheProgramFolderIsWritable)
{
    const LocationCase cases[] = {
        {"portable copy", true, "/home/u/cfg", "/opt/tool"},
        {"installed, XDG set", false, "/home/u/cfg", "/home/u/cfg/dbbackup"},
        {"installed, XDG unset", false, "", "/home/u/.config/dbbackup"},
        {"installed, XDG relative", false, "cfg", "/home/u/.config/dbbackup"},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settingsFolder("/opt/tool", c.writable, c.xdgConfigHome, "/home/u"), c.expected);
    }
}

TEST(SettingsLocationTest, AProgramInAWritableFolderKeepsTheFileBesideItself)
{
    // The build folder is writable, as a portable copy's folder is; the current directory
    // plays no part.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(settingsLocationForThisProgram(),
              QCoreApplication::applicationDirPath() + "/setings.ini");
    QDir::setCurrent(before);
}

} // namespace
