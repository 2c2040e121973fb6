#pragma once

#include "backup/BackupView.h"
#include "common/DefaultPassword.h"

#include <QStringList>

// The window's fields as a backup run reads them, with the design values, and a journal of
// what the run did to the window.
class RecordingBackupView : public BackupView {
public:
    explicit RecordingBackupView(QStringList& journal) : m_journal(journal) {}

    QString server = QStringLiteral("localhost");
    QString database = QStringLiteral("BASE.GDB");
    QString folder = QStringLiteral("c:\\");
    QString user = QStringLiteral("SYSDBA");
    QString secret = QString::fromLocal8Bit(kDefaultPassword);

    QString caption;
    QStringList log;
    QStringList refusals;
    int busyDepth = 0;
    bool stop = false; // a stop requested by a signal, as a run without a window hears one

    QString serverName() const override { return server; }
    QString databaseFile() const override { return database; }
    QString backupFolder() const override { return folder; }
    QString login() const override { return user; }
    QString password() const override { return secret; }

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
