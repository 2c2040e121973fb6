/*
 * Picks the folder of the settings file. The second function gathers the facts from the running
 * process and its environment, the first weighs them, and only a folder other than the program's
 * own is created.
 */
#include "settings/SettingsLocation.h"

#include "common/UserFolders.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

QString settingsFolder(const QString& programFolder, bool fileBesideProgram,
    bool programFolderWritable, const QString& xdgConfigHome, const QString& home)
{
    if (fileBesideProgram || programFolderWritable)
        return programFolder;
    return programFolderIn(xdgConfigHome, home, QStringLiteral(".config"));
}

QString settingsLocationForThisProgram()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const bool fileBeside = QFileInfo(settingsFilePath(programFolder)).isFile();
    // access() answers for the real user and group of the process, not for the effective ones.
    const bool writable = ::access(QFile::encodeName(programFolder).constData(), W_OK) == 0;
    const QString folder = settingsFolder(
        programFolder, fileBeside, writable, qEnvironmentVariable("XDG_CONFIG_HOME"), userHome());
    // A folder that cannot be made shows when the file is written.
    QString unused;
    if (folder != programFolder)
        makeOwnerOnlyFolder(folder, unused);
    return settingsFilePath(folder);
}
