/*
 * Reads the state of a restored database and judges it against what the backup file records.
 * check() gathers the state in one attachment into a RestoredDatabase and hands it to
 * judgeRestored(), which works on values alone and needs no server. The verdict on the backup file
 * decides how much is judged: for a whole file its relations and indexes are compared, otherwise
 * only the shutdown mode counts.
 */
#include "verify/ScratchChecks.h"

#include "common/Failure.h"
#include "verify/OneLine.h"
#include "verify/ReadOnlyDatabase.h"

#include <exception>
#include <utility>

namespace {

QString fromUtf8(const std::string& name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Any other number, such as the -1 that read() stores when it got no mode, is named unknown.
QString shutdownModeName(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("multi-user");
    case 2:
        return QStringLiteral("single-user");
    case 3:
        return QStringLiteral("full");
    }
    return QStringLiteral("unknown");
}

ScratchCheck::Finding failure(QString text, QString serverText = {})
{
    return {std::move(text), true, std::move(serverText)};
}

ScratchCheck::Finding notOnline(const QString& scratch, int shutdownMode)
{
    return failure(
        QStringLiteral("scratch database %1 is not online: the server keeps it shut down (%2, "
                       "MON$SHUTDOWN_MODE %3)")
            .arg(scratch, shutdownModeName(shutdownMode))
            .arg(shutdownMode));
}

// "1 NAME", the inactive flag first: a name may hold blanks of its own.
std::pair<std::string, bool> indexRow(const std::string& row)
{
    // Splitting at the first blank only keeps the blanks of the name: "0 MY INDEX" gives "MY
    // INDEX" and true, "3 X" gives "X" and false.
    const std::size_t blank = row.find(' ');
    return {row.substr(blank + 1), row.substr(0, blank) == "0"};
}

// System relations and indexes are read along with the user's. They cause no findings, since
// judgeRestored() only looks up names that the backup holds.
RestoredDatabase read(ReadOnlyDatabase& database)
{
    RestoredDatabase restored;
    const std::vector<std::string> mode =
        database.texts("SELECT CAST(MON$SHUTDOWN_MODE AS VARCHAR(6)) FROM MON$DATABASE");
    // -1 differs from 0, so a mode that did not come back as exactly one row is judged as not
    // online.
    restored.shutdownMode = mode.size() == 1 ? std::stoi(mode.front()) : -1;
    for (const std::string& row :
        database.texts("SELECT CAST(COALESCE(RDB$INDEX_INACTIVE, 0) AS VARCHAR(6)) || ' ' "
                       "|| RDB$INDEX_NAME FROM RDB$INDICES"))
        restored.indexActive.insert(indexRow(row));
    for (std::string& relation : database.texts("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS"))
        restored.relations.insert(std::move(relation));
    return restored;
}

} // namespace

QVector<ScratchCheck::Finding> judgeRestored(const QString& scratch,
    const RestoredDatabase& restored, const BackupContents* backup, const QString& unknown)
{
    QVector<ScratchCheck::Finding> faults;
    // Without contents there is nothing to look up. An online database then gets a finding that
    // passes but tells what was left unjudged and why.
    if (backup == nullptr) {
        if (restored.shutdownMode != 0)
            faults.append(notOnline(scratch, restored.shutdownMode));
        else
            faults.append(
                {QStringLiteral(
                     "scratch database %1 checked: online; its tables, views and indexes not "
                     "held against the backup: %2")
                        .arg(scratch, unknown),
                    false, QString()});
        return faults;
    }

    int tables = 0;
    int views = 0;
    for (const BackupRelation& relation : backup->relations) {
        // The conditional yields the counter itself, so one of the two is raised. The totals are
        // those of the backup, counted before the lookup.
        ++(relation.view ? views : tables);
        if (restored.relations.count(relation.name) == 0) {
            faults.append(
                failure(QStringLiteral("%1 %2 of the backup is missing after the restore")
                            .arg(relation.view ? QStringLiteral("view") : QStringLiteral("table"),
                                fromUtf8(relation.name))));
        }
    }
    int active = 0;
    int inactive = 0;
    for (const BackupIndex& index : backup->indexes) {
        // An index backed up inactive is only counted: neither its presence nor its state is
        // judged.
        if (!index.active) {
            ++inactive;
            continue;
        }
        ++active;
        const auto found = restored.indexActive.find(index.name);
        if (found == restored.indexActive.end()) {
            faults.append(
                failure(QStringLiteral("index %1 of table %2 is missing after the restore")
                            .arg(fromUtf8(index.name), fromUtf8(index.table))));
        } else if (!found->second) {
            // The index exists but its flag was not 0, so it is reported apart from a missing one.
            faults.append(failure(
                QStringLiteral("index %1 of table %2 is inactive after the restore, though active "
                               "in the backup")
                    .arg(fromUtf8(index.name), fromUtf8(index.table))));
        }
    }
    // A restore that could not build an index leaves the database shut down: the index's own
    // line comes first, as the cause.
    if (restored.shutdownMode != 0)
        faults.append(notOnline(scratch, restored.shutdownMode));
    // The totals are printed only when no fault was found, so they then hold for the restored
    // database too.
    if (faults.isEmpty()) {
        faults.append(
            {QStringLiteral(
                 "scratch database %1 checked: online; every table, view and active index of "
                 "the backup is there (tables: %2, views: %3, active indexes: %4, indexes backed "
                 "up inactive: %5)")
                    .arg(scratch)
                    .arg(tables)
                    .arg(views)
                    .arg(active)
                    .arg(inactive),
                false, QString()});
    }
    return faults;
}

ScratchDatabaseCheck::ScratchDatabaseCheck(QString serverName, QString login, QString password)
    : m_serverName(std::move(serverName))
    , m_login(std::move(login))
    , m_password(std::move(password))
{
}

QVector<ScratchCheck::Finding> ScratchDatabaseCheck::check(
    const QString& scratch, const std::optional<BackupFileVerdict>& structure)
{
    RestoredDatabase restored;
    try {
        ReadOnlyDatabase database(m_serverName + QLatin1Char(':') + scratch, m_login, m_password);
        restored = read(database);
    } catch (const std::exception& error) {
        // A refused attach and a failed query end alike, in one failed finding; a half-read state
        // is never judged.
        const QString text = failureText(error);
        return {
            failure(QStringLiteral("scratch database %1 cannot be read as a client reads it: %2")
                        .arg(scratch, oneLine(text)),
                text)};
    }
    if (!structure)
        return judgeRestored(scratch, restored, nullptr,
            QStringLiteral("the file cannot be read from this machine"));
    // For any other kind the contents are not used as a measure, and the verdict's own reason goes
    // into the line.
    if (structure->kind != BackupFileVerdict::Kind::Whole)
        return judgeRestored(scratch, restored, nullptr, QString::fromStdString(structure->reason));
    // The pointer leads into `structure`, which outlives this call; the findings hold texts of
    // their own.
    return judgeRestored(scratch, restored, &structure->contents, {});
}
