#pragma once

#include "cli/EnvironmentCredentials.h"

#include <QString>

class ActivityJournal;
struct Settings;

// Tells a logged-in user that an unattended run failed: one desktop notice naming the database
// of the settings, with the failing step's log line and the server's text. Where no session bus
// or notification server takes it, one line on standard error says so; the run's own output
// and exit status stay as they are. `what` is "backup", "verify", or "prune" (the keep policy
// after a backup that saved its file).
void tellDesktopOfFailure(const QString& what, const Settings& settings,
    const Credentials& credentials, const QString& failedLine, const QString& serverText);

// A run that cannot start because of its settings file: the reason on standard error, a line in
// the journal and a desktop notice that name the settings file, so that a night run that never
// began is seen as well as one that failed. Returns the exit status, kUsageError.
int refuseToStart(const QString& what, const QString& settingsPath, const QString& reason,
    ActivityJournal& journal);
