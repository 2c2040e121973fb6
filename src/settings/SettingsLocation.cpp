#include "settings/SettingsLocation.h"

#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

QString settingsFolder(const QString& programFolder, bool fileBesideProgram, bool programFolderWritable,
                       const QString& xdgConfigHome, const QString& home)
{
    if (fileBesideProgram || programFolderWritable)
        return programFolder;
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    const QString configHome = QDir::isAbsolutePath(xdgConfigHome)
        ? xdgConfigHome
        : home + QStringLiteral("/.config");
    return configHome + QStringLiteral("/dbbackup");
}

QString settingsLocationForThisProgram()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const bool fileBeside = QFileInfo(settingsFilePath(programFolder)).isFile();
    const bool writable = ::access(QFile::encodeName(programFolder).constData(), W_OK) == 0;
    const QString folder = settingsFolder(programFolder, fileBeside, writable,
                                          qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
    if (folder != programFolder)
        QDir().mkpath(folder);
    return settingsFilePath(folder);
}
