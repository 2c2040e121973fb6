#include "ServerFixture.h"

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

std::string ServerFixture::path(const std::string& name) const
{
    return folder_.filePath(qt(name)).toStdString();
}

std::string ServerFixture::remote(const std::string& file) const
{
    return testServer_.databaseAddress(qt(file)).toStdString();
}

std::vector<std::string> ServerFixture::credentials() const
{
    return credentialsWithPassword(password_);
}

std::vector<std::string> ServerFixture::credentialsWithPassword(const std::string& password) const
{
    return {"user_name=" + user_, "password=" + password};
}

void ServerFixture::createDatabase(const std::string& file, const std::string& sql) const
{
    testServer_.createDatabase(qt(file), qt(sql));
}

std::string ServerFixture::query(const std::string& file, const std::string& sql) const
{
    std::string squeezed;
    for (char c : testServer_.isql(qt(file), QStringLiteral("SET HEADING OFF;\n") + qt(sql)).toStdString()) {
        if (c != ' ' && c != '\n')
            squeezed += c;
    }
    return squeezed;
}

void ServerFixture::gbakBackup(const std::string& database, const std::string& backupFile) const
{
    testServer_.gbakBackup(qt(database), qt(backupFile));
}

void ServerFixture::gbakRestore(const std::string& backupFile, const std::string& database) const
{
    testServer_.gbakRestore(qt(backupFile), qt(database));
}
