#pragma once

#include <QString>

// How the database field reaches the server, joined as it stands, with no trimming: the backup
// request carries "/" + field, and the SQL connection names "server:/" + field. A bare name such
// as the default "BASE.GDB" thus names a file in the server's root folder; a field that already
// holds an absolute path ("/var/db/BASE.GDB") becomes "//var/db/BASE.GDB", which the server
// resolves to the same file.
//
// The SQL connection also asks for the WIN1251 character set and dialect 1: the databases this
// tool serves were made that way, and the index listings rely on dialect 1, where "RDB$" in
// double quotes is a string constant rather than a column name.
QString serverDatabasePath(const QString& databaseField);
QString databaseConnectionString(const QString& serverName, const QString& databaseField);
