#pragma once

#include <QString>

// A database whose backup is about 40 MB: its trial restore takes long enough, on any machine, to
// be caught in the middle once the scratch database has its first megabytes.
inline QString largeDatabaseSql()
{
    return QStringLiteral("create table filler (id integer, note varchar(100));\n"
                          "commit;\n"
                          "set term ^;\n"
                          "execute block as declare i integer = 0; begin\n"
                          "  while (i < 300000) do begin\n"
                          "    insert into filler values (:i, 'filler text that makes the rows of "
                          "this table longer ' || :i);\n"
                          "    i = i + 1; end\n"
                          "end^\n"
                          "set term ;^\n");
}

constexpr qint64 kCaughtAfterBytes = 2 * 1024 * 1024;
