#include "verify/VerifyJob.h"

#include "common/Failure.h"
#include "common/ServerText.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/Service.h"
#include "firebird/Sessions.h"
#include "verify/FileSource.h"
#include "verify/OneLine.h"
#include "verify/ScratchCheck.h"
#include "verify/ScratchName.h"
#include "verify/VerifyFiles.h"
#include "verify/VerifyView.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <utility>

namespace {

const QString kLinePrefix = QStringLiteral(" verify: ");

} // namespace

VerifyJob::VerifyJob(fb::Service& service, VerifyFiles& files, VerifyView& view, const Clock& clock,
    qint64 processId, regional::FormatsSource formats)
    : m_service(service)
    , m_files(files)
    , m_view(view)
    , m_clock(clock)
    , m_processId(processId)
    , m_formats(std::move(formats))
{
}

VerifyJob::VerifyJob(fb::StreamingService& service, VerifyFiles& files, VerifyView& view,
    const Clock& clock, qint64 processId, regional::FormatsSource formats)
    : VerifyJob(
        static_cast<fb::Service&>(service), files, view, clock, processId, std::move(formats))
{
    m_streaming = &service;
}

VerifyOutcome VerifyJob::run(const VerifyTarget& target)
{
    m_target = target;
    m_scratch.clear();
    m_output = TrialRestoreOutput();
    m_failure.reset();

    if (checkStructure()) {
        if (m_view.stopRequested()) {
            stop(QStringLiteral("stopped before the trial restore"));
        } else {
            if (restore())
                validate();
            // Rows of a restore the user stopped would read as a result.
            if (m_output.reachedEnd() && !stopped())
                listTables();
            if (!m_failure)
                checkScratch();
            dropScratch();
        }
    }

    if (m_failure) {
        append((stopped() ? QStringLiteral("verify of %1 stopped")
                          : QStringLiteral("verify of %1 failed"))
                   .arg(m_target.backupFile));
        return *m_failure;
    }
    append(QStringLiteral("%1 verified").arg(m_target.backupFile));
    return {true, {}, {}};
}

// A file cut short or damaged is refused before the trial restore: the server would restore a
// cut file without a word. What this machine cannot read, or may not be the server's file, only
// the server can judge.
bool VerifyJob::checkStructure()
{
    const QString& file = m_target.backupFile;
    const std::optional<BackupFileVerdict> verdict = structureVerdict();
    m_structure = verdict;
    if (!verdict) {
        append(
            QStringLiteral("structure of %1 not checked: the file cannot be read from this machine")
                .arg(file));
        return true;
    }
    const QString reason = QString::fromStdString(verdict->reason);
    switch (verdict->kind) {
    case BackupFileVerdict::Kind::Whole:
        append(QStringLiteral("structure of %1 checked: whole, backup format %2")
                   .arg(file)
                   .arg(verdict->format));
        return true;
    case BackupFileVerdict::Kind::CannotJudge:
        append(QStringLiteral("structure of %1 not checked: %2").arg(file, reason));
        return true;
    case BackupFileVerdict::Kind::Cut:
    case BackupFileVerdict::Kind::Damaged:
        break;
    }
    return fail(QStringLiteral("%1 refused: %2").arg(file, reason));
}

// A file here is read as it is, whatever the server sees.
std::optional<BackupFileVerdict> VerifyJob::structureVerdict()
{
    if (!m_target.streamedFromHere)
        return m_files.checkStructure(m_target.backupFile);
    if (QFile file(m_target.backupFile); !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return checkBackupFile(m_target.backupFile);
}

// A file streamed from here has its scratch database in the server's own folder, named as if
// the file lay there.
QString VerifyJob::scratchBase() const
{
    if (!m_target.streamedFromHere)
        return m_target.backupFile;
    QString folder = m_target.scratchFolder;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += folder.contains(QLatin1Char('\\')) && !folder.contains(QLatin1Char('/'))
            ? QLatin1Char('\\')
            : QLatin1Char('/');
    return folder + QFileInfo(m_target.backupFile).fileName();
}

std::string VerifyJob::restoreRequest() const
{
    if (!m_target.streamedFromHere)
        return fb::blocks::trialRestoreRequest(
            toServerBytes(m_target.backupFile), toServerBytes(m_scratch));
    if (m_target.scratchFolder.trimmed().isEmpty())
        throw Failure(QStringLiteral(
            "the settings name no backup folder on the server for the scratch database"));
    if (!m_streaming)
        throw Failure(QStringLiteral("this service cannot send a file from this machine"));
    return fb::blocks::streamedTrialRestoreRequest(toServerBytes(m_scratch));
}

bool VerifyJob::restore()
{
    m_scratch = scratchDatabaseName(scratchBase(), m_clock.now(), m_processId,
        [this](const QString& name) { return m_files.exists(name).value_or(false); });
    m_scratchExistedBefore = m_files.exists(m_scratch);

    std::string request;
    try {
        request = restoreRequest();
    } catch (const std::exception& error) {
        return fail(restoreLine(QStringLiteral("not sent: ") + oneLine(failureText(error))),
            failureText(error));
    }
    QFile file(m_target.backupFile);
    if (m_target.streamedFromHere && !file.open(QIODevice::ReadOnly))
        return fail(
            restoreLine(QStringLiteral("not sent: ") + file.errorString()), file.errorString());
    const fb::BackupSource source = fileSource(file);
    bool stopNoted = false;
    const std::optional<RequestFailure> failure = sendRequest(
        request, [this, &stopNoted] { noteStopRequest(stopNoted); },
        [this](const std::string& line) { m_output.take(fromServerBytes(line)); },
        m_target.streamedFromHere ? &source : nullptr);
    if (failure) {
        const QString result =
            failure->atStart ? QStringLiteral("refused: ") : QStringLiteral("failed: ");
        return fail(restoreLine(result + oneLine(failure->text)), failure->text);
    }
    if (m_view.stopRequested())
        return stop(restoreLine(QStringLiteral("stopped by a signal")));
    if (!m_output.warnings().isEmpty()) {
        return fail(restoreLine(QStringLiteral("the server skipped parts of the backup: ")
                        + m_output.warnings().join(QStringLiteral("; "))),
            m_output.warnings().join(QLatin1Char('\n')));
    }
    // A file cut short restores without an error: only the missing last step shows it.
    if (!m_output.reachedEnd())
        return fail(restoreLine(
            QStringLiteral("ended before its last step: part of the backup is missing")));
    append(restoreLine(QStringLiteral("done")));
    return true;
}

// The settings are made anew for each request: a refused call leaves the service detached. The
// session ends with this function, so the service is detached before the step's line is
// written, whatever ended the request.
std::optional<VerifyJob::RequestFailure> VerifyJob::sendRequest(const std::string& request,
    const std::function<void()>& beforeRead,
    const std::function<void(const std::string&)>& takeLine, const fb::BackupSource* source)
{
    fb::ServiceSession session(m_service);
    try {
        m_service.setServerName(toServerBytes(m_target.serverName));
        m_service.setProtocol(fb::Protocol::TCP);
        m_service.setParams(credentialLines(m_target.login, m_target.password));
        m_service.attach();
        m_service.start(request);
    } catch (const std::exception& error) {
        return RequestFailure{true, failureText(error)};
    }
    try {
        while (!m_service.eof()) {
            beforeRead();
            takeLine(source ? m_streaming->nextLineFeeding(*source) : m_service.nextLine());
        }
    } catch (const std::exception& error) {
        return RequestFailure{false, failureText(error)};
    }
    session.end();
    return std::nullopt;
}

// Firebird 3 cannot stop a restore it has begun: a stop request waits for its end, so that the
// scratch database can be dropped. A second one ends the program from its signal thread, and
// leaves the scratch: the reads go on until then.
void VerifyJob::noteStopRequest(bool& stopNoted)
{
    if (m_view.stopRequested() && !stopNoted) {
        append(restoreLine(
            QStringLiteral("stop requested: waiting for the server to end the restore, so "
                           "that the scratch database can be dropped (a second signal "
                           "leaves it behind)")));
        stopNoted = true;
    }
}

// The full validation answers with no line at all when it finds nothing; any line it sends is
// a finding, and a refused read carries the summary of its errors.
bool VerifyJob::validate()
{
    if (m_view.stopRequested())
        return stop(validationLine(QStringLiteral("not made: stopped by a signal")));
    std::string request;
    try {
        request = fb::blocks::validationRequest(toServerBytes(m_scratch));
    } catch (const std::exception& error) {
        return fail(validationLine(QStringLiteral("not sent: ") + oneLine(failureText(error))),
            failureText(error));
    }
    QStringList findings;
    const std::optional<RequestFailure> failure = sendRequest(
        request, [] {},
        [&findings](const std::string& line) {
            const QString text = fromServerBytes(line).trimmed();
            if (!text.isEmpty())
                findings.append(text);
        });
    if (failure && failure->atStart)
        return fail(
            validationLine(QStringLiteral("refused: ") + oneLine(failure->text)), failure->text);
    if (failure)
        findings.append(failure->text);
    if (!findings.isEmpty()) {
        const QString text = findings.join(QLatin1Char('\n'));
        return fail(validationLine(QStringLiteral("failed: ") + oneLine(text)), text);
    }
    append(validationLine(QStringLiteral("no errors")));
    return true;
}

void VerifyJob::listTables()
{
    for (const TrialRestoreOutput::TableRows& table : m_output.tables())
        append(QStringLiteral("table %1: %2 rows").arg(table.table).arg(table.rows));
}

void VerifyJob::checkScratch()
{
    for (ScratchCheck* check : m_scratchChecks) {
        if (m_view.stopRequested()) {
            stop(scratchLine(QStringLiteral("not checked: stopped by a signal")));
            return;
        }
        for (const ScratchCheck::Finding& finding : check->check(m_scratch, m_structure)) {
            if (finding.failed)
                fail(finding.text, finding.serverText);
            else
                append(finding.text);
        }
    }
}

void VerifyJob::dropScratch()
{
    if (!scratchIsOurs())
        return;
    try {
        m_files.drop(m_scratch);
        append(scratchLine(QStringLiteral("dropped")));
        return;
    } catch (const std::exception& error) {
        // Where this machine sees the file gone, nothing is left behind, whatever the drop met.
        if (m_files.exists(m_scratch) == false) {
            append(scratchLine(QStringLiteral("is not there any more")));
            return;
        }
        fail(scratchLine(QStringLiteral("left behind on the server, remove it by hand: ")
                 + oneLine(failureText(error))),
            failureText(error));
    }
}

// Ours once the server said it created it; otherwise only when this machine saw it appear. A
// file that was there before is someone else's, which the create-only restore refused.
bool VerifyJob::scratchIsOurs()
{
    if (m_scratch.isEmpty())
        return false;
    if (m_output.createdDatabase())
        return true;
    return m_scratchExistedBefore == false && m_files.exists(m_scratch) == true;
}

QString VerifyJob::restoreLine(const QString& result) const
{
    return QStringLiteral("trial restore of %1 into %2: %3")
        .arg(m_target.backupFile, m_scratch, result);
}

QString VerifyJob::validationLine(const QString& result) const
{
    return QStringLiteral("validation of %1: %2").arg(m_scratch, result);
}

QString VerifyJob::scratchLine(const QString& result) const
{
    return QStringLiteral("scratch database %1 %2").arg(m_scratch, result);
}

bool VerifyJob::fail(const QString& text, const QString& serverText)
{
    const QString line = stamped(text);
    m_view.appendLog(line);
    if (!m_failure)
        m_failure = VerifyOutcome{false, line, serverText};
    return false;
}

bool VerifyJob::stop(const QString& text)
{
    const bool firstToEnd = !m_failure;
    fail(text);
    if (firstToEnd)
        m_failure->stopped = true;
    return false;
}

void VerifyJob::append(const QString& text)
{
    m_view.appendLog(stamped(text));
}

QString VerifyJob::stamped(const QString& text) const
{
    return regional::dateTimeText(m_clock.now(), m_formats()) + kLinePrefix + text;
}
