#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What the verbose lines of a restore tell about it, read one line at a time as the server
// sends them. Firebird 3.0 names every table first ("gbak:restoring table X"), views too, each
// followed by "gbak:    table X is a view"; later, only for a table with rows in the backup,
// "gbak:restoring data for table X" and "gbak:   N records restored" (again every 10,000 rows,
// the last line holding the total). A whole restore ends with "gbak:finishing, closing, and
// going home"; a restore of a file cut short ends without a word of error, but also without that
// line. Where the restore meets something it does not know it says so and goes on ("do not
// recognize domain attribute 85 -- continuing", "warning -- record could not be restored",
// "N records ignored", "skipped N bytes ..."): such a restore may end normally with whole tables
// missing. Every line ends with a blank where the server's newline was.
class TrialRestoreOutput {
public:
    struct TableRows {
        QString table;
        qint64 rows = 0;
    };

    void take(const QString& line);

    // Every table the server named, views left out, in the order it first named them; a table
    // the backup holds no rows of has 0.
    QVector<TableRows> tables() const;
    // The server said it created the database: from then on the file is this restore's own.
    bool createdDatabase() const { return m_createdDatabase; }
    // The server reached the last step of a restore, after every table's data.
    bool reachedEnd() const { return m_reachedEnd; }
    // The lines in which the restore warned that it skipped or could not restore something,
    // without their "gbak:".
    const QStringList& warnings() const { return m_warnings; }

private:
    qsizetype indexOf(const QString& table) const;
    qsizetype added(const QString& table);

    QVector<TableRows> m_tables;
    QVector<bool> m_isView;
    qsizetype m_dataOf = -1;
    bool m_createdDatabase = false;
    bool m_reachedEnd = false;
    QStringList m_warnings;
};
