#include "verify/ServerFiles.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

// Only a server on this machine lets the verify look at the backup file and the scratch here.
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

} // namespace
