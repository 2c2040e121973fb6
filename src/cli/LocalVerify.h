#pragma once

#include <QString>

class ServerFiles;

// Whether a verify of backupFile sends the file's bytes from this machine: the file is readable
// here and the server does not see this machine's files (another machine, a root or mount
// namespace of its own), so it could not open it by that path.
bool streamsFromHere(ServerFiles& files, const QString& backupFile);
