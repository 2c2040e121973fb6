#pragma once

#include <QString>

// Where the settings file lives. A settings file that stands beside the program is its settings
// file, whether or not the folder may be written. Without one, a copy of the program in a folder
// the user may write keeps it beside itself; an installed copy, whose folder belongs to the
// system, keeps it in the user's own folder for this program instead: $XDG_CONFIG_HOME/dbbackup,
// else ~/.config/dbbackup.
QString settingsFolder(const QString& programFolder, bool fileBesideProgram,
    bool programFolderWritable, const QString& xdgConfigHome, const QString& home);

// The same for the running program and the user running it; creates the user's folder when
// that is the one chosen.
QString settingsLocationForThisProgram();
