#pragma once

#include <QDateTime>
#include <QString>

// What the settings file reads from and writes to the main window. The activity log is the
// line buffer in both directions: the file is loaded into it and read from there, and the
// settings lines are written into it and saved from there.
class SettingsView {
public:
    virtual ~SettingsView() = default;

    // Memo1: the whole text with CR LF line breaks.
    virtual QString logText() const = 0;
    virtual void setLogText(const QString& text) = 0;
    virtual void clearLog() = 0;
    // Appends the text followed by CR LF at the very end of the log.
    virtual void appendLog(const QString& line) = 0;

    virtual QString serverName() const = 0; // Edit1
    virtual void setServerName(const QString& name) = 0;
    virtual QString databaseFile() const = 0; // Edit2
    virtual void setDatabaseFile(const QString& file) = 0;
    virtual QDateTime dailyTime() const = 0; // DTP_IN, whole date and time
    virtual void setDailyTime(const QDateTime& value) = 0;
    virtual QDateTime interval() const = 0; // DTP_ALL, whole date and time
    virtual void setInterval(const QDateTime& value) = 0;
    // RB_IN and RB_ALL; unselecting must work even for the checked button of the group,
    // since a mode line of any other text leaves neither selected.
    virtual bool dailySelected() const = 0;
    virtual void setDailySelected(bool selected) = 0;
    virtual bool intervalSelected() const = 0;
    virtual void setIntervalSelected(bool selected) = 0;
    virtual QString backupFolder() const = 0; // edt_field
    virtual void setBackupFolder(const QString& folder) = 0;

    // A plain message box with an OK button.
    virtual void message(const QString& text) = 0;
};
