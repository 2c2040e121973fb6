#pragma once

#include "cli/EnvironmentCredentials.h"

#include <QString>

// --backup: one backup run as the window's button makes it, from a settings file, without a
// window. The settings file is only read.
class BackupCommand {
public:
    BackupCommand(QString settingsPath, Credentials credentials);

    // The exit status: 0 when the run reached the line that names the saved file, 1 when the
    // server refused or the run failed, 2 when the settings file is missing or does not read
    // (nothing is sent to any server then).
    int run();

private:
    QString m_settingsPath;
    Credentials m_credentials;
};
