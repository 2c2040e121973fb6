#pragma once

#include "backup/KeepPolicy.h"
#include "cli/DrillOptions.h"
#include "cli/EnvironmentCredentials.h"
#include "cli/RunRecord.h"

#include <QString>

// --backup: one backup run as the window's button makes it, from a settings file, without a
// window; with --verify, the file it wrote is verified after it. The settings file is only read.
// A run that fails tells the desktop (see DesktopNotice.h). With a local folder the backup is
// streamed into it (BackupRun's StreamedHere); a folder that is not there is refused before
// anything is sent. A keep policy prunes the folder after a run that succeeded (PruneCommand.h).
// Every run, one that could not start included, leaves its outcome for monitoring (see
// RunRecord.h).
class BackupCommand {
public:
    BackupCommand(QString settingsPath, Credentials credentials, bool verifyAfter = false,
        bool serverSeesLocalFiles = false, DrillOptions drill = {}, RunReporting reporting = {},
        QString localFolder = {}, KeepPolicy keep = {}, bool dryRun = false);

    // The exit status: 0 when the run reached the line that names the saved file (and, with
    // verifyAfter, that file verified, and with a keep policy, every removal it asked for made),
    // 1 when the server refused, the run failed (the settings name no backup folder, say), the
    // verify failed, or the keep policy failed after the backup was saved (which stays the last
    // good backup), 2 when the settings file is missing or does not read (nothing is sent to any
    // server then; the journal and the desktop hear of it).
    int run();

private:
    QString m_settingsPath;
    Credentials m_credentials;
    bool m_verifyAfter;
    bool m_serverSeesLocalFiles;
    DrillOptions m_drill;
    RunReporting m_reporting;
    // --to: the folder on this machine the backup is streamed into; empty for the server's own.
    QString m_localFolder;
    // The keep policy applied after a backup that succeeded (and verified, when asked).
    KeepPolicy m_keep;
    bool m_dryRun;
};
