#pragma once

#include <string>

// The unfinished files this process writes on this machine, so that a program ended at once (a
// second stop signal) removes them on its way out: a partial file is never left for a person to
// take for a backup. Any thread may call these.
void holdPartFile(const std::string& path);
void releasePartFile(const std::string& path);
// Removes every part file still held; what cannot be removed is left, and nothing is said.
void removePartFiles();
