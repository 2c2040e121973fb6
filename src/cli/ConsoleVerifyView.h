#pragma once

#include "verify/VerifyView.h"

class ActivityJournal;
class RunStops;

// The verify's view of a run without a window: each line goes to standard output, ended by LF,
// and into the journal; SIGTERM, SIGINT and SIGHUP count as requests to stop (see RunStops.h).
class ConsoleVerifyView : public VerifyView {
public:
    ConsoleVerifyView(ActivityJournal& journal, const RunStops& stops);

    void appendLog(const QString& line) override;
    bool stopRequested() override;

private:
    ActivityJournal& m_journal;
    const RunStops& m_stops;
};
