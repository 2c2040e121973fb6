#pragma once

#include "backup/BackupView.h"

class ActivityJournal;

class RunStops;

// The backup run's view of a run without a window: each log line goes to standard output, with
// LF where the window's log has CR LF, and the reason of a refused start to standard error;
// both go to the journal as well. A stamp with no output after it (the read that meets the end
// of the output) says nothing and is left out. There is no caption and no cursor to change. A
// stop is requested by a signal (see RunStops.h).
class ConsoleBackupView : public BackupView {
public:
    ConsoleBackupView(ActivityJournal& journal, const RunStops& stops);

    void setCaption(const QString& caption) override;
    void appendLog(const QString& line) override;
    void appendOutputLine(const QString& stamp, const QString& line) override;
    void startRefused(const QString& reason) override;
    void beginBusy() override {}
    void endBusy() override {}
    bool stopRequested() const override;

    // The last log line, without its line breaks, and the reason of a refused start: what a
    // desktop notice of the failed run says.
    const QString& lastLine() const { return m_lastLine; }
    const QString& refusal() const { return m_refusal; }

private:
    QString m_lastLine;
    QString m_refusal;
    ActivityJournal& m_journal;
    const RunStops& m_stops;
};
