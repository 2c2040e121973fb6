#pragma once

#include "verify/VerifyFiles.h"

// The files of a verify on the server of the settings. Only when that server is this machine
// ("localhost", a 127.x.x.x or ::1 address, or this host's name, with or without "/port") are
// its files looked at here; a file this process may not read (a private backup folder) counts
// as one this machine cannot read. The drop attaches to the database over TCP, with the same
// credentials as the service requests, and has the server delete it.
class ServerFiles : public VerifyFiles {
public:
    ServerFiles(QString serverName, QString login, QString password);

    std::optional<BackupFileVerdict> checkStructure(const QString& backupFile) override;
    std::optional<bool> exists(const QString& path) override;
    void drop(const QString& database) override;

private:
    QString m_serverName;
    QString m_login;
    QString m_password;
    bool m_serverIsHere;
};

// Whether a server name of the settings names this machine.
bool serverIsThisMachine(const QString& serverName);
