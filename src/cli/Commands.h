#pragma once

#include "cli/CommandLine.h"

#include <optional>

// Carries out what the command line asks for when that is not the window, and gives the exit
// status; nothing for the window, which main() opens. No widget and no display are needed here.
// `argc` and `argv` are main()'s, for the application object a command may need.
std::optional<int> runWithoutWindow(const CommandLine& command, int& argc, char** argv);

// The settings file of the window or of --backup: --settings FILE, else the usual place.
QString settingsPathFor(const CommandLine& command);
