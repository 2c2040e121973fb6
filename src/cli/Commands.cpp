/*
 * Maps the parsed action to a text or to a command object, and returns that command's exit status
 * to the caller. Backup, verify, prune and check take their settings path from settingsPathFor,
 * status takes the option as given. Texts are printed without an application object; each command
 * makes its own first and keeps it until run() has returned.
 */
#include "cli/Commands.h"

#include "cli/BackupCommand.h"
#include "cli/CheckCommand.h"
#include "cli/Console.h"
#include "cli/EnvironmentCredentials.h"
#include "cli/ExitStatus.h"
#include "cli/PruneCommand.h"
#include "cli/StatusCommand.h"
#include "cli/VerifyCommand.h"
#include "firebird/ServerSilence.h"
#include "settings/SettingsLocation.h"

#include <QCoreApplication>

namespace {

// Filled by position: the metrics folder comes first, then the ping URL, and either is empty when
// its option was not given.
RunReporting reportingOf(const CommandLine& command)
{
    return {command.metricsFolder, command.pingUrl};
}

} // namespace

std::optional<int> runWithoutWindow(const CommandLine& command, int& argc, char** argv)
{
    switch (command.action) {
    case CommandLine::Action::Window:
        // No value, as opposed to status 0, tells the caller that nothing has been run yet.
        return std::nullopt;
    case CommandLine::Action::Help:
        printOut(helpText());
        return 0;
    case CommandLine::Action::Version:
        printOut(versionText());
        return 0;
    case CommandLine::Action::UsageError:
        printError(usageErrorText(command.error));
        return kUsageError;
    case CommandLine::Action::Backup: {
        // Qt Core only: the program's folder (for the usual settings place) and the locale.
        const QCoreApplication application(argc, argv);
        // Set before the command is built and run, so that the limit is in place by its first talk
        // with a server; zero waits for ever.
        fb::limitServerSilence(command.serverTimeout);
        return BackupCommand(settingsPathFor(command), credentialsFromEnvironment(),
            command.verifyAfterBackup, command.serverSeesLocalFiles, command.drill,
            reportingOf(command), command.localFolder, command.keep, command.dryRun)
            .run();
    }
    case CommandLine::Action::Verify: {
        const QCoreApplication application(argc, argv);
        fb::limitServerSilence(command.serverTimeout);
        return VerifyCommand(settingsPathFor(command), credentialsFromEnvironment(),
            command.verifyFile, command.serverSeesLocalFiles, command.drill, reportingOf(command),
            command.localFolder)
            .run();
    }
    case CommandLine::Action::Prune: {
        const QCoreApplication application(argc, argv);
        fb::limitServerSilence(command.serverTimeout);
        return PruneCommand(settingsPathFor(command), credentialsFromEnvironment(),
            command.localFolder, command.keep, command.dryRun, reportingOf(command))
            .run();
    }
    case CommandLine::Action::Status: {
        const QCoreApplication application(argc, argv);
        // The raw option, not settingsPathFor: without --settings the command receives an empty
        // path instead of the usual place.
        return StatusCommand(StateRecord(), command.settingsFile, command.json).run();
    }
    case CommandLine::Action::Check: {
        // The usual settings file too, as --backup would take it.
        const QCoreApplication application(argc, argv);
        return CheckCommand(StateRecord(), settingsPathFor(command), command.maxAgeSeconds,
            command.maxVerifyAgeSeconds)
            .run();
    }
    }
    // Each case above returns, so only a value outside the enumeration gets here.
    return kUsageError;
}

QString settingsPathFor(const CommandLine& command)
{
    return command.settingsFile.isEmpty() ? settingsLocationForThisProgram() : command.settingsFile;
}
