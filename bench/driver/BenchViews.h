#pragma once

#include "backup/BackupView.h"
#include "indexes/IndexView.h"
#include "restore/RestoreView.h"

#include <QStringList>

// The window as the operations see it: every question is answered OK, and the log and the boxes
// are recorded so the driver can tell how the run ended.
class BenchView : public BackupView, public RestoreView, public IndexView {
public:
    void setCaption(const QString&) override {}
    void appendLog(const QString& line) override;
    void beginBusy() override {}
    void endBusy() override {}

    void message(const QString& text) override;
    bool confirmWarning(const QString& text) override;
    bool askWarning(const QString& text) override;
    void setRestoreEnabled(bool) override {}
    // As the window does: every pending event once, so the loop pays what the program pays.
    void processEvents() override;

    const QStringList& log() const { return m_log; }
    const QStringList& messages() const { return m_messages; }

private:
    QStringList m_log;
    QStringList m_messages;
};
