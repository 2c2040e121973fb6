#pragma once

#include "backup/KeepPolicy.h"
#include "cli/DrillOptions.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the program was asked to do on its command line. Parsing needs no application object
// and no display, so it runs before anything else is made.
struct CommandLine {
    static constexpr qint64 kDefaultMaxAgeSeconds = 26 * 3600;

    enum class Action {
        Window, // no action option: the window, as designed
        Backup, // --backup: one backup run without a window
        Verify, // --verify FILE: one verify of a backup file without a window
        Status, // --status: what the recorded runs of each database last did
        Check, // --check: a monitoring check of the database of the settings
        Prune, // --prune: the keep policy alone on the backups of the settings' database
        Help, // -h, --help
        Version, // -v, --version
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
    // --backup --to DIR: the absolute path of a folder on this machine that the backup is
    // streamed into; empty when not given (the server writes the file into the settings' folder).
    QString localFolder;
    // --keep-last, --keep-daily, --keep-weekly, --keep-monthly: with --backup (after it) or
    // --prune; empty when none is given.
    KeepPolicy keep;
    // --dry-run: the policy's decisions are told and nothing is removed.
    bool dryRun = false;
    // --latest, --compare-live, --tolerance PCT: with --verify.
    DrillOptions drill;
    // --status --json: one JSON document in place of the table.
    bool json = false;
    // --check --max-age D: the oldest a last good backup may be, in seconds, before it is
    // critical; 26 hours unless given, a day's timer with room for a slow night.
    qint64 maxAgeSeconds = kDefaultMaxAgeSeconds;
    // --check --max-verify-age D: the oldest a last passed verify may be before it is a warning;
    // not checked when not given.
    std::optional<qint64> maxVerifyAgeSeconds;
    // --metrics-dir DIR, made absolute: a run rewrites its database's metrics file there.
    QString metricsFolder;
    // --ping URL (http or https): a run requests URL/start, URL or URL/fail.
    QString pingUrl;
    // --server-timeout SECONDS: how long --backup and --verify wait for a server that says
    // nothing (see firebird/ServerSilence.h); zero waits for ever.
    std::chrono::seconds serverTimeout = kDefaultServerTimeout;
    // For UsageError: one line that says what is wrong, without the program's name.
    QString error;

    static constexpr std::chrono::seconds kDefaultServerTimeout{300};
};

// `arguments` as main() received them, the program first.
CommandLine parseCommandLine(const QStringList& arguments);

// Texts for standard output and standard error, each ending in a line break.
QString helpText();
QString versionText();
QString usageErrorText(const QString& error);
