/*
 * Runs a job inside an fb::ServiceSession over a scripted service, then compares the recorded
 * calls, the failure that escaped and the attachment with what the table row expects. The service
 * reports each call through a callback that appends to the fixture's list, and a job can append to
 * the same list, so one sequence shows the order of both. The script is arranged before the
 * session opens, and the checks wait until the session is destroyed.
 */
#include "support/ScriptedService.h"

#include "firebird/Error.h"
#include "firebird/Sessions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The record attachAndStart leaves when nothing is refused. A refused attach never gets to
// "start", so that row spells out its calls itself.
const Calls kStarted = {
    "server localhost/3051", "params user_name=SYSDBA|password=pw", "attach", "start"};

Calls startedThen(const Calls& more)
{
    Calls calls = kStarted;
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

// One way a job's scope ends: what the script makes the service do, what the job does inside
// the session, the failure that leaves the scope (none: empty) and every call in order, the
// job's own log line noted as "log".
struct ScopeEnd {
    const char* name;
    std::function<void(ScriptedService&)> arrange;
    std::function<void(fb::ServiceSession&, ScriptedService&, Calls&)> job;
    std::string escapes;
    Calls calls;
};

void PrintTo(const ScopeEnd& c, std::ostream* out)
{
    *out << c.name;
}

// A refusal scripted for attach or start throws out of here, and the later calls are then missing
// from the record.
void attachAndStart(ScriptedService& service)
{
    service.setServerName("localhost/3051");
    service.setParams({"user_name=SYSDBA", "password=pw"});
    service.attach();
    service.start("\x01");
}

// Makes at least one read, since the end is known only after the empty closing line is read. Rows
// without scripted output therefore expect one "read".
void readToTheEnd(ScriptedService& service)
{
    while (!service.eof())
        service.nextLine();
}

void startAndRead(fb::ServiceSession&, ScriptedService& service, Calls&)
{
    attachAndStart(service);
    readToTheEnd(service);
}

class ServiceSessionTest : public ::testing::TestWithParam<ScopeEnd> {
protected:
    // Must stay declared before the service, whose callback writes into it: members are built in
    // this order and destroyed in reverse.
    Calls calls;
    ScriptedService service{[this](const std::string& call) { calls.push_back(call); }};
};

// Whichever way the scope is left, the service is detached once, and what leaves the scope is
// the failure that ended it, never the detach's refusal behind it.
TEST_P(ServiceSessionTest, EveryWayOutDetachesOnce)
{
    const ScopeEnd& c = GetParam();
    // Rows with nullptr keep the script's defaults; calling an empty std::function would throw
    // std::bad_function_call.
    if (c.arrange)
        c.arrange(service);

    std::string escaped;
    try {
        // Lives inside the try block so that its destructor has run, and any detach is on record,
        // before the handler notes the failure.
        fb::ServiceSession session(service);
        c.job(session, service, calls);
    } catch (const std::exception& failure) {
        escaped = failure.what();
    }

    EXPECT_EQ(escaped, c.escapes);
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(service.active());
}

const ScopeEnd kScopeEnds[] = {
    {"RefusedAttach",
        [](ScriptedService& s) {
            s.attachRefusal = "Your user name and password are not defined.";
        },
        startAndRead, "Your user name and password are not defined.",
        {"server localhost/3051", "params user_name=SYSDBA|password=pw", "attach", "detach"}},
    {"RefusedStart", [](ScriptedService& s) { s.startRefusal = "request refused"; }, startAndRead,
        "request refused", startedThen({"detach"})},
    {"ReadTheServerRefused",
        [](ScriptedService& s) {
            s.outputLines = {"gbak:readied database /BASE.GDB for backup "};
            // Reads count from 0, so index 1 lets the scripted line through and fails the one
            // after it, hence two "read" entries.
            s.failingRead = ScriptedService::refusedRead(1, "I/O error during \"open\"");
        },
        startAndRead, "I/O error during \"open\"", startedThen({"read", "read", "detach"})},
    {"ReplyThatMakesNoSenseLeavesItAttached",
        [](ScriptedService& s) { s.failingRead = ScriptedService::unreadableReply(0); },
        startAndRead, fb::kUnexpectedOutput, startedThen({"read", "detach"})},
    {"StopWithOutputStillToCome",
        [](ScriptedService& s) {
            s.outputLines = {"gbak:restoring", "gbak:more"};
        },
        [](fb::ServiceSession&, ScriptedService& s, Calls&) {
            attachAndStart(s);
            s.nextLine();
        },
        "", startedThen({"read", "detach"})},
    {"FailureOfTheJobsOwn", nullptr,
        [](fb::ServiceSession&, ScriptedService& s, Calls&) {
            attachAndStart(s);
            throw std::logic_error("the job's own failure");
        },
        "the job's own failure", startedThen({"detach"})},
    {"EndedAtItsPlaceBeforeTheLastLine", nullptr,
        [](fb::ServiceSession& session, ScriptedService& s, Calls& calls) {
            attachAndStart(s);
            readToTheEnd(s);
            // Detaches here, ahead of the log entry. The destructor must then leave the service
            // alone, or a second "detach" would follow "log".
            session.end();
            calls.push_back("log");
        },
        "", startedThen({"read", "detach", "log"})},
    {"DetachRefusedAtItsPlace", [](ScriptedService& s) { s.detachRefusal = "connection lost"; },
        [](fb::ServiceSession& session, ScriptedService& s, Calls& calls) {
            attachAndStart(s);
            readToTheEnd(s);
            // An explicit end() passes the detach's refusal on, so "log" is never reached. In the
            // last row the destructor meets the same refusal, and nothing escapes.
            session.end();
            calls.push_back("log");
        },
        "connection lost", startedThen({"read", "detach"})},
    {"DetachRefusedWhileAFailureLeaves",
        [](ScriptedService& s) {
            // Both the read and the detach behind it fail. The read's failure has to come out, and
            // an exception leaving a destructor during unwinding would end the program.
            s.detachRefusal = "connection lost";
            s.failingRead = ScriptedService::unreadableReply(0);
        },
        startAndRead, fb::kUnexpectedOutput, startedThen({"read", "detach"})},
    {"DetachRefusedAtTheEndOfAScopeLeftWell",
        [](ScriptedService& s) { s.detachRefusal = "connection lost"; }, startAndRead, "",
        startedThen({"read", "detach"})},
};

INSTANTIATE_TEST_SUITE_P(Cases, ServiceSessionTest, ::testing::ValuesIn(kScopeEnds),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
