#pragma once

#include "backup/BackupView.h"
#include "backup/ScheduleView.h"
#include "indexes/IndexView.h"
#include "restore/RestoreView.h"

class TF_Backup;

// The window as each operation sees it. The views share members (the log, the message box, the
// busy cursor), so one adapter serves them all.
class WindowViews : public BackupView, public ScheduleView, public RestoreView, public IndexView {
public:
    explicit WindowViews(TF_Backup& window);

    bool dailySelected() const override;
    bool intervalSelected() const override;
    QDateTime dailyTime() const override;
    QDateTime interval() const override;

    void setCaption(const QString& caption) override;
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
