#pragma once

#include <QString>

// The user's own folders for this program's files, by the XDG base directories: a variable
// counts only when it holds an absolute path, and each is read anew.

// $HOME when it is an absolute path, else the home folder the password database gives the user.
QString userHome();

// <base>/dbbackup for an absolute base, else <home>/<fallback>/dbbackup: the program's folder in
// the XDG base folder whose variable holds base and whose default is ~/<fallback>.
QString programFolderIn(const QString& base, const QString& home, const QString& fallback);

// $XDG_STATE_HOME/dbbackup, else ~/.local/state/dbbackup.
QString userStateFolder();
// ~/.local/state/dbbackup, whatever XDG_STATE_HOME and XDG_RUNTIME_DIR say: every run of the user
// finds this one folder, from the desktop, a systemd unit or cron, and cron sets no XDG variable.
QString userCoordinationFolder();

// Makes each missing folder of the path, 0700 as the XDG base directories ask of every folder
// they make; folders that exist keep their permissions. False, with the reason, when the path
// is no folder and cannot be made one.
bool makeOwnerOnlyFolder(const QString& folder, QString& reason);
