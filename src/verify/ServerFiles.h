#pragma once

#include "verify/VerifyFiles.h"

#include <optional>

// The files of a verify on the server of the settings. They are looked at here only where they
// are the server's own: the user said the server sees this machine's files, or the server name
// names this machine ("localhost", a 127.x.x.x or ::1 address, or this host's name, with or
// without "/port") and the process that answers there shows that it runs in this machine's root
// and mount namespace (see ServerProcess.h). A server in a container or a root of its own,
// published on a local port, sees other files at the same paths: only it can judge them. A file
// this process may not read (a private backup folder) counts as one this machine cannot read.
// The drop attaches to the database over TCP, with the same credentials as the service
// requests, and has the server delete it.
class ServerFiles : public VerifyFiles {
public:
    enum class Sharing {
        Unknown, // look for the evidence
        Claimed, // the user said the server sees this machine's files
    };

    ServerFiles(
        QString serverName, QString login, QString password, Sharing sharing = Sharing::Unknown);

    std::optional<BackupFileVerdict> checkStructure(const QString& backupFile) override;
    std::optional<bool> exists(const QString& path) override;
    // The size in bytes of the server's file, where this machine sees it; nothing else.
    std::optional<qint64> sizeOf(const QString& path);
    void drop(const QString& database) override;
    // Whether this machine's file at a path is the server's (see above).
    bool seesThisMachinesFiles() { return filesAreHere(); }

private:
    // Whether this machine's file at a path is the server's; looked for at the first question,
    // and once a process for each server name and login. When it is not known to be, m_doubt says why, unless the server is another
    // machine.
    bool filesAreHere();
    void lookForEvidence();

    QString m_serverName;
    QString m_login;
    QString m_password;
    Sharing m_sharing;
    std::optional<bool> m_filesAreHere;
    QString m_doubt;
};

// Whether a server name of the settings names this machine.
bool serverIsThisMachine(const QString& serverName);
