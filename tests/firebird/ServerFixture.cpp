/*
 * Passes the tests' std::string calls on to testServer, which is handed QString, and converts
 * paths and output back. A test takes a file name from path() and hands it to the other calls, or
 * to remote() for the address a client connects to.
 */
#include "ServerFixture.h"

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

std::string ServerFixture::path(const std::string& name) const
{
    return m_folder.filePath(qt(name)).toStdString();
}

std::string ServerFixture::remote(const std::string& file) const
{
    return testServer.databaseAddress(qt(file)).toStdString();
}

std::vector<std::string> ServerFixture::credentials() const
{
    return credentialsWithPassword(secret);
}

std::vector<std::string> ServerFixture::credentialsWithPassword(const std::string& password) const
{
    // The password goes in as given, so a test can pass a wrong one.
    return {"user_name=" + login, "password=" + password};
}

void ServerFixture::createDatabase(const std::string& file, const std::string& sql) const
{
    testServer.createDatabase(qt(file), qt(sql));
}

std::string ServerFixture::query(const std::string& file, const std::string& sql) const
{
    std::string squeezed;
    // Blanks and line ends go even between rows and inside values, so two rows holding 1 and 2
    // come back as 12. Tabs stay.
    for (char c :
        testServer.isql(qt(file), QStringLiteral("SET HEADING OFF;\n") + qt(sql)).toStdString()) {
        if (c != ' ' && c != '\n')
            squeezed += c;
    }
    return squeezed;
}

void ServerFixture::gbakBackup(const std::string& database, const std::string& backupFile) const
{
    testServer.gbakBackup(qt(database), qt(backupFile));
}

void ServerFixture::gbakRestore(const std::string& backupFile, const std::string& database) const
{
    testServer.gbakRestore(qt(backupFile), qt(database));
}
