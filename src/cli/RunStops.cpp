#include "cli/RunStops.h"

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "common/ActivityJournal.h"
#include "common/DateTimeText.h"
#include "common/PartFiles.h"

#include <QDateTime>

#include <cstdio>
#include <unistd.h>

RunStops::RunStops(ActivityJournal& journal)
    : m_journal(journal)
    , m_signals([this](int signalNumber, int count) { heard(signalNumber, count); })
{
}

QString RunStops::signalName() const
{
    return ::signalName(m_signals.firstSignal());
}

int RunStops::exitStatus() const
{
    return stoppedBySignal(m_signals.firstSignal());
}

void RunStops::tell(const QString& text) const
{
    tellStamped(m_journal, text);
}

// On the thread of the signals, while the run may be waiting inside a call to the server.
void RunStops::heard(int signalNumber, int count) const
{
    if (count == 1) {
        tell(QStringLiteral(
            "stop requested by %1: the run ends as soon as the server has finished its "
            "current step; a second signal ends it at once")
                 .arg(::signalName(signalNumber)));
        return;
    }
    tell(QStringLiteral(
        "ended at once by a second signal (%1): a step the server had under way goes on without "
        "this run; a backup file it writes may be cut short, and the scratch database of a trial "
        "restore stays beside the backup file (remove it by hand)")
             .arg(::signalName(signalNumber)));
    // A file streamed here under its part name is never left to be taken for a backup.
    removePartFiles();
    std::fflush(nullptr);
    ::_exit(stoppedBySignal(signalNumber));
}

QString signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    }
    return QStringLiteral("signal %1").arg(signalNumber);
}
