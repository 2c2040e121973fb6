/*
 * Builds a detached service from the factory in each parameter row and takes it only as far as
 * calls that fail before a connection exists. Every test body runs once per row, so a difference
 * between the two implementations shows up as a failure of the instance that carries the row's
 * name. No test depends on the settings another one left, since the service belongs to the fixture
 * object and gtest makes a new one for each test.
 */
#include "ExpectError.h"

#include "support/ScriptedService.h"

#include "firebird/ServiceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The refusals a service component makes before any server is asked, for the real one and for
// the scripted one the operations' tests stand in its place: the stand-in must refuse what the
// real one refuses, with the same words, or those tests would prove nothing.
struct ServiceKind {
    const char* name;
    std::function<std::unique_ptr<fb::StreamingService>()> make;
};

class ServiceContractTest : public ::testing::TestWithParam<ServiceKind> {
protected:
    // Runs while gtest constructs the fixture, when GetParam() is already valid. The service
    // starts out on TCP, which the tests rely on until they set a protocol.
    std::unique_ptr<fb::StreamingService> service = GetParam().make();
};

TEST_P(ServiceContractTest, ChoosingLocalEmptiesTheServerName)
{
    EXPECT_EQ(service->protocol(), fb::Protocol::TCP);
    service->setServerName("db.example");
    service->setProtocol(fb::Protocol::Local);
    EXPECT_EQ(service->protocol(), fb::Protocol::Local);
    EXPECT_EQ(service->serverName(), "");
    service->setProtocol(fb::Protocol::TCP);
    service->setServerName("db.example");
    EXPECT_EQ(service->serverName(), "db.example");
}

TEST_P(ServiceContractTest, RefusesWhatNeedsAnAttachmentOrAServerName)
{
    // The server name is left unset on purpose: under TCP, attach has to stop there although the
    // parameters are good.
    service->setParams({"user_name=SYSDBA", "password=x"});
    expectRefusal([&] { service->attach(); }, "Server Name Missing");
    EXPECT_FALSE(service->active());
    expectRefusal(
        [&] { service->start("\x01"); }, "Cannot perform operation -- service is not attached");
    expectRefusal(
        [&] { service->nextLine(); }, "Cannot perform operation -- service is not attached");
    // Filled beforehand, so the empty string afterwards proves that a refused read clears the
    // caller's buffer.
    std::string chunk = "left over";
    expectRefusal([&] { service->readBackupChunk(chunk); },
        "Cannot perform operation -- service is not attached");
    EXPECT_EQ(chunk, "");
    bool sourceCalled = false;
    const fb::BackupSource source = [&](char*, std::size_t) {
        sourceCalled = true;
        return std::size_t{0};
    };
    expectRefusal([&] { service->nextLineFeeding(source); },
        "Cannot perform operation -- service is not attached");
    EXPECT_FALSE(sourceCalled);
    // A detach without an attachment is accepted silently, and the refused reads above must not
    // have marked the output as ended.
    EXPECT_NO_THROW(service->detach());
    EXPECT_FALSE(service->active());
    EXPECT_FALSE(service->eof());
}

TEST_P(ServiceContractTest, AttachRefusesParamsThatDoNotFitOrAreNotKnown)
{
    const struct {
        const char* name;
        std::vector<std::string> params;
        const char* refusal;
    } cases[] = {
        {"password too long", {"user_name=SYSDBA", "password=" + std::string(256, 'p')},
            "Parameter too long: password"},
        {"login too long", {"user_name=" + std::string(32, 'u'), "password=x"},
            "Parameter too long: user_name"},
        {"unknown name", {"user_name=SYSDBA", "role=x"}, "Unknown service parameter: role"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (fb::Protocol protocol : {fb::Protocol::TCP, fb::Protocol::Local}) {
            service->setProtocol(protocol);
            // TCP gets a name so that attach passes the missing-name check and the refusal can
            // only come from the parameters.
            service->setServerName(protocol == fb::Protocol::TCP ? "localhost" : "");
            service->setParams(c.params);
            expectRefusal([&] { service->attach(); }, c.refusal);
            EXPECT_FALSE(service->active());
        }
    }
}

// No client library here: a real component that got past its own checks would say so instead.
const ServiceKind kServiceKinds[] = {
    {"ServiceManager",
        [] { return std::make_unique<fb::ServiceManager>("/nonexistent/gds32.so"); }},
    {"ScriptedService", [] { return std::make_unique<ScriptedService>(); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ServiceContractTest, ::testing::ValuesIn(kServiceKinds),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
