#pragma once

#include "common/BusyCursor.h"

#include <QString>

// What a backup run tells the main window.
class BackupView : public BusyIndicator {
public:
    virtual ~BackupView() = default;

    virtual void setCaption(const QString& caption) = 0;
    // Appends the text followed by CR LF at the very end of the activity log.
    virtual void appendLog(const QString& line) = 0;
    // One line of the server's output after the stamp of the moment its read began. The read
    // that meets the end of the output gives an empty line, so the window's log shows the stamp
    // alone there, as it always has; a view without a window may leave such a line out.
    virtual void appendOutputLine(const QString& stamp, const QString& line)
    {
        appendLog(stamp + line);
    }
    // The server's (or the request builder's) own text for a refused attach or start, just
    // before the run logs its " ошибка бакапа!!!" line. The window shows only that line, so
    // its view ignores this; a view without a window may pass the reason on.
    virtual void startRefused(const QString& reason) { (void)reason; }
    // Whether the program has been asked to stop since the run began: the window never is while
    // a run goes on; a run without a window may be, by a signal.
    virtual bool stopRequested() const { return false; }
};
