#pragma once

#include "cli/EnvironmentCredentials.h"

#include <QString>

class PlainSettings;

// Tells a logged-in user that an unattended run failed: one desktop notice naming the database
// of the settings, with the failing step's log line and the server's text. Where no session bus
// or notification server takes it, one line on standard error says so; the run's own output
// and exit status stay as they are. `what` is "backup" or "verify".
void tellDesktopOfFailure(const QString& what, const PlainSettings& settings, const Credentials& credentials,
                          const QString& failedLine, const QString& serverText);
