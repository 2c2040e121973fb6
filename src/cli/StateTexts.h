#pragma once

#include "state/DatabaseState.h"

#include <QDateTime>
#include <QString>

// How --status and --check tell a database's state to people, the same under every locale.

// "localhost/3050:/var/db/sales.fdb", as the journal names a run's database.
QString databaseText(const DatabaseState& state);

// The moment in this machine's zone, "2026-12-30 22:00:01".
QString localTimeText(const QDateTime& time);

// Whole seconds from `time` to `now`; below zero for a time ahead of the clock.
qint64 ageSeconds(const QDateTime& time, const QDateTime& now);

// "812 B", "1.2 KiB", "40.0 MiB", "3.1 GiB".
QString sizeText(qint64 bytes);
