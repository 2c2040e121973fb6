#pragma once

#include "state/DatabaseState.h"

#include <QString>

// The state of one database as the Prometheus node exporter's textfile collector reads it: each
// metric with its HELP and TYPE lines and one sample labelled with the server and the database.
// A time that has not happened yet (no backup has saved its file) is 0, so that an alert on the
// age of the last good backup fires for a database that never had one; a size or duration not
// known has no sample.
QString metricsText(const DatabaseState& state);

// <folder>/dbbackup-<id>.prom, <id> as the state record names the database.
QString metricsFilePath(const QString& folder, const DatabaseState& state);

// Rewrites the database's file in `folder` in one step (a temporary file in the folder, then a
// rename, as the collector asks), readable by the exporter's user (0644). Throws
// std::runtime_error naming the file and the system's reason.
void writeMetricsFile(const QString& folder, const DatabaseState& state);
