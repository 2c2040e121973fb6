/*
 * Shows the recorded state of one database or of all, as a table or as JSON. run() gathers the
 * states and, apart from them, the reasons why records could not be read; it prints those reasons
 * as errors and then whatever could be read. Each state becomes a table row through rowOf() or an
 * object through statusJson(). One moment, taken at the start, is passed down to both, so all ages
 * in one output are measured against the same clock reading.
 */
#include "cli/StatusCommand.h"

#include "cli/Console.h"
#include "cli/Duration.h"
#include "cli/ExitStatus.h"
#include "cli/RunSettings.h"
#include "cli/StateTexts.h"
#include "common/Failure.h"
#include "settings/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const QString kNever = QStringLiteral("never");

// The record's own object, each part with the moment as seconds since the epoch and its age.
QJsonObject statusJson(const DatabaseState& state, const QDateTime& now)
{
    QJsonObject object = stateToJson(state);
    object.insert(QStringLiteral("id"), databaseStateId(state.server, state.database));
    // value() gives a copy of the part, so it has to be inserted again after the change. A part
    // without a time is left as stateToJson() made it.
    const auto dated = [&](const QString& key, const std::optional<QDateTime>& time) {
        if (!time)
            return;
        QJsonObject part = object.value(key).toObject();
        // JSON numbers are doubles here, which hold whole seconds exactly far beyond any real
        // date.
        part.insert(QStringLiteral("timestamp"), double(time->toSecsSinceEpoch()));
        part.insert(QStringLiteral("age_seconds"), double(ageSeconds(*time, now)));
        object.insert(key, part);
    };
    // The type is spelled out because a plain QDateTime and nullopt have no common type for the
    // conditional.
    dated(QStringLiteral("last_attempt"),
        state.lastAttempt ? std::optional<QDateTime>(state.lastAttempt->time) : std::nullopt);
    dated(QStringLiteral("last_success"),
        state.lastSuccess ? std::optional<QDateTime>(state.lastSuccess->time) : std::nullopt);
    dated(QStringLiteral("last_verify"),
        state.lastVerify ? std::optional<QDateTime>(state.lastVerify->time) : std::nullopt);
    return object;
}

// One line of the table, its cells in the order of kHeadings. The failing line stands apart from
// them because it is printed beneath the row and has no column.
struct Row {
    QStringList cells;
    QString failingLine;
};

const QStringList kHeadings{QStringLiteral("DATABASE"), QStringLiteral("LAST GOOD BACKUP"),
    QStringLiteral("AGE"), QStringLiteral("SIZE"), QStringLiteral("LAST ATTEMPT"),
    QStringLiteral("OUTCOME"), QStringLiteral("LAST VERIFIED"), QStringLiteral("VERIFIED FILE")};

// Both branches of each part must add the same number of cells, 1 + 3 + 2 + 2 = 8, or later values
// slip under the wrong heading. A database with nothing recorded still gets a full row of "never"
// and "-".
Row rowOf(const DatabaseState& state, const QDateTime& now)
{
    Row row;
    row.cells << databaseText(state);
    if (const auto& success = state.lastSuccess) {
        // A success can lack a size, which shows as "-" and not as zero bytes.
        row.cells << localTimeText(success->time) << ageText(ageSeconds(success->time, now))
                  << (success->sizeBytes ? sizeText(*success->sizeBytes) : QStringLiteral("-"));
    } else {
        row.cells << kNever << QStringLiteral("-") << QStringLiteral("-");
    }
    if (const auto& attempt = state.lastAttempt) {
        row.cells << localTimeText(attempt->time) + u' ' + operationName(attempt->operation)
                  << outcomeName(*attempt);
        if (!attempt->succeeded)
            row.failingLine = attempt->failingLine;
    } else {
        row.cells << kNever << QStringLiteral("-");
    }
    if (const auto& verify = state.lastVerify)
        row.cells << localTimeText(verify->time) << verify->file;
    else
        row.cells << kNever << QStringLiteral("-");
    return row;
}

QString table(const QList<DatabaseState>& states, const QDateTime& now)
{
    QList<Row> rows{{kHeadings, {}}};
    for (const DatabaseState& state : states)
        rows.append(rowOf(state, now));
    // Sized by the headings, so a row with more cells than those would reach past the end of the
    // list.
    QList<int> widths(kHeadings.size(), 0);
    for (const Row& row : rows) {
        for (int i = 0; i < row.cells.size(); ++i)
            widths[i] = std::max(widths[i], int(row.cells[i].size()));
    }
    QString text;
    for (const Row& row : rows) {
        QString line;
        // Cells are padded to the widest of their column plus two spaces: with a database text of
        // 32 characters, "DATABASE" is filled up to 34. The last cell is not padded, so lines
        // carry no trailing blanks.
        for (int i = 0; i < row.cells.size(); ++i)
            line +=
                i + 1 < row.cells.size() ? row.cells[i].leftJustified(widths[i] + 2) : row.cells[i];
        text += line + u'\n';
        // Indented under its row and left out of the widths, so a long error does not stretch a
        // column.
        if (!row.failingLine.isEmpty())
            text += QStringLiteral("  ") + row.failingLine + u'\n';
    }
    return text;
}

} // namespace

StatusCommand::StatusCommand(StateRecord record, QString settingsPath, bool json)
    : m_record(std::move(record))
    , m_settingsPath(std::move(settingsPath))
    , m_json(json)
{
}

int StatusCommand::run() const
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<DatabaseState> states;
    QStringList unreadable;
    // Without a settings file all records are read, and those that fail are listed in `unreadable`
    // beside the good ones. With one, a refused file ends the command before any record is read,
    // while a record that cannot be read goes into the same list.
    if (m_settingsPath.isEmpty()) {
        states = m_record.readAll(&unreadable);
    } else {
        Settings database;
        if (const std::optional<QString> refusal = loadRunSettings(m_settingsPath, database)) {
            printError(errorLine(*refusal));
            return kUsageError;
        }
        try {
            states.append(m_record.readFor(database.server, database.database));
        } catch (const std::exception& error) {
            unreadable.append(failureText(error));
        }
    }
    for (const QString& reason : unreadable)
        printError(errorLine(reason));

    // The reasons are in the document as well as on standard error, so a program reading the JSON
    // can tell a missing database from an unreadable one.
    if (m_json) {
        QJsonArray databases;
        for (const DatabaseState& state : states)
            databases.append(statusJson(state, now));
        const QJsonObject document{{QStringLiteral("time"), isoTime(now)},
            {QStringLiteral("databases"), databases},
            {QStringLiteral("unreadable"), QJsonArray::fromStringList(unreadable)}};
        printOut(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)));
    } else if (states.isEmpty() && unreadable.isEmpty()) {
        printOut(QStringLiteral("No run of any database is recorded yet in %1.\n")
                     .arg(m_record.databasesFolder()));
    } else {
        printOut(table(states, now));
    }
    // One unreadable record is enough for a failing status, even though the others were shown.
    return unreadable.isEmpty() ? kSucceeded : kFailed;
}
