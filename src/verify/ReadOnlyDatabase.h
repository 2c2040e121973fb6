#pragma once

#include "firebird/ClientSqlConnection.h"

#include <QString>

#include <string>
#include <vector>

// One attachment to a database, as any client of the server makes it, with one read-only,
// read-committed transaction for all it reads: what a verify reads of the scratch database or of
// the live one, holding no lock that a writer would wait for. Names and texts come as UTF-8
// (the attachment asks for that character set), so they compare with a backup's own.
class ReadOnlyDatabase {
public:
    // connection: "<server>:<path>". Throws fb::Error with the server's text when the attach or
    // the transaction is refused.
    ReadOnlyDatabase(const QString& connection, const QString& login, const QString& password);

    // Each row's one text column, without the blanks that pad a CHAR.
    std::vector<std::string> texts(const std::string& sql);
    // The tables that hold rows of their own: the user's (system flag other than 1), neither a
    // view nor an external table, in the order of their names.
    std::vector<std::string> tables();
    // The rows of a table named as tables() names it.
    long long rowCount(const std::string& table);

private:
    fb::ClientSqlConnection m_connection;
};

// A name as SQL of dialect 3 quotes it: "NAME", a double quote inside doubled.
std::string quotedName(const std::string& name);
