#include "cli/FailureNotices.h"

#include "cli/Console.h"
#include "cli/PlainSettings.h"
#include "cli/DesktopNotice.h"

void tellDesktopOfFailure(const QString& what, const PlainSettings& settings, const Credentials& credentials,
                          const QString& failedLine, const QString& serverText)
{
    const FailureNotice notice = failureNotice(what, settings.serverName(), settings.databaseFile(), failedLine,
                                               serverText, credentials.password);
    if (const std::optional<QString> notSent = sendFailureNotice(notice))
        printError(errorLine(*notSent));
}
