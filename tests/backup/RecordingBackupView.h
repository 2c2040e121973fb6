#pragma once

#include "backup/BackupView.h"
#include "common/Connection.h"
#include "common/DefaultPassword.h"

#include <QStringList>

// The window's fields as a backup run is given them, with the design values.
struct BackupFields {
    Connection connection{QStringLiteral("localhost"), QStringLiteral("BASE.GDB"),
        QStringLiteral("SYSDBA"), QString::fromLocal8Bit(kDefaultPassword)};
    QString folder = QStringLiteral("c:\\");
};

// A journal of what a backup run did to the window.
class RecordingBackupView : public BackupView {
public:
    explicit RecordingBackupView(QStringList& journal)
        : m_journal(journal)
    {
    }

    QString caption;
    QStringList log;
    QStringList refusals;
    int busyDepth = 0;
    bool stop = false; // a stop requested by a signal, as a run without a window hears one

    void setCaption(const QString& text) override
    {
        caption = text;
        m_journal << QStringLiteral("caption ") + text;
    }
    void appendLog(const QString& line) override
    {
        log << line;
        m_journal << QStringLiteral("log ") + line;
    }
    void startRefused(const QString& reason) override
    {
        refusals << reason;
        m_journal << QStringLiteral("refused ") + reason;
    }
    void beginBusy() override
    {
        ++busyDepth;
        m_journal << QStringLiteral("busy on");
    }
    void endBusy() override
    {
        --busyDepth;
        m_journal << QStringLiteral("busy off");
    }
    bool stopRequested() const override { return stop; }

private:
    QStringList& m_journal;
};
