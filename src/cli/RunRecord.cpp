/*
 * Turns each way a run can end into up to three effects: a change to the state record, a rewritten
 * metrics file and a ping. The ending calls pass through keep(), which does the first two and
 * swallows their exceptions, and then ping(), which sends the start first if it is still due.
 * saved() only records, so a backup must still be closed by succeeded(), failedAfterSaving() or
 * another ending call. The start time and the running timer set in the constructor are shared by
 * what is recorded later.
 */
#include "cli/RunRecord.h"

#include "cli/Console.h"
#include "cli/MetricsFile.h"
#include "cli/RunPings.h"
#include "cli/RunStops.h"
#include "cli/VerifyCommand.h"
#include "common/ActivityJournal.h"
#include "common/Failure.h"
#include "settings/Settings.h"
#include "verify/ServerFiles.h"
#include "verify/VerifyJob.h"

#include <QUrl>

#include <exception>
#include <utility>

// The journal is held by reference and has to outlive this object; the credentials and the
// reporting options are copied.
RunRecord::RunRecord(DatabaseState::Operation operation, const RunReporting& reporting,
    const Credentials& credentials, ActivityJournal& journal, StateRecord record)
    : m_operation(operation)
    , m_reporting(reporting)
    , m_credentials(credentials)
    , m_journal(journal)
    , m_record(std::move(record))
    , m_began(QDateTime::currentDateTime())
{
    // Durations come from this timer and not from m_began, so setting the system clock during a
    // run does not distort them.
    m_duration.start();
}

// Defined here because the header only declares RunPings, and unique_ptr needs the whole type to
// delete it.
RunRecord::~RunRecord() = default;

void RunRecord::started()
{
    // An existing m_pings means the start was already sent, which makes a second call harmless;
    // ping() relies on that.
    if (m_pings || m_reporting.pingUrl.isEmpty())
        return;
    m_pings =
        std::make_unique<RunPings>(QUrl(m_reporting.pingUrl), m_credentials.password, m_journal);
    m_pings->started();
}

int RunRecord::notStarted(const Settings& settings, const QString& reason, int status)
{
    // A settings file that did not read as far as its database names nothing to record it under.
    if (!settings.server.isEmpty() && !settings.database.isEmpty())
        keep([&](const StateRecord& record) {
            return record.recordAttempt(
                settings.server, settings.database, endedAttempt(false, reason));
        });
    ping(false, reason);
    return status;
}

// Unlike notStarted(), this records without looking whether the settings name a database, so call
// it only once they have been read.
int RunRecord::failed(const Settings& settings, const QString& line, int status)
{
    keep([&](const StateRecord& record) {
        return record.recordAttempt(settings.server, settings.database, endedAttempt(false, line));
    });
    ping(false, line);
    return status;
}

int RunRecord::stopped(const Settings& settings, const QString& line, int status)
{
    keep([&](const StateRecord& record) {
        return record.recordAttempt(settings.server, settings.database, endedAttempt(true, line));
    });
    ping(false, line);
    return status;
}

void RunRecord::saved(const Settings& settings, const QString& file, bool serverSeesLocalFiles)
{
    // Read before the file's size is asked for, so that the time this takes does not count as
    // backup time: 4250 ms are recorded as 4.25.
    const double seconds = m_duration.elapsed() / 1000.0;
    ServerFiles files(settings.server, m_credentials.login, m_credentials.password,
        serverSeesLocalFiles ? ServerFiles::Sharing::Claimed : ServerFiles::Sharing::Unknown);
    // The success carries the moment the run began, not the moment it ended, so the age of a
    // backup counts from its start.
    const DatabaseState::Success success{m_began, file, files.sizeOf(file), seconds};
    keep([&](const StateRecord& record) {
        return record.recordSuccess(settings.server, settings.database, success);
    });
}

int RunRecord::succeeded(int status)
{
    ping(true);
    return status;
}

int RunRecord::failedAfterSaving(const QString& line, int status)
{
    ping(false, line);
    return status;
}

int RunRecord::attemptEnded(
    const Settings& settings, bool succeeded, const QString& line, int status)
{
    // The false here means "not stopped"; endedAttempt() also presets the attempt as not
    // succeeded, which the next statement corrects.
    DatabaseState::Attempt attempt = endedAttempt(false, succeeded ? QString() : line);
    attempt.succeeded = succeeded;
    keep([&](const StateRecord& record) {
        return record.recordAttempt(settings.server, settings.database, attempt);
    });
    ping(succeeded, line);
    return status;
}

int RunRecord::verifyEnded(const Settings& settings, const QString& file,
    const VerifyOutcome& outcome, const RunStops& stops, bool runGoesOn)
{
    const int status = exitStatusOf(outcome, stops);
    // Asked before `passed`, so a verify cut off by a signal is recorded as stopped and not as a
    // failure of the file. The signal's name is used only here, where a stop has been requested.
    if (outcome.stopped)
        return stopped(settings,
            QStringLiteral("verify of %1 stopped by %2").arg(file, stops.signalName()), status);
    if (!outcome.passed)
        return failed(settings, outcome.failedLine, status);
    // Dated now and not with m_began: what counts is when the file was found good, which can be
    // long after the run began.
    keep([&](const StateRecord& record) {
        return record.recordVerifyPassed(
            settings.server, settings.database, {QDateTime::currentDateTime(), file});
    });
    if (!runGoesOn)
        ping(true);
    return status;
}

DatabaseState::Attempt RunRecord::endedAttempt(bool stopped, const QString& line) const
{
    return {m_began, m_operation, false, line, stopped};
}

// `change` is called before this returns, so the callers' lambdas may capture by reference. The
// state it returns feeds the metrics file; when recording throws, that file is left as it was.
// Both failures end here, so the ping after it is still sent and the exit status stays.
void RunRecord::keep(const std::function<DatabaseState(const StateRecord&)>& change)
{
    DatabaseState state;
    try {
        state = change(m_record);
    } catch (const std::exception& error) {
        tellFailure(m_journal,
            QStringLiteral("the outcome of this run was not recorded: %1").arg(failureText(error)));
        return;
    }
    if (m_reporting.metricsFolder.isEmpty())
        return;
    try {
        writeMetricsFile(m_reporting.metricsFolder, state);
    } catch (const std::exception& error) {
        tellFailure(m_journal,
            QStringLiteral("the metrics file was not rewritten: %1").arg(failureText(error)));
    }
}

void RunRecord::ping(bool succeeded, const QString& line)
{
    started();
    if (!m_pings)
        return;
    // The run's last lines, the one that says why it failed among them even where the journal
    // did not get it as it stands.
    QStringList lines = m_journal.recentLines();
    // A journal line may have more text in front, hence endsWith(): a last line "... disk full"
    // already tells "disk full". Only the last line is compared, so a reason standing further up
    // is added again at the end.
    if (!line.isEmpty() && (lines.isEmpty() || !lines.last().endsWith(line)))
        lines.append(line);
    if (succeeded)
        m_pings->succeeded(lines);
    else
        m_pings->failed(lines);
}
