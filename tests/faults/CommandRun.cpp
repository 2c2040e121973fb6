/*
 * Runs the built program as a child process in a prepared environment and lets a test follow it
 * through its journal, its output and its exit. The waits poll without an event loop, because
 * QProcess's own blocking calls keep its state up to date.
 */
#include "CommandRun.h"

#include "support/FileContent.h"
#include "support/ProgramRun.h"
#include "support/TestServer.h"

#include <QDeadlineTimer>

#include <signal.h>

CommandRun::CommandRun(const TestServer& server, const QStringList& arguments,
    const QStringList& wrapper, const QString& home)
{
    QProcessEnvironment environment = headlessEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), server.user());
    environment.insert(QStringLiteral("ISC_PASSWORD"), server.password());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_state.path());
    environment.insert(QStringLiteral("HOME"), home.isEmpty() ? m_state.path() : home);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    m_process.setProcessEnvironment(environment);
    const QString program = QStringLiteral(DBBACKUP_EXECUTABLE);
    if (wrapper.isEmpty())
        m_process.start(program, arguments);
    else
        m_process.start(wrapper.first(), wrapper.mid(1) + QStringList{program} + arguments);
    m_process.waitForStarted();
}

CommandRun::~CommandRun()
{
    // The child is killed and reaped here, before the members go, so it no longer writes to the
    // state folder when m_state removes it.
    if (running()) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool CommandRun::waitFor(const std::function<bool()>& condition, int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        // The condition is asked once more because the run may have met it, say with its last
        // journal line, between the check above and its end.
        if (!running() || deadline.hasExpired())
            return condition();
        m_process.waitForFinished(10);
    }
    return true;
}

bool CommandRun::waitForJournal(const QString& text, int boundMs)
{
    return waitFor([&] { return journal().contains(text); }, boundMs);
}

bool CommandRun::waitForEnd(int boundMs)
{
    // waitForFinished() returns false for a process that has already ended, so that case is
    // answered first.
    return !running() || m_process.waitForFinished(boundMs);
}

void CommandRun::sendSignal(int signalNumber)
{
    const qint64 pid = m_process.processId();
    // A pid of 0 would make kill() signal the test's own process group.
    if (running() && pid > 0)
        ::kill(static_cast<pid_t>(pid), signalNumber);
}

int CommandRun::status() const
{
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString CommandRun::journal() const
{
    return QString::fromUtf8(contentOf(m_state.filePath(QStringLiteral("dbbackup/activity.log"))));
}

QString CommandRun::out()
{
    // Reading empties QProcess's buffer, so the bytes are collected and each call returns the
    // output so far. Decoding the whole afresh keeps a UTF-8 character split between two reads
    // intact.
    m_out += m_process.readAllStandardOutput();
    return QString::fromUtf8(m_out);
}

QString CommandRun::err()
{
    m_err += m_process.readAllStandardError();
    return QString::fromUtf8(m_err);
}

QString CommandRun::stateRecordFolder() const
{
    return m_state.filePath(QStringLiteral(".local/state/dbbackup"));
}
