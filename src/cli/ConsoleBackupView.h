#pragma once

#include "backup/BackupView.h"
#include "cli/EnvironmentCredentials.h"

class ActivityJournal;
class PlainSettings;
class RunStops;

// The backup run's view of a run without a window: the fields come from the settings file and
// the credentials from the environment; each log line goes to standard output, with LF where
// the window's log has CR LF, and the reason of a refused start to standard error; both go to
// the journal as well. There is no caption and no cursor to change. A stop is requested by a
// signal (see RunStops.h).
class ConsoleBackupView : public BackupView {
public:
    ConsoleBackupView(const PlainSettings& settings, Credentials credentials, ActivityJournal& journal,
                      const RunStops& stops);

    QString serverName() const override;
    QString databaseFile() const override;
    QString backupFolder() const override;
    QString login() const override;
    QString password() const override;

    void setCaption(const QString& caption) override;
    void appendLog(const QString& line) override;
    void startRefused(const QString& reason) override;
    void beginBusy() override {}
    void endBusy() override {}
    bool stopRequested() const override;

    // The last log line, without its line breaks, and the reason of a refused start: what a
    // desktop notice of the failed run says.
    const QString& lastLine() const { return m_lastLine; }
    const QString& refusal() const { return m_refusal; }

private:
    const PlainSettings& m_settings;
    Credentials m_credentials;
    QString m_lastLine;
    QString m_refusal;
    ActivityJournal& m_journal;
    const RunStops& m_stops;
};
