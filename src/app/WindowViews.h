#pragma once

#include "backup/BackupView.h"
#include "backup/ScheduleView.h"
#include "indexes/IndexView.h"
#include "restore/RestoreView.h"
#include "settings/SettingsView.h"

class TF_Backup;

// The window as each operation sees it. The views share many members (the server field, the
// log, the message box), so one adapter serves them all.
class WindowViews : public BackupView,
                    public ScheduleView,
                    public RestoreView,
                    public IndexView,
                    public SettingsView {
public:
    explicit WindowViews(TF_Backup& window);

    QString serverName() const override;
    void setServerName(const QString& name) override;
    QString databaseFile() const override;
    void setDatabaseFile(const QString& file) override;
    QString backupFolder() const override;
    void setBackupFolder(const QString& folder) override;

    bool dailySelected() const override;
    void setDailySelected(bool selected) override;
    bool intervalSelected() const override;
    void setIntervalSelected(bool selected) override;
    QDateTime dailyTime() const override;
    void setDailyTime(const QDateTime& value) override;
    QDateTime interval() const override;
    void setInterval(const QDateTime& value) override;

    void setCaption(const QString& caption) override;
    QString logText() const override;
    void setLogText(const QString& text) override;
    void clearLog() override;
    void appendLog(const QString& line) override;
    void startRefused(const QString& reason) override;
    void beginBusy() override;
    void endBusy() override;

    void message(const QString& text) override;
    bool confirmWarning(const QString& text) override;
    bool askWarning(const QString& text) override;
    void setRestoreEnabled(bool enabled) override;
    void processEvents() override;

private:
    TF_Backup& m_window;
};
