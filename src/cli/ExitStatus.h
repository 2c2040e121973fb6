#pragma once

// The statuses the program ends with when it runs without a window.
inline constexpr int kSucceeded = 0;
// The server refused, or a step failed.
inline constexpr int kFailed = 1;
// The command line, or the settings file it names, gives nothing to run; no server was asked.
inline constexpr int kUsageError = 2;
