#pragma once

// The statuses the program ends with when it runs without a window.
//
// A command's run() is the command line's boundary for failures (firebird/Error.h). What a run
// expects (a settings file it refuses, a start the server refuses, a verify's failed step) is
// its line and its status; a failure that escapes the backup job (a read the server refused, a
// record of backup names that cannot be kept) is printed as errorLine(failureText(...)), kept
// in the journal and ends the command with kFailed.
inline constexpr int kSucceeded = 0;
// The server refused, or a step failed.
inline constexpr int kFailed = 1;
// The command line, or the settings file it names, gives nothing to run; no server was asked.
inline constexpr int kUsageError = 2;
// A signal stopped the run (see RunStops.h): 128 plus its number, as a shell reports a program
// that signal ended (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP).
inline constexpr int stoppedBySignal(int signalNumber)
{
    return 128 + signalNumber;
}
