/*
 * Reports failed and refused unattended runs on the desktop; both entry points build a notice and
 * pass it to one sender, which falls back to standard error.
 */
#include "cli/FailureNotices.h"

#include "cli/Console.h"
#include "cli/DesktopNotice.h"
#include "cli/ExitStatus.h"
#include "common/ActivityJournal.h"
#include "settings/Settings.h"

namespace {

void tellDesktop(const FailureNotice& notice)
{
    // A value here is the reason the notice was not taken.
    if (const std::optional<QString> notSent = sendFailureNotice(notice))
        printError(errorLine(*notSent));
}

} // namespace

void tellDesktopOfFailure(const QString& what, const Settings& settings,
    const Credentials& credentials, const QString& failedLine, const QString& serverText)
{
    tellDesktop(failureNotice(
        what, settings.server, settings.database, failedLine, serverText, credentials.password));
}

int refuseToStart(const QString& what, const QString& settingsPath, const QString& reason,
    ActivityJournal& journal)
{
    printError(errorLine(reason));
    const QString line = QStringLiteral("%1 not started: %2").arg(what, reason);
    // Journalled before the desktop call, which can wait for seconds.
    journal.append(line);
    tellDesktop(notStartedNotice(what, settingsPath, line));
    return kUsageError;
}
