#pragma once

#include "verify/VerifyView.h"

class ActivityJournal;
class TerminationSignals;

// The verify's view of a run without a window: each line goes to standard output, ended by LF,
// and into the journal; SIGTERM, SIGINT and SIGHUP count as requests to stop, heard whenever the
// verify asks.
class ConsoleVerifyView : public VerifyView {
public:
    ConsoleVerifyView(ActivityJournal& journal, TerminationSignals& terminationSignals);

    void appendLog(const QString& line) override;
    int stopRequests() override;

private:
    ActivityJournal& m_journal;
    int m_stopRequests = 0;
};
