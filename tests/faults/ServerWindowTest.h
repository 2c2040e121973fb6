#pragma once

#include "support/FaultServer.h"
#include "support/FileContent.h"
#include "support/TestServerFolder.h"
#include "support/WindowUnderTest.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

// The stamp before each line of a backup run, in Russian regional settings.
extern const QRegularExpression kBackupStamp;
QString withoutStamp(const QString& line);

// A table of `rows` rows of 200 bytes, made by the server in one statement.
QString fillerTable(int rows);

// The real window with its real components against the test server, in a folder of the test's
// own that holds a small database the window is set to work on.
class ServerWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void openWindow(TF_Backup::Components components);

    // A backup run that must work: its banners, the file it names, no box, the database as it
    // was. Lines the server sent stand between the banners. Gives the file.
    QString expectBackupWorks(const QString& backupFolder);
    // A restore into a new file that must work: banners, no box but the summary, the rows back.
    void expectRestoreWorks(const QString& source, const QString& target);
    // A refused backup start: the one stamped log line, nothing else.
    void expectBackupStartFailed();
    // A backup whose server failed while it wrote: the begins banner, then the server's own text
    // in the error handler's box; the service detached; the database as it was.
    void expectBackupFailedWhileWriting(const QString& serverText);
    // A backup the server refuses once it has the request, at the first read (as
    // expectBackupFailedWhileWriting) or at the start (as expectBackupStartFailed), as this
    // server does it.
    void expectBackupRefusedAtTheStartOrWhileWriting(const QString& serverText);

    std::unique_ptr<FaultServer> server;
    std::unique_ptr<TestServerFolder> folder;
    QString database;
    std::unique_ptr<WindowUnderTest> window;
};
