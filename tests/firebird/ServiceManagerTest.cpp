#include "firebird/ServiceManager.h"

#include "ExpectError.h"

#include <gtest/gtest.h>

namespace {

const char kMissingLibrary[] = "/nonexistent/gds32.so";

TEST(ServiceManagerAddressTest, FollowsTheProtocol)
{
    EXPECT_EQ(fb::serviceManagerAddress(fb::Protocol::TCP, "db.example"), "db.example:service_mgr");
    EXPECT_EQ(fb::serviceManagerAddress(fb::Protocol::TCP, "localhost/3051"),
        "localhost/3051:service_mgr");
    EXPECT_EQ(fb::serviceManagerAddress(fb::Protocol::Local, "db.example"), "service_mgr");
    EXPECT_EQ(fb::serviceManagerAddress(fb::Protocol::Local, ""), "service_mgr");
}

// What needs no server is the contract test's (ServiceContractTest.cpp); this is the real one's
// own: past its checks it loads the client library.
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

} // namespace
