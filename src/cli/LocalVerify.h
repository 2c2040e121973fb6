#pragma once

#include <QString>

// Whether a verify of backupFile sends the file's bytes from this machine: the file is readable
// here and the server is another machine by its name, which could not open this machine's file.
// A server reached on this machine by name (in a container or a root of its own, maybe) is given
// the path: it may hold a file of its own there, which is the one meant.
bool streamsFromHere(const QString& serverName, const QString& backupFile);
