#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <signal.h>
#include <thread>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as a Qt signal, delivered by the event loop of the thread that made
// this object. The handler only writes the signal's number into a pipe; everything else happens
// in the loop, where any code may run. One object at a time; while it lives the three signals
// no longer end the program by themselves.
//
// The Firebird client library sets handlers of its own for SIGINT and SIGTERM at its first
// attach; the firebird layer puts the program's handlers back after every attach, so these stay
// in force once it returns. For a run without an event loop, see StopSignals.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // The three signals take their default actions again.
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

// SIGTERM, SIGINT and SIGHUP for a run without a window, which spends its time inside calls that
// wait for a server. From construction on the three are blocked in this thread and in every
// thread made after it, so no handler ever sees them, the client library's included (it would
// shut itself down under the run, and it takes the signals for the whole of its first attach).
// They are taken also when the program was started with them ignored (a shell's background job
// ignores SIGINT, nohup SIGHUP), as the window takes them. A thread of this object takes each
// one as it comes and hands it to `heard` there, with its number and how many have come so far.
// Make it before any other thread; one object at a time, never beside a TerminationSignals. The
// destructor puts back the actions and, in its thread, the mask it found.
class StopSignals {
public:
    using Heard = std::function<void(int signalNumber, int count)>;

    explicit StopSignals(Heard heard);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // From any thread: how many have come, and the number of the first one (0 before it).
    int count() const { return m_count.load(); }
    int firstSignal() const { return m_first.load(); }

private:
    void listen();
    void restore();

    Heard m_heard;
    sigset_t m_previousMask{};
    struct sigaction m_previousActions[3]{}; // one for each of the three
    int m_signals = -1;
    int m_stop = -1;
    std::atomic<int> m_count{0};
    std::atomic<int> m_first{0};
    std::thread m_listener;
};
