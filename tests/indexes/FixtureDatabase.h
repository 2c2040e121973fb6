#pragma once

#include "support/TestServer.h"

#include <QString>

#include <map>
#include <string>

// A database made for one test through the test server, dropped again at the end.
class FixtureDatabase {
public:
    // schema: isql statements run in the new database before the test touches it.
    FixtureDatabase(const TestServer& server, const QString& name, const QString& schema);
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase&) = delete;
    FixtureDatabase& operator=(const FixtureDatabase&) = delete;

    QString path() const { return m_path; }

    // RDB$INDEX_INACTIVE of every index, by name: "NULL", "0" or "1".
    std::map<std::string, std::string> indexStates() const;

private:
    const TestServer& m_server;
    QString m_path;
};
