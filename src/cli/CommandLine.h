#pragma once

#include "cli/DrillOptions.h"

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line. Parsing needs no application object
// and no display, so it runs before anything else is made.
struct CommandLine {
    enum class Action {
        Window,     // no action option: the window, as designed
        Backup,     // --backup: one backup run without a window
        Verify,     // --verify FILE: one verify of a backup file without a window
        Help,       // -h, --help
        Version,    // -v, --version
        UsageError, // an unknown option, a missing value, a stray argument
    };

    Action action = Action::Window;
    // --settings FILE, made absolute against the current folder; empty when not given.
    QString settingsFile;
    // --backup --verify: the file the backup wrote is verified after it.
    bool verifyAfterBackup = false;
    // --verify FILE: the backup file, by its absolute path on the server of the settings, as
    // given (it is a path on that server, not on this machine).
    QString verifyFile;
    // --server-sees-local-files: the user says that the server of the settings sees this
    // machine's files at the same paths, so the verify may judge them here.
    bool serverSeesLocalFiles = false;
    // --latest, --compare-live, --tolerance PCT: with --verify.
    DrillOptions drill;
    // For UsageError: one line that says what is wrong, without the program's name.
    QString error;
};

// `arguments` as main() received them, the program first.
CommandLine parseCommandLine(const QStringList& arguments);

// Texts for standard output and standard error, each ending in a line break.
QString helpText();
QString versionText();
QString usageErrorText(const QString& error);
