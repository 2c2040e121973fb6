/*
 * Runs the given schema in a new database through the test server, and later reads index states
 * from it and drops it. The path is fixed once at construction, so all of these act on the same
 * database.
 */
#include "FixtureDatabase.h"

#include <QFile>

#include <stdexcept>

FixtureDatabase::FixtureDatabase(
    const TestServer& server, const QString& name, const QString& schema)
    : m_server(server)
    , m_path(server.uniquePath(name, QStringLiteral("fdb")))
{
    m_server.createDatabase(m_path, schema);
}

FixtureDatabase::~FixtureDatabase()
{
    // An exception must not leave a destructor, so a failed drop falls back to deleting the file
    // itself.
    try {
        m_server.isql(m_path, QStringLiteral("drop database;\n"));
    } catch (const std::exception&) {
        QFile::remove(m_path);
    }
}

std::map<std::string, std::string> FixtureDatabase::indexStates() const
{
    // Without coalesce, a null state would turn the whole concatenated row into null and the index
    // name would be lost.
    const QString output = m_server.isql(m_path,
        QStringLiteral("set heading off;\n"
                       "select trim(rdb$index_name) || '=' || coalesce(cast(rdb$index_inactive as "
                       "varchar(6)), "
                       "'NULL') from rdb$indices;\n"));
    std::map<std::string, std::string> states;
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
        const QString row = line.trimmed();
        // CUSTOMER_NAME=NULL splits at position 13. Lines with no equals sign, or with one at the
        // very start, are passed over.
        const int equals = row.indexOf('=');
        if (equals > 0)
            states[row.left(equals).toStdString()] = row.mid(equals + 1).toStdString();
    }
    return states;
}
