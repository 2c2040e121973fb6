/*
 * Sets up what a run needs before its work: a journal, an outcome record that writes to it, and
 * the settings.
 */
#include "cli/RunStart.h"

#include "cli/FailureNotices.h"
#include "cli/RunSettings.h"

#include <QFileInfo>

#include <utility>

RunStart::RunStart(DatabaseState::Operation operation, QString settingsPath,
    const RunReporting& reporting, const Credentials& credentials)
    : journal(ActivityJournal::defaultPath())
    , record(operation, reporting, credentials, journal)
    , m_operation(operation)
    , m_settingsPath(std::move(settingsPath))
{
    // Until the settings read, the run is known only by its settings file.
    journal.nameRun(QFileInfo(m_settingsPath).absoluteFilePath());
}

std::optional<int> RunStart::loadSettings()
{
    const std::optional<QString> refusal = loadRunSettings(m_settingsPath, settings);
    if (!refusal)
        return std::nullopt;
    // refuseToStart() is an argument, so it runs first: the reason is told before it is recorded
    // and pinged, and its status comes back unchanged.
    return record.notStarted(settings, *refusal,
        refuseToStart(operationName(m_operation), m_settingsPath, *refusal, journal));
}
