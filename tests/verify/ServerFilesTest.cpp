#include "verify/ServerFiles.h"

#include "support/BackupBytes.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only a server on this machine lets the verify look for evidence that its files are here.
TEST(ServerFilesTest, KnowsWhichServerNamesMeanThisMachine)
{
    const struct {
        QString server;
        bool here;
    } cases[] = {
        {QStringLiteral("localhost"), true},
        {QStringLiteral("LocalHost/3051"), true},
        {QStringLiteral("127.0.0.1/3050"), true},
        {QStringLiteral("127.0.1.1"), true},
        {QStringLiteral("::1"), true},
        {QStringLiteral("[::1]/3051"), true},
        {QSysInfo::machineHostName() + QStringLiteral("/3050"), true},
        {QStringLiteral("db1/3051"), false},
        {QStringLiteral("10.0.0.7"), false},
        {QStringLiteral("localhost.example.com"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverIsThisMachine(c.server), c.here) << c.server.toStdString();
}

// Another machine's files are never looked at here, unless the user says the server sees this
// machine's: then they are, whatever its name. Neither asks the server anything.
TEST(ServerFilesTest, TheUsersWordAloneLetsAnotherMachinesFileBeJudgedHere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString backup = dir.filePath(QStringLiteral("x.gbk"));
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BackupBytes::smallestWhole());
    file.close();
    const QString missing = dir.filePath(QStringLiteral("missing.fdb"));

    ServerFiles remote(QStringLiteral("db1/3051"), QStringLiteral("SYSDBA"), QStringLiteral("pw"));
    EXPECT_FALSE(remote.checkStructure(backup).has_value());
    EXPECT_FALSE(remote.exists(backup).has_value());

    ServerFiles claimed(QStringLiteral("db1/3051"), QStringLiteral("SYSDBA"), QStringLiteral("pw"),
        ServerFiles::Sharing::Claimed);
    const std::optional<BackupFileVerdict> verdict = claimed.checkStructure(backup);
    ASSERT_TRUE(verdict.has_value());
    EXPECT_EQ(verdict->kind, BackupFileVerdict::Kind::Whole) << verdict->reason;
    EXPECT_EQ(claimed.exists(backup), std::optional<bool>(true));
    EXPECT_EQ(claimed.exists(missing), std::optional<bool>(false));
}

} // namespace
