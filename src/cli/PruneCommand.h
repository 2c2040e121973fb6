#pragma once

#include "backup/KeepPolicy.h"
#include "cli/EnvironmentCredentials.h"
#include "cli/RunRecord.h"

#include <QString>
#include <QStringList>

class ActivityJournal;
struct Settings;

// --prune: the keep policy alone on the backups of the settings' database (see
// backup/LocalPrune.h), without a window. The settings file is only read.
class PruneCommand {
public:
    PruneCommand(QString settingsPath, Credentials credentials, QString localFolder,
        KeepPolicy policy, bool dryRun, RunReporting reporting = {});

    // 0 when every removal the policy asked for was made (or, in a dry run, none was asked for
    // anything), 1 when the folder is refused or a removal failed (each on standard error too),
    // 2 for a settings file that is missing or does not read.
    int run();

private:
    QString m_settingsPath;
    Credentials m_credentials;
    QString m_localFolder;
    KeepPolicy m_policy;
    bool m_dryRun;
    RunReporting m_reporting;
};

// The policy on the backups of the settings' database in localFolder, or, when that is empty, in
// the settings' backup folder: that one only when it is on this machine (the server sees this
// machine's files, see verify/ServerFiles.h) and this user may remove its files, since the
// service manager cannot remove files. justMade is kept whatever the rules say. Each line is
// stamped, on standard output and in the journal; a refused folder, and each removal that
// failed, is also a line on standard error. Returns those: the refusal, or the line of each
// removal that failed; nothing when every removal asked for was made.
QStringList pruneBackups(const Settings& settings, const Credentials& credentials,
    const QString& localFolder, const KeepPolicy& policy, const QString& justMade, bool dryRun,
    ActivityJournal& journal);
