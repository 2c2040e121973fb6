#pragma once

#include "cli/EnvironmentCredentials.h"
#include "state/DatabaseState.h"
#include "state/StateRecord.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class ActivityJournal;
class RunPings;
class RunStops;
struct VerifyOutcome;
struct Settings;

// Where a run without a window tells others how it went, beside its own state record.
struct RunReporting {
    QString metricsFolder; // --metrics-dir: empty for none
    QString pingUrl; // --ping: empty for none
};

// What one --backup, --verify or --prune run leaves for monitoring: its outcome in the state record
// of its database, then that database's metrics file rewritten, and its pings (the start, then the
// success or the failure as the run ends). Each ending call returns the run's exit status
// as it was given: neither a record nor a ping that cannot be made changes it, they are each one
// line on standard error and in the journal.
class RunRecord {
public:
    // The run begins now.
    RunRecord(DatabaseState::Operation operation, const RunReporting& reporting,
        const Credentials& credentials, ActivityJournal& journal,
        StateRecord record = StateRecord());
    ~RunRecord();

    // The start's ping. Once the run's stops are taken (see RunStops.h): the network's threads
    // must be made after the signals are blocked. A run that ends before it pings the start too.
    void started();

    // The run did not start. Recorded as a failed attempt when `settings` name the database
    // (the settings file read that far), else only pinged.
    int notStarted(const Settings& settings, const QString& reason, int status);
    // The run failed: `line` is the one that says why.
    int failed(const Settings& settings, const QString& line, int status);
    // A signal ended the run before it succeeded: an attempt that was stopped, never a success.
    int stopped(const Settings& settings, const QString& line, int status);
    // The backup saved `file`: a success, its size where this machine sees the server's files.
    // The run may go on to verify it.
    void saved(const Settings& settings, const QString& file, bool serverSeesLocalFiles);
    // The run succeeded with what it recorded so far (a backup that saved its file).
    int succeeded(int status);
    // The run failed after what it recorded so far (a keep policy after a backup that saved its
    // file): the record keeps that, the ping tells the failure with `line`.
    int failedAfterSaving(const QString& line, int status);
    // A run whose success makes no backup (a prune) ended: its attempt, succeeded or failed with
    // `line`.
    int attemptEnded(const Settings& settings, bool succeeded, const QString& line, int status);
    // The verify of `file` ended with `outcome`: passed, failed, or stopped by the first of
    // `stops`. With runGoesOn, a verify that passed is not yet the end of the run (a keep policy
    // follows): its success is recorded, and the ping waits for the end.
    int verifyEnded(const Settings& settings, const QString& file, const VerifyOutcome& outcome,
        const RunStops& stops, bool runGoesOn = false);

private:
    void keep(const std::function<DatabaseState(const StateRecord&)>& change);
    void ping(bool succeeded, const QString& line = {});
    DatabaseState::Attempt endedAttempt(bool stopped, const QString& line) const;

    DatabaseState::Operation m_operation;
    RunReporting m_reporting;
    Credentials m_credentials;
    ActivityJournal& m_journal;
    StateRecord m_record;
    QDateTime m_began;
    QElapsedTimer m_duration;
    std::unique_ptr<RunPings> m_pings;
};
