/*
 * Checks where the program keeps its per-user files and how it makes those folders. The path tests
 * run through tables, setting HOME and the XDG variables afresh for each row, and compare the
 * exact path that comes back. The folder tests work on a real temporary directory, where they
 * compare permission bits and the reason text that makeOwnerOnlyFolder() hands back through its
 * second argument.
 */
#include "common/UserFolders.h"

#include "support/ScopedVariable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// Qt reports the owner's rights and the current user's rights as separate flags. The tests compare
// the whole set for equality, so both groups have to be here for a folder the current user owns.
const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

TEST(UserFoldersTest, AnAbsoluteBaseElseTheDefaultUnderTheHome)
{
    // Only a base that starts at the root is used. "state" and "./state" would depend on the
    // working directory, so both give way to the default under the home.
    const struct {
        const char* base;
        const char* expected;
    } cases[] = {
        {"/srv/state", "/srv/state/dbbackup"},
        {"", "/home/u/.local/state/dbbackup"},
        {"state", "/home/u/.local/state/dbbackup"},
        {"./state", "/home/u/.local/state/dbbackup"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programFolderIn(QLatin1String(c.base), QStringLiteral("/home/u"),
                      QStringLiteral(".local/state")),
            QLatin1String(c.expected))
            << c.base;
}

// A run started with HOME unset or relative still finds the user's own home.
TEST(UserFoldersTest, TheHomeIsAnAbsoluteHomeVariableElseThePasswordDatabasesEntry)
{
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    // getpwuid() returns storage that a later call may overwrite, so the home is copied into a
    // QString before userHome() runs.
    const QString entry = QFile::decodeName(user->pw_dir);
    const struct {
        const char* home;
        QString expected;
    } cases[] = {
        {"/srv/someone", QStringLiteral("/srv/someone")},
        {nullptr, entry},
        {"", entry},
        {"relative/home", entry},
    };
    for (const auto& c : cases) {
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(userHome(), c.expected) << (c.home ? c.home : "unset");
    }
}

// The journal follows XDG_STATE_HOME; the place where runs coordinate follows nothing but the
// home, so that runs started from any environment meet there.
TEST(UserFoldersTest, TheStateFolderFollowsXdgStateHomeTheCoordinationFolderOnlyTheHome)
{
    const ScopedVariable home("HOME", "/home/u");
    const struct {
        const char* stateHome;
        const char* runtimeDir;
        const char* state;
    } cases[] = {
        {"/var/state", "/run/user/1000", "/var/state/dbbackup"},
        {nullptr, "/run/user/1000", "/home/u/.local/state/dbbackup"},
        {nullptr, nullptr, "/home/u/.local/state/dbbackup"},
        {"state", nullptr, "/home/u/.local/state/dbbackup"},
    };
    for (const auto& c : cases) {
        const ScopedVariable state("XDG_STATE_HOME", c.stateHome);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(userStateFolder(), QLatin1String(c.state))
            << (c.stateHome ? c.stateHome : "unset");
        // The expected path is the same in each row, including the first, where both XDG variables
        // are set and the state folder moves to /var/state.
        EXPECT_EQ(userCoordinationFolder(), QStringLiteral("/home/u/.local/state/dbbackup"));
    }
}

// Each test gets a temporary directory of its own, removed with the fixture. The assertion in
// SetUp() keeps a test body from running without one.
class OwnerOnlyFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
};

TEST_F(OwnerOnlyFolderTest, EachMissingFolderIsMadeForTheOwnerAloneAndAFolderThatExistsIsLeftAsItIs)
{
    // Wider than kOwnerOnly on purpose: if the existing folder were narrowed to the owner, the
    // comparison below would show it. The rights are set explicitly because what mkdir gives
    // depends on the umask.
    const QFile::Permissions shared =
        kOwnerOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("shared"))));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("shared")), shared));
    QString reason;

    // Three levels are missing here (a, b and dbbackup), so one call has to make them all, each
    // with the owner's rights alone.
    ASSERT_TRUE(makeOwnerOnlyFolder(dir.filePath(QStringLiteral("shared/a/b/dbbackup")), reason))
        << reason.toStdString();
    // Now the whole path exists, and that must count as success too.
    EXPECT_TRUE(makeOwnerOnlyFolder(dir.filePath(QStringLiteral("shared/a/b/dbbackup")), reason))
        << "made twice";

    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("shared"))).permissions(), shared);
    for (const char* made : {"shared/a", "shared/a/b", "shared/a/b/dbbackup"})
        EXPECT_EQ(QFileInfo(dir.filePath(QLatin1String(made))).permissions(), kOwnerOnly) << made;
    EXPECT_EQ(reason, QString());
}

// The reason names the path that stands in the way.
TEST_F(OwnerOnlyFolderTest, APathThroughAFileIsRefusedWithTheFileNamed)
{
    QFile file(dir.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The file is met once as the last part of the path and once as a parent. Both times the
    // reason must name the file, not the longer path that was asked for.
    for (const QString& path : {file.fileName(), file.fileName() + QStringLiteral("/dbbackup")}) {
        QString reason;
        EXPECT_FALSE(makeOwnerOnlyFolder(path, reason)) << path.toStdString();
        EXPECT_TRUE(reason.startsWith(
            QStringLiteral("the folder %1 cannot be made: ").arg(file.fileName())))
            << reason.toStdString();
        EXPECT_TRUE(QFileInfo(file.fileName()).isFile());
    }
}

} // namespace
