/*
 * Counts the rows of the tables in two databases, one after the other, and turns the two lists
 * into one finding per table. check() fills both lists before compareCounts() judges them; a
 * database that cannot be counted ends the check with a single failed finding. compareCounts()
 * itself touches no database, so it works on any two lists.
 */
#include "verify/LiveCounts.h"

#include "common/Failure.h"
#include "verify/OneLine.h"
#include "verify/ReadOnlyDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>

namespace {

QString fromUtf8(const std::string& name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Written the same under every locale.
QString percent(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" %");
}

// The first count that throws ends the list, so a partial one never reaches the comparison.
TableCounts counted(ReadOnlyDatabase& database)
{
    TableCounts counts;
    for (const std::string& table : database.tables())
        counts.emplace_back(table, database.rowCount(table));
    return counts;
}

} // namespace

QVector<ScratchCheck::Finding> compareCounts(
    const TableCounts& restored, const TableCounts& live, double tolerancePercent)
{
    // A table absent from one side has no count there.
    std::map<std::string, std::pair<long long, long long>> tables;
    // -1 marks the side that lacks the table. 0 could not serve, since an empty table has that
    // count.
    for (const auto& [table, rows] : restored)
        tables[table] = {rows, -1};
    for (const auto& [table, rows] : live) {
        const auto known = tables.find(table);
        if (known == tables.end())
            tables[table] = {-1, rows};
        else
            known->second.second = rows;
    }

    QVector<ScratchCheck::Finding> findings;
    // The map sorts by name, so the order of the lines does not depend on the order of the two
    // lists.
    for (const auto& [table, rows] : tables) {
        const auto [restoredRows, liveRows] = rows;
        const QString name = fromUtf8(table);
        if (liveRows < 0) {
            findings.append({QStringLiteral("table %1: %2 rows restored, not in the live database")
                                 .arg(name)
                                 .arg(restoredRows),
                true, {}});
            continue;
        }
        if (restoredRows < 0) {
            findings.append({QStringLiteral("table %1: %2 rows live, not in the backup")
                                 .arg(name)
                                 .arg(liveRows),
                true, {}});
            continue;
        }
        const long long larger = std::max(restoredRows, liveRows);
        // Dividing by the larger count keeps the result between 0 and 100 whichever side grew: 90
        // restored and 100 live are 10 % apart. Two empty tables would divide by zero, hence the
        // case of their own.
        const double apart = larger == 0
            ? 0.0
            : 100.0 * static_cast<double>(std::llabs(restoredRows - liveRows)) / larger;
        const QString counts = QStringLiteral("table %1: %2 rows restored, %3 live")
                                   .arg(name)
                                   .arg(restoredRows)
                                   .arg(liveRows);
        // A difference equal to the tolerance passes. The unrounded value is compared, so 5.04
        // against a tolerance of 5 fails although its line reads 5.0 %.
        if (apart > tolerancePercent) {
            findings.append({counts
                    + QStringLiteral(": %1 apart, more than the tolerance of %2 %")
                          .arg(percent(apart), QString::number(tolerancePercent)),
                true, {}});
        } else {
            findings.append(
                {counts + QStringLiteral(" (%1 apart)").arg(percent(apart)), false, {}});
        }
    }
    return findings;
}

LiveCountCheck::LiveCountCheck(QString serverName, QString liveDatabase, QString login,
    QString password, double tolerancePercent)
    : m_serverName(std::move(serverName))
    , m_liveDatabase(std::move(liveDatabase))
    , m_login(std::move(login))
    , m_password(std::move(password))
    , m_tolerancePercent(tolerancePercent)
{
}

QVector<ScratchCheck::Finding> LiveCountCheck::check(
    const QString& scratch, const std::optional<BackupFileVerdict>&)
{
    TableCounts restored;
    // The database object lives only inside this block, so it is destroyed before the live
    // database is attached.
    try {
        ReadOnlyDatabase database(m_serverName + QLatin1Char(':') + scratch, m_login, m_password);
        restored = counted(database);
    } catch (const std::exception& error) {
        const QString text = failureText(error);
        return {{QStringLiteral("rows of scratch database %1 not counted: %2")
                     .arg(scratch, oneLine(text)),
            true, text}};
    }
    TableCounts live;
    try {
        ReadOnlyDatabase database(m_liveDatabase, m_login, m_password);
        live = counted(database);
    } catch (const std::exception& error) {
        const QString text = failureText(error);
        return {{QStringLiteral("rows of live database %1 not counted: %2")
                     .arg(m_liveDatabase, oneLine(text)),
            true, text}};
    }
    return compareCounts(restored, live, m_tolerancePercent);
}
