#include "common/TerminationSignals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace {

struct Heard {
    int signalNumber;
    int count;
};

struct Case {
    const char* name;
    int signalNumber;
    // As a shell starts a background job (SIGINT) or nohup its command (SIGHUP).
    bool ignoredAtStart;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class StopSignalsTest : public ::testing::TestWithParam<Case> {};

// While this thread waits in a blocking call, as a run waits in a call to the server, each signal
// reaches the callback on the object's own thread, with its number and its count; the program
// is not ended by it, even where it started with the signal ignored. The actions it found are
// back afterwards.
TEST_P(StopSignalsTest, EachSignalIsHandedOverWhileTheCallerWaits)
{
    const Case& c = GetParam();
    struct sigaction before {};
    before.sa_handler = c.ignoredAtStart ? SIG_IGN : SIG_DFL;
    sigemptyset(&before.sa_mask);
    ASSERT_EQ(::sigaction(c.signalNumber, &before, nullptr), 0);

    int wakeUp[2];
    ASSERT_EQ(::pipe2(wakeUp, O_CLOEXEC), 0);
    std::mutex mutex;
    std::vector<Heard> heard;
    {
        StopSignals taken([&](int signalNumber, int count) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                heard.push_back({signalNumber, count});
            }
            const char byte = 0;
            [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
        });
        for (int round = 1; round <= 2; ++round) {
            ASSERT_EQ(::kill(::getpid(), c.signalNumber), 0);
            pollfd wait{wakeUp[0], POLLIN, 0};
            ASSERT_EQ(::poll(&wait, 1, 60000), 1) << "signal " << round << " never handed over";
            char byte = 0;
            ASSERT_EQ(::read(wakeUp[0], &byte, 1), 1);
        }
        EXPECT_EQ(taken.count(), 2);
        EXPECT_EQ(taken.firstSignal(), c.signalNumber);
    }
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].signalNumber, c.signalNumber);
    EXPECT_EQ(heard[0].count, 1);
    EXPECT_EQ(heard[1].count, 2);

    struct sigaction after {};
    ASSERT_EQ(::sigaction(c.signalNumber, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    sigset_t blocked;
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &blocked), 0);
    EXPECT_EQ(sigismember(&blocked, c.signalNumber), 0);
    ::close(wakeUp[0]);
    ::close(wakeUp[1]);
    ::signal(c.signalNumber, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalsTest,
    ::testing::Values(Case{"SIGTERM", SIGTERM, false}, Case{"SIGINT", SIGINT, false},
        Case{"SIGHUP", SIGHUP, false}, Case{"SIGINTIgnoredAtStart", SIGINT, true},
        Case{"SIGHUPIgnoredAtStart", SIGHUP, true}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
