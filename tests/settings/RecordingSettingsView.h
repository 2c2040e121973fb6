/*
 * Records what settings code does to a window, without any widgets. Values set through the
 * interface land in one Controls object and are read back from it unchanged, while log text and
 * messages are kept for the test to inspect.
 */
#pragma once

#include "support/SettingsControls.h"

#include "settings/SettingsView.h"

#include <QStringList>

// The two radio buttons are kept apart on purpose: the loading has to set both of them.
class RecordingSettingsView : public SettingsView {
public:
    // Begins with the design values, so a field that a load leaves alone can be told from one it
    // has overwritten with something else.
    Controls controls = designControls();
    QString log;
    QStringList messages;
    QStringList logWhileMessageShown;

    QString logText() const override { return log; }
    void setLogText(const QString& text) override { log = text; }
    void clearLog() override { log.clear(); }
    // Ends the line with CR LF even when it is empty, so an empty line adds exactly two
    // characters.
    void appendLog(const QString& line) override { log += line + QStringLiteral("\r\n"); }

    QString serverName() const override { return controls.server; }
    void setServerName(const QString& name) override { controls.server = name; }
    QString databaseFile() const override { return controls.database; }
    void setDatabaseFile(const QString& file) override { controls.database = file; }
    QDateTime dailyTime() const override { return controls.dailyTime; }
    void setDailyTime(const QDateTime& value) override { controls.dailyTime = value; }
    QDateTime interval() const override { return controls.interval; }
    void setInterval(const QDateTime& value) override { controls.interval = value; }
    bool dailySelected() const override { return controls.dailySelected; }
    // Does not touch intervalSelected, unlike real radio buttons in one group, where checking one
    // unchecks the other.
    void setDailySelected(bool selected) override { controls.dailySelected = selected; }
    bool intervalSelected() const override { return controls.intervalSelected; }
    void setIntervalSelected(bool selected) override { controls.intervalSelected = selected; }
    QString backupFolder() const override { return controls.folder; }
    void setBackupFolder(const QString& folder) override { controls.folder = folder; }

    // Returns at once, as if the box were closed immediately. The log is copied at that moment, so
    // later changes to it do not alter the recorded entry.
    void message(const QString& text) override
    {
        messages << text;
        logWhileMessageShown << log;
    }
};
