#pragma once

#include "settings/SettingsView.h"

#include <QString>

// The six settings as plain values, for a run without a window: the settings file loads into
// this as it loads into the window, activity log as line buffer included. Loading's message box
// has no place here: what loading returns tells the caller which lines did not read, and why.
class PlainSettings : public SettingsView {
public:
    QString logText() const override { return m_log; }
    void setLogText(const QString& text) override { m_log = text; }
    void clearLog() override { m_log.clear(); }
    void appendLog(const QString& line) override { m_log += line + QStringLiteral("\r\n"); }

    QString serverName() const override { return m_serverName; }
    void setServerName(const QString& name) override { m_serverName = name; }
    QString databaseFile() const override { return m_databaseFile; }
    void setDatabaseFile(const QString& file) override { m_databaseFile = file; }
    QDateTime dailyTime() const override { return m_dailyTime; }
    void setDailyTime(const QDateTime& value) override { m_dailyTime = value; }
    QDateTime interval() const override { return m_interval; }
    void setInterval(const QDateTime& value) override { m_interval = value; }
    bool dailySelected() const override { return m_dailySelected; }
    void setDailySelected(bool selected) override { m_dailySelected = selected; }
    bool intervalSelected() const override { return m_intervalSelected; }
    void setIntervalSelected(bool selected) override { m_intervalSelected = selected; }
    QString backupFolder() const override { return m_backupFolder; }
    void setBackupFolder(const QString& folder) override { m_backupFolder = folder; }

    void message(const QString&) override {}

private:
    QString m_log;
    QString m_serverName;
    QString m_databaseFile;
    QDateTime m_dailyTime;
    QDateTime m_interval;
    bool m_dailySelected = false;
    bool m_intervalSelected = false;
    QString m_backupFolder;
};
