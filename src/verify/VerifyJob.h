#pragma once

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "firebird/StreamingService.h"
#include "gbk/BackupFileCheck.h"
#include "verify/TrialRestoreOutput.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ScratchCheck;
class VerifyFiles;
class VerifyView;

// The backup file to verify and the server it lies on, with the credentials for that server.
struct VerifyTarget {
    QString serverName;
    QString login;
    QString password;
    QString backupFile; // its absolute path on that server, or on this machine when streamed
    // The file is on this machine: the trial restore sends its bytes to the server as it asks for
    // them, and the scratch database goes into scratchFolder, a folder on the server it can
    // write (the settings' backup folder), under the same unique scratch name.
    bool streamedFromHere = false;
    QString scratchFolder;
};

struct VerifyOutcome {
    bool passed = false;
    QString failedLine; // the log line of the step that failed
    QString serverText; // the server's own text for it, when it gave one
    bool stopped = false; // a stop request ended it, not a failure of the file or the server
};

// Proves that a backup file restores: checks its structure where this machine can read it,
// restores it through the server's service manager into a scratch database beside it, has the
// server validate that database, lists each table's restored rows, and drops the scratch
// database again whatever happened before. Each step is one line in the view, stamped like the
// backup run's lines; a failed step ends the verify, after the drop.
class VerifyJob {
public:
    VerifyJob(fb::Service& service, VerifyFiles& files, VerifyView& view, const Clock& clock,
        qint64 processId, regional::FormatsSource formats = regional::currentFormats);
    // The same with a service that can also take a file's bytes from here, for the targets
    // streamed from this machine; a plain service refuses those at the restore.
    VerifyJob(fb::StreamingService& service, VerifyFiles& files, VerifyView& view,
        const Clock& clock, qint64 processId,
        regional::FormatsSource formats = regional::currentFormats);

    // A check of the scratch database, made in this order after a validation that passed and
    // before the drop (see ScratchCheck.h).
    void addScratchCheck(ScratchCheck& check) { m_scratchChecks.push_back(&check); }

    VerifyOutcome run(const VerifyTarget& target);

private:
    // What ended a service request before the end of its output, when something did.
    struct RequestFailure {
        bool atStart; // the settings, the attach or the start; else a read
        QString text;
    };

    bool checkStructure();
    bool restore();
    // Attaches with the target's settings, starts the request, then hands each output line to
    // takeLine until the output ends, calling beforeRead() before each read.
    // With source, the server's asks for the backup's bytes are answered from it on the way.
    std::optional<RequestFailure> sendRequest(const std::string& request,
        const std::function<void()>& beforeRead,
        const std::function<void(const std::string&)>& takeLine,
        const fb::BackupSource* source = nullptr);
    std::optional<BackupFileVerdict> structureVerdict();
    QString scratchBase() const;
    std::string restoreRequest() const;
    void noteStopRequest(bool& stopNoted);
    bool validate();
    void listTables();
    void checkScratch();
    void dropScratch();
    bool scratchIsOurs();

    QString restoreLine(const QString& result) const;
    QString validationLine(const QString& result) const;
    QString scratchLine(const QString& result) const;
    // Logs the step's line; false, and the first one is kept as the verify's failure.
    bool fail(const QString& text, const QString& serverText = {});
    // The same for a step not taken, or not judged, because a stop was requested; the verify
    // then counts as stopped.
    bool stop(const QString& text);
    bool stopped() const { return m_failure && m_failure->stopped; }
    void append(const QString& text);
    QString stamped(const QString& text) const;

    fb::Service& m_service;
    fb::StreamingService* m_streaming = nullptr;
    VerifyFiles& m_files;
    VerifyView& m_view;
    const Clock& m_clock;
    qint64 m_processId;
    regional::FormatsSource m_formats;
    std::vector<ScratchCheck*> m_scratchChecks;

    VerifyTarget m_target;
    std::optional<BackupFileVerdict> m_structure;
    QString m_scratch;
    std::optional<bool> m_scratchExistedBefore;
    TrialRestoreOutput m_output;
    std::optional<VerifyOutcome> m_failure;
};
