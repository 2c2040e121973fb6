#pragma once

#include "cli/EnvironmentCredentials.h"
#include "cli/RunRecord.h"
#include "common/ActivityJournal.h"
#include "settings/Settings.h"
#include "state/DatabaseState.h"

#include <QString>

#include <optional>

// How --backup, --verify and --prune begin, one way for the three: the journal, whose lines
// name the run by its settings file until the settings name a database; the record of the run's
// outcome (RunRecord.h), which begins now; and the settings, read once by loadSettings().
class RunStart {
public:
    RunStart(DatabaseState::Operation operation, QString settingsPath,
        const RunReporting& reporting, const Credentials& credentials);
    RunStart(const RunStart&) = delete;
    RunStart& operator=(const RunStart&) = delete;

    // Reads the settings file (RunSettings.h) into `settings`. Nothing when the run may go on;
    // else the exit status of a run that did not start (kUsageError), its reason told as
    // refuseToStart() tells it (FailureNotices.h) and recorded as RunRecord::notStarted.
    std::optional<int> loadSettings();

    // The record keeps a reference to the journal: it is made after it.
    ActivityJournal journal;
    RunRecord record;
    Settings settings;

private:
    DatabaseState::Operation m_operation;
    QString m_settingsPath;
};
