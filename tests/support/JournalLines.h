#pragma once

#include "support/FileContent.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// One line of the journal taken apart: after its stamp, the run that wrote it ("[<pid> <name>]",
// or "[<pid>]" for a run not named) and the text.
struct JournalLine {
    qint64 pid = -1; // -1 for a line without that shape, whose text is then the whole line
    QString run;
    QString text;
};

inline QList<JournalLine> journalLinesOf(const QString& path)
{
    static const QRegularExpression shape(QStringLiteral("^\\S+ \\[(\\d+)(?: (.*?))?\\] (.*)$"));
    QList<JournalLine> lines;
    for (const QString& line :
        QString::fromUtf8(contentOf(path)).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = shape.match(line);
        lines.append(match.hasMatch()
                ? JournalLine{match.captured(1).toLongLong(), match.captured(2), match.captured(3)}
                : JournalLine{-1, QString(), line});
    }
    return lines;
}

// The journal's lines without their stamps, the run's tag kept; none when it cannot be read.
inline QStringList unstampedJournalLines(const QString& path)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(contentOf(path)).split(u'\n', Qt::SkipEmptyParts))
        lines.append(line.section(u' ', 1));
    return lines;
}
