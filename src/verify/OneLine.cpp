/*
 * Folds text into a single line; text of nothing but blanks and newlines gives an empty string.
 */
#include "verify/OneLine.h"

#include <QStringList>

QString oneLine(const QString& text)
{
    QStringList parts;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString part = line.simplified();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral("; "));
}
