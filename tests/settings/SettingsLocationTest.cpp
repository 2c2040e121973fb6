/*
 * Checks which folder holds the settings. settingsFolder gets every fact as an argument, so a
 * table of cases drives it, while the second test asks settingsLocationForThisProgram about the
 * running test binary itself.
 */
#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

struct LocationCase {
    const char* name;
    bool fileBeside;
    bool writable;
    QString xdgConfigHome;
    QString expected;
};

TEST(SettingsLocationTest, FolderFollowsTheFileBesideTheProgramThenWhetherItsFolderIsWritable)
{
    // Either flag alone is enough for the program's own folder. With both false the home side
    // decides, and there a relative XDG value such as "cfg" is passed over just like an empty one.
    const LocationCase cases[] = {
        {"portable copy", false, true, "/home/u/cfg", "/opt/tool"},
        {"portable copy with its file", true, true, "/home/u/cfg", "/opt/tool"},
        {"read-only copy with its file", true, false, "/home/u/cfg", "/opt/tool"},
        {"installed, XDG set", false, false, "/home/u/cfg", "/home/u/cfg/dbbackup"},
        {"installed, XDG unset", false, false, "", "/home/u/.config/dbbackup"},
        {"installed, XDG relative", false, false, "cfg", "/home/u/.config/dbbackup"},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settingsFolder("/opt/tool", c.fileBeside, c.writable, c.xdgConfigHome, "/home/u"),
            c.expected);
    }
}

TEST(SettingsLocationTest, AProgramInAWritableFolderKeepsTheFileBesideItself)
{
    // The build folder is writable, as a portable copy's folder is; the current directory
    // plays no part.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(
        settingsLocationForThisProgram(), QCoreApplication::applicationDirPath() + "/setings.ini");
    // The current directory belongs to the whole process, so later tests would inherit the change.
    QDir::setCurrent(before);
}

} // namespace
