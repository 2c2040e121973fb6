/*
 * Reads a database through a connection that the constructor attaches and whose transaction it
 * starts, so a constructed object is ready to query. tables() and rowCount() both go through
 * texts(), which yields strings only; a count is therefore cast to VARCHAR in the SQL and parsed
 * back here.
 */
#include "verify/ReadOnlyDatabase.h"

#include "common/ServerText.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"

namespace {

// Quoted names need dialect 3; the statements here read the same in a database of dialect 1.
constexpr int kDialect = 3;

} // namespace

ReadOnlyDatabase::ReadOnlyDatabase(
    const QString& connection, const QString& login, const QString& password)
    : m_connection(fb::kInterBaseClientName)
{
    std::vector<std::string> lines = credentialLines(login, password);
    lines.push_back("lc_ctype=UTF8");
    m_connection.connect(toServerBytes(connection), lines, kDialect);
    // With rec_version a row that another transaction is changing is read in its last committed
    // version.
    m_connection.startTransaction(
        fb::blocks::transactionBlock({"read", "read_committed", "rec_version", "nowait"}));
}

std::vector<std::string> ReadOnlyDatabase::texts(const std::string& sql)
{
    std::vector<std::string> texts = m_connection.selectTexts(sql);
    for (std::string& text : texts) {
        const std::size_t end = text.find_last_not_of(' ');
        // A text of blanks only has no last non-blank character; erasing from 0 leaves it empty.
        text.erase(end == std::string::npos ? 0 : end + 1);
    }
    return texts;
}

std::vector<std::string> ReadOnlyDatabase::tables()
{
    return texts(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) <> 1 "
        "AND RDB$VIEW_BLR IS NULL AND RDB$EXTERNAL_FILE IS NULL ORDER BY RDB$RELATION_NAME");
}

long long ReadOnlyDatabase::rowCount(const std::string& table)
{
    const std::vector<std::string> count =
        texts("SELECT CAST(COUNT(*) AS VARCHAR(20)) FROM " + quotedName(table));
    if (count.size() != 1)
        throw fb::Error("No row count of table " + table);
    return std::stoll(count.front());
}

std::string quotedName(const std::string& name)
{
    std::string quoted = "\"";
    // The name A"B comes out as "A""B", quotes included.
    for (const char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}
