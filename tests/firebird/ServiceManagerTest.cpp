#include "ExpectError.h"

#include "firebird/ServiceManager.h"

#include <gtest/gtest.h>

namespace {

const char kMissingLibrary[] = "/nonexistent/gds32.so";

TEST(ServiceManagerAddressTest, FollowsTheProtocol)
{
    EXPECT_EQ(fb::serviceManagerAddress(fb::Protocol::TCP, "db.example"), "db.example:service_mgr");
    EXPECT_EQ(fb::serviceManagerAddress(fb::Protocol::TCP, "localhost/3051"), "localhost/3051:service_mgr");
    EXPECT_EQ(fb::serviceManagerAddress(fb::Protocol::Local, "db.example"), "service_mgr");
    EXPECT_EQ(fb::serviceManagerAddress(fb::Protocol::Local, ""), "service_mgr");
}

TEST(ServiceManagerTest, ChoosingLocalEmptiesTheServerName)
{
    fb::ServiceManager service(kMissingLibrary);
    EXPECT_EQ(service.protocol(), fb::Protocol::TCP);
    service.setServerName("db.example");
    service.setProtocol(fb::Protocol::Local);
    EXPECT_EQ(service.protocol(), fb::Protocol::Local);
    EXPECT_EQ(service.serverName(), "");
    service.setProtocol(fb::Protocol::TCP);
    service.setServerName("db.example");
    EXPECT_EQ(service.serverName(), "db.example");
}

TEST(ServiceManagerTest, RefusesWhatNeedsAnAttachmentOrAServerName)
{
    fb::ServiceManager service(kMissingLibrary);
    service.setParams({"user_name=SYSDBA", "password=x"});
    expectRefusal([&] { service.attach(); }, "Server Name Missing");
    expectRefusal([&] { service.start("\x01"); }, "Cannot perform operation -- service is not attached");
    expectRefusal([&] { service.nextLine(); }, "Cannot perform operation -- service is not attached");
    EXPECT_NO_THROW(service.detach());
    EXPECT_FALSE(service.active());
    EXPECT_FALSE(service.eof());
}

TEST(ServiceManagerTest, AttachFailsWhenTheLibraryCannotBeLoaded)
{
    for (fb::Protocol protocol : {fb::Protocol::TCP, fb::Protocol::Local}) {
        fb::ServiceManager service(kMissingLibrary);
        service.setProtocol(protocol);
        service.setServerName(protocol == fb::Protocol::TCP ? "localhost" : "");
        service.setParams({"user_name=SYSDBA", "password=x"});
        expectRefusal([&] { service.attach(); }, "Can't load library /nonexistent/gds32.so ");
        EXPECT_FALSE(service.active());
    }
}

TEST(ServiceManagerTest, AttachRefusesParamsThatDoNotFit)
{
    fb::ServiceManager service(kMissingLibrary);
    service.setServerName("localhost");
    service.setParams({"user_name=SYSDBA", "password=" + std::string(256, 'p')});
    expectRefusal([&] { service.attach(); }, "Parameter too long: password");
    EXPECT_FALSE(service.active());
}

} // namespace
