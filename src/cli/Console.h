#pragma once

#include <QString>

// Standard output and standard error, in the process locale's 8-bit encoding (as the log's
// lines go to the server and to files), flushed at once so that a pipe, cron's mail or the
// journal of a service sees each line as it happens.
void printOut(const QString& text);
void printError(const QString& text);

// "dbbackup: " and the text, with one line break at its end.
QString errorLine(const QString& text);

class ActivityJournal;

// A line of the run on standard output and in the journal.
void tellLine(ActivityJournal& journal, const QString& line);
// A line of the run, after the stamp of now in the locale's formats and a blank, on standard
// output and in the journal; returns the line.
QString tellStamped(ActivityJournal& journal, const QString& text);
// A failure on standard error (errorLine) and its text in the journal.
void tellFailure(ActivityJournal& journal, const QString& text);
