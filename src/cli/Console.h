#pragma once

#include <QString>

// Standard output and standard error, in the process locale's 8-bit encoding (as the log's
// lines go to the server and to files), flushed at once so that a pipe, cron's mail or the
// journal of a service sees each line as it happens.
void printOut(const QString& text);
void printError(const QString& text);

// "dbbackup: " and the text, with one line break at its end.
QString errorLine(const QString& text);
