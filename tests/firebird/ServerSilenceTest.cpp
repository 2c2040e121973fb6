#include "firebird/ServerSilence.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using fb::AnswerWatch;

namespace {

// A call that waits until the watch cuts it, as a call of the client library waits on a
// connection until the connection is closed under it.
class CutCall {
public:
    void cut()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_cuts;
        }
        m_changed.notify_all();
    }
    // Waits until `condition` holds; false after `bound` (the test's guard against a hang).
    template <typename Condition>
    bool waitFor(Condition condition, std::chrono::milliseconds bound = 60s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, bound, [&] { return condition(m_cuts); });
    }
    void notify() { m_changed.notify_all(); }
    int cuts()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_cuts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_cuts = 0;
};

constexpr std::chrono::milliseconds kLimit = 200ms;

// A server that keeps answering fresh connections is alive, however long one call waits: ten
// answers come a quarter of the limit apart, well past the limit, and nothing is cut.
TEST(AnswerWatchTest, AWaitWhoseServerAnswersFreshConnectionsIsNeverCut)
{
    CutCall call;
    AnswerWatch watch(kLimit, [&] { call.cut(); });
    std::atomic<int> answers{0};
    const auto wait = watch.begin([&] {
        ++answers;
        call.notify();
        return true;
    });

    ASSERT_TRUE(call.waitFor([&](int cuts) { return answers >= 10 || cuts > 0; }));
    EXPECT_EQ(call.cuts(), 0) << "cut while its server answered";
    EXPECT_FALSE(watch.silent(*wait));
    watch.end(wait);
}

struct SilentCase {
    const char* name;
    // The server's answer to a fresh connection; empty for a call that has no other way to
    // show life (an attach).
    std::function<bool()> probe;
};

void PrintTo(const SilentCase& c, std::ostream* out)
{
    *out << c.name;
}

class SilentWaitTest : public ::testing::TestWithParam<SilentCase> {};

// Whatever the call, once its server has said nothing for the limit the connections are cut,
// and cut again while the call goes on (it may have opened the next address of the server).
TEST_P(SilentWaitTest, IsCutAtTheLimitAndAgainWhileItGoesOn)
{
    CutCall call;
    AnswerWatch watch(kLimit, [&] { call.cut(); });
    const auto wait = watch.begin(GetParam().probe);

    ASSERT_TRUE(call.waitFor([](int cuts) { return cuts >= 2; }));
    EXPECT_TRUE(watch.silent(*wait));
    watch.end(wait);
}

INSTANTIATE_TEST_SUITE_P(Calls, SilentWaitTest,
    ::testing::Values(SilentCase{"WithoutProbe", {}},
        SilentCase{"WhoseServerRefusesFreshConnections", [] { return false; }}),
    [](const auto& row) { return std::string(row.param.name); });

// A fresh connection to a silent server waits as long as the call it should vouch for: it is a
// call like any other, so the cut frees both, and the watch never hangs on its own probe.
TEST(AnswerWatchTest, AProbeThatHangsIsCutWithTheCallItWasFor)
{
    CutCall call;
    std::atomic<bool> released{false};
    std::mutex probeMutex;
    std::condition_variable probeReleased;
    std::unique_ptr<AnswerWatch> watch;
    watch = std::make_unique<AnswerWatch>(kLimit, [&] {
        released = true;
        probeReleased.notify_all();
        call.cut();
    });
    std::shared_ptr<AnswerWatch::Wait> probeWait;
    const auto wait = watch->begin([&] {
        probeWait = watch->begin({});
        std::unique_lock<std::mutex> lock(probeMutex);
        probeReleased.wait(lock, [&] { return released.load(); });
        watch->end(probeWait);
        return true;
    });

    ASSERT_TRUE(call.waitFor([](int cuts) { return cuts >= 1; }));
    EXPECT_TRUE(watch->silent(*wait));
    watch->end(wait);
}

// The program's own watch against a real connection to a server that takes it and never
// answers: the read under way fails at the limit, and the error says the server went silent.
TEST(ServerSilenceTest, ARealConnectionIsClosedUnderAWaitingReadAndTheFailureSaysWhy)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    fb::limitServerSilence(1s);
    std::string failure;
    {
        const fb::AwaitedAnswer awaited;
        char byte = 0;
        EXPECT_LE(::recv(client, &byte, 1, 0), 0) << "the read ends when the connection is closed";
        failure = awaited.failure("Error reading data from the connection.");
    }
    fb::limitServerSilence(0s);

    EXPECT_EQ(failure, fb::silenceText(1s) + "\nError reading data from the connection.");
    EXPECT_EQ(
        fb::silenceText(1s), "The server has not answered for 1 s; the connection was closed.");
    ::close(client);
    ::close(listener);
}

// Without a limit, as in the window, a failure is the library's text alone.
TEST(ServerSilenceTest, WithoutALimitAFailureIsTheLibrarysText)
{
    ASSERT_EQ(fb::serverSilenceLimit(), 0s);
    const fb::AwaitedAnswer awaited;
    EXPECT_EQ(awaited.failure("Unable to complete network request"),
        "Unable to complete network request");
}

} // namespace
