#pragma once

#include "common/TerminationSignals.h"

#include <QString>

class ActivityJournal;

// SIGTERM, SIGINT and SIGHUP during --backup and --verify, one behaviour for the three. The first
// asks the run to stop: it ends as soon as the server has finished its current step (a backup,
// a trial restore, a validation) and asks nothing more of the server after it, but to drop a
// scratch database it made. The second ends the program at once, with 128 plus its number. Each
// says so the moment it comes, in one line on standard output and in the journal, even while the
// run waits for the server.
class RunStops {
public:
    explicit RunStops(ActivityJournal& journal);

    bool requested() const { return m_signals.count() > 0; }
    // "SIGTERM", "SIGINT" or "SIGHUP": the first request's.
    QString signalName() const;
    // 128 plus the first request's number, as a shell reports a program that signal ended.
    int exitStatus() const;
    // The line with the run's stamp before it, on standard output and in the journal.
    void tell(const QString& text) const;

private:
    void heard(int signalNumber, int count) const;

    ActivityJournal& m_journal;
    StopSignals m_signals;
};

// The name a signal goes by ("SIGTERM"), the same in every locale.
QString signalName(int signalNumber);
