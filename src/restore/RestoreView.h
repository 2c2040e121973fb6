#pragma once

#include "common/BusyCursor.h"

#include <QString>

// What a restore run shows and asks in the main window.
class RestoreView : public BusyIndicator {
public:
    virtual ~RestoreView() = default;

    // A modal box with an OK button.
    virtual void message(const QString& text) = 0;
    // A modal warning box with OK and Cancel; true only for OK (closing the box is Cancel).
    virtual bool confirmWarning(const QString& text) = 0;

    virtual void setRestoreEnabled(bool enabled) = 0; // BB_Restore
    // Appends the text followed by CR LF at the very end of the activity log.
    virtual void appendLog(const QString& line) = 0;
    // Lets the window handle every pending event (clicks, timer ticks, repaints) once.
    virtual void processEvents() = 0;
};
