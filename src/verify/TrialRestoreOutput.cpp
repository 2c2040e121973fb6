#include "verify/TrialRestoreOutput.h"

#include <QRegularExpression>

namespace {

const QString kPrefix = QStringLiteral("gbak:");
const QString kTable = QStringLiteral("restoring table ");
const QString kTableData = QStringLiteral("restoring data for table ");
const QString kCreated = QStringLiteral("created database ");
const QString kEnd = QStringLiteral("finishing, closing, and going home");

// "    table X is a view": indented, as the lines about a table's parts are.
const QRegularExpression kViewLine(QStringLiteral("^\\s+table (.+) is a view$"));
const QRegularExpression kRowsLine(QStringLiteral("^\\s+(\\d+) records restored$"));
// Firebird 3's messages for what a restore skips and goes on without; "WARNING:" also covers
// the warnings it passes on from the engine ("gbak: WARNING:...").
const QRegularExpression kWarningLine(
    QStringLiteral("WARNING:|^warning -- |-- continuing$|^\\s*\\d+ records ignored$"
                   "|^skipped \\d+ bytes |^Skipped bad security class entry"));

// A name never ends in blanks (the server cuts them off); the line's own last blank goes too.
QString withoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

void TrialRestoreOutput::take(const QString& line)
{
    // A warning passed on from the engine may go on over lines of its own, without the prefix;
    // every other line of a restore has it.
    const bool prefixed = line.startsWith(kPrefix);
    const QString text = withoutTrailingBlanks(prefixed ? line.mid(kPrefix.size()) : line);
    if (kWarningLine.match(text).hasMatch()) {
        m_warnings.append(text.trimmed());
    } else if (!prefixed) {
        return;
    } else if (text.startsWith(kTable)) {
        added(text.mid(kTable.size()));
    } else if (text.startsWith(kTableData)) {
        m_dataOf = added(text.mid(kTableData.size()));
    } else if (const QRegularExpressionMatch rows = kRowsLine.match(text); rows.hasMatch()) {
        if (m_dataOf >= 0)
            m_tables[m_dataOf].rows = rows.captured(1).toLongLong();
    } else if (const QRegularExpressionMatch view = kViewLine.match(text); view.hasMatch()) {
        const qsizetype index = indexOf(view.captured(1));
        if (index >= 0)
            m_isView[index] = true;
    } else if (text.startsWith(kCreated)) {
        m_createdDatabase = true;
    } else if (text == kEnd) {
        m_reachedEnd = true;
    }
}

QVector<TrialRestoreOutput::TableRows> TrialRestoreOutput::tables() const
{
    QVector<TableRows> tables;
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        if (!m_isView[i])
            tables.append(m_tables[i]);
    }
    return tables;
}

qsizetype TrialRestoreOutput::indexOf(const QString& table) const
{
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        if (m_tables[i].table == table)
            return i;
    }
    return -1;
}

qsizetype TrialRestoreOutput::added(const QString& table)
{
    const qsizetype known = indexOf(table);
    if (known >= 0)
        return known;
    m_tables.append({table, 0});
    m_isView.append(false);
    return m_tables.size() - 1;
}
