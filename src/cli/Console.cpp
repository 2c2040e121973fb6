/*
 * Encodes text for the locale and writes it through one helper; the tell functions print first,
 * then append to the journal.
 */
#include "cli/Console.h"

#include "common/ActivityJournal.h"
#include "common/DateTimeText.h"

#include <QDateTime>

#include <cstdio>

namespace {

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    // The count is in bytes, which can exceed the text's length in characters.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void printOut(const QString& text)
{
    print(stdout, text);
}

void printError(const QString& text)
{
    print(stderr, text);
}

QString errorLine(const QString& text)
{
    QString line = QStringLiteral("dbbackup: ") + text;
    // With "x" or "x\n" the result is the same, "dbbackup: x\n".
    if (!line.endsWith(QLatin1Char('\n')))
        line += QLatin1Char('\n');
    return line;
}

void tellLine(ActivityJournal& journal, const QString& line)
{
    printOut(line + QLatin1Char('\n'));
    journal.append(line);
}

QString tellStamped(ActivityJournal& journal, const QString& text)
{
    const QString line =
        regional::dateTimeText(QDateTime::currentDateTime(), regional::currentFormats())
        + QLatin1Char(' ') + text;
    tellLine(journal, line);
    return line;
}

void tellFailure(ActivityJournal& journal, const QString& text)
{
    printError(errorLine(text));
    // The journal gets the bare text, without the prefix.
    journal.append(text);
}
