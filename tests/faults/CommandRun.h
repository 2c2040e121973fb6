#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class TestServer;

// One run of the built program without a window, as cron or a systemd unit starts it (no
// display, the C locale, the test server's credentials in ISC_USER and ISC_PASSWORD, no session
// bus), watched while it goes: its journal, kept in a state folder of its own, and its end. Its
// home is that folder too, so that what the run records for its database is its own.
// Every wait is for a condition, bounded only against a run that hangs.
class CommandRun {
public:
    // wrapper, when given, starts the program (prlimit with its options, say). home, when given,
    // is the run's home in place of its own folder: a later run that meets an earlier one's
    // record of backup names.
    CommandRun(const TestServer& server, const QStringList& arguments,
        const QStringList& wrapper = {}, const QString& home = {});
    ~CommandRun();
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;

    static constexpr int kBoundMs = 120000;

    // True once `condition` holds; false when the run ends first, or at the bound.
    bool waitFor(const std::function<bool()>& condition, int boundMs = kBoundMs);
    bool waitForJournal(const QString& text, int boundMs = kBoundMs);
    // True when the run has ended within the bound.
    bool waitForEnd(int boundMs = kBoundMs);

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    void sendSignal(int signalNumber);
    // The exit status of a run that ended by itself, -1 for one a signal killed.
    int status() const;

    QString journal() const;
    // Where the run keeps the state of its database (see state/StateRecord.h).
    QString stateRecordFolder() const;
    QString home() const { return m_state.path(); }
    QString out();
    QString err();

private:
    QTemporaryDir m_state;
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};
