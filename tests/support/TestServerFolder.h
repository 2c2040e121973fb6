#pragma once

#include "support/TestServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A folder of one test's own inside the test server's work folder, so the files a test finds
// there are its own. The server runs as another user, so this folder and those made with
// makeFolder are open for it to write. All of it is removed when this goes.
class TestServerFolder {
public:
    // "<workDir>/<stem>-XXXXXX"; throws std::runtime_error when it cannot be made.
    explicit TestServerFolder(
        const TestServer& server, const QString& stem = QStringLiteral("test"));

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // The backup files (back_up*.gbk) in this folder itself, by name.
    QStringList backupFiles() const;

    // Makes a folder below this one, and those between, for the server to write; returns its path.
    QString makeFolder(const QString& relativePath) const;

private:
    QTemporaryDir m_dir;
};
