#pragma once

#include <QString>

#include <map>
#include <optional>
#include <string>

// Where the test server is, as scripts/fbserver prints it for the environment.
struct ServerSettings {
    QString server;   // e.g. "localhost/3051"
    QString user;
    QString password;
    QString folder;   // writable by the server and by the tests

    static std::optional<ServerSettings> fromEnvironment();
};

// A database made for one test through the server with isql-fb, dropped again at the end.
class FixtureDatabase {
public:
    // schema: isql statements run in the new database before the test touches it.
    FixtureDatabase(const ServerSettings& settings, const QString& name, const QString& schema);
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase&) = delete;
    FixtureDatabase& operator=(const FixtureDatabase&) = delete;

    QString path() const { return m_path; }

    // RDB$INDEX_INACTIVE of every index, by name: "NULL", "0" or "1".
    std::map<std::string, std::string> indexStates() const;

private:
    QString isql(const QString& script) const;
    QString connectionString() const;

    ServerSettings m_settings;
    QString m_path;
};
