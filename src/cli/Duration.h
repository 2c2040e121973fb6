#pragma once

#include <QString>

#include <optional>

// A duration as a person types it: one or more numbers each with its unit, s, m, h, d or w
// ("26h", "90m", "2d", "1d12h"); its seconds, or nothing when it is no such text or no longer
// than zero.
std::optional<qint64> parseDuration(const QString& text);

// An age for people: its two largest units, "2d 3h", "5h 4m", "4m 10s", "12s"; below zero (a
// clock set back) as "0s".
QString ageText(qint64 seconds);
