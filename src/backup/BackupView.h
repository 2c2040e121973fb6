#pragma once

#include "common/BusyCursor.h"

#include <QString>

// What a backup run reads from and writes to the main window.
class BackupView : public BusyIndicator {
public:
    virtual ~BackupView() = default;

    virtual QString serverName() const = 0;   // Edit1
    virtual QString databaseFile() const = 0; // Edit2
    virtual QString backupFolder() const = 0; // edt_field
    virtual QString login() const = 0;        // LE_Login
    virtual QString password() const = 0;     // LE_PASS

    virtual void setCaption(const QString& caption) = 0;
    // Appends the text followed by CR LF at the very end of the activity log.
    virtual void appendLog(const QString& line) = 0;
    // The server's (or the request builder's) own text for a refused attach or start, just
    // before the run logs its " ошибка бакапа!!!" line. The window shows only that line, so
    // its view ignores this; a view without a window may pass the reason on.
    virtual void startRefused(const QString& reason) { (void)reason; }
    // Whether the program has been asked to stop since the run began: the window never is while
    // a run goes on; a run without a window may be, by a signal.
    virtual bool stopRequested() const { return false; }
};
