#pragma once

#include "support/ProgramRun.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The stamp of a verify's line in the C locale: the date, the time unless it is exactly
// midnight, and " verify: ".
inline const QString kVerifyStamp =
    QStringLiteral("\\d{4}-\\d\\d-\\d\\d(?: \\d\\d:\\d\\d:\\d\\d)? verify: ");

inline QString withoutVerifyStamp(const QString& line)
{
    static const QRegularExpression stamp(QStringLiteral("^") + kVerifyStamp);
    return QString(line).remove(stamp);
}

// The verify's lines of a run, without their stamps; every other line left out.
inline QStringList verifyLinesOf(const ProgramRun& run)
{
    static const QRegularExpression stamp(QStringLiteral("^") + kVerifyStamp);
    QStringList lines;
    for (const QString& line : run.outLines()) {
        if (stamp.match(line).hasMatch())
            lines.append(QString(line).remove(stamp));
    }
    return lines;
}
