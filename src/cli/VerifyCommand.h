#pragma once

#include "cli/DrillOptions.h"
#include "cli/EnvironmentCredentials.h"
#include "cli/RunRecord.h"
#include "verify/VerifyJob.h"

#include <QString>

class ActivityJournal;
class RunStops;
struct Settings;

// --verify FILE: proves that a backup file on the server of the settings restores (see
// verify/VerifyJob.h), without a window. The settings file is only read.
class VerifyCommand {
public:
    // serverSeesLocalFiles: the user says the server sees this machine's files (see
    // verify/ServerFiles.h).
    // With drill.latest, backupFile is empty: the file is the newest backup of the settings'
    // database (see LatestBackup.h).
    // localFolder (--to): with drill.latest, the folder on this machine whose newest backup is
    // taken, its bytes sent to the server; empty for the settings' backup folder.
    VerifyCommand(QString settingsPath, Credentials credentials, QString backupFile,
        bool serverSeesLocalFiles, DrillOptions drill = {}, RunReporting reporting = {},
        QString localFolder = {});

    // The exit status: 0 when every step passed, 1 when one failed, 2 when the settings file is
    // missing or does not read (nothing is sent to any server then), 128 plus the signal's
    // number when a signal stopped it (see RunStops.h).
    int run();

private:
    QString m_settingsPath;
    Credentials m_credentials;
    QString m_backupFile;
    bool m_serverSeesLocalFiles;
    DrillOptions m_drill;
    RunReporting m_reporting;
    QString m_localFolder;
};

// The verify of a backup file on the server the settings name, its lines on standard output and
// in the journal; a failure (not a stop) is told to the desktop. With drill.compareLive, the
// restored rows are held against the settings' database (see verify/LiveCounts.h). With
// fileIsHere (a file --backup --to wrote), or when the file is readable here and the server is
// another machine (LocalVerify.h), its bytes are streamed to the server from here.
VerifyOutcome verifyBackupFile(const Settings& settings, const Credentials& credentials,
    const QString& backupFile, ActivityJournal& journal, bool serverSeesLocalFiles,
    const RunStops& stops, const DrillOptions& drill = {}, bool fileIsHere = false);

// The exit status of a run that ended with this verify: 0, 1, or the stop's.
int exitStatusOf(const VerifyOutcome& outcome, const RunStops& stops);
