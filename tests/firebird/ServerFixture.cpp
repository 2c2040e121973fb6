#include "ServerFixture.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(name) + " is not set: the server tests need a Firebird server");
    return value;
}

std::string sqlQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A file only its owner can read, for the secrets the tools read.
void writePrivateFile(const std::string& file, const std::string& content)
{
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            throw std::runtime_error("cannot write " + file);
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace

void ServerFixture::SetUp()
{
    server_ = environment("DBBACKUP_TEST_SERVER");
    user_ = environment("DBBACKUP_TEST_USER");
    password_ = environment("DBBACKUP_TEST_PASSWORD");
    std::string pattern = environment("DBBACKUP_TEST_DIR") + "/firebird-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder in DBBACKUP_TEST_DIR");
    folder_ = pattern;
    // The server may run as another user and must create files here.
    chmod(folder_.c_str(), 0777);
}

void ServerFixture::TearDown()
{
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}

std::string ServerFixture::path(const std::string& name) const
{
    return folder_ + "/" + name;
}

std::string ServerFixture::remote(const std::string& file) const
{
    return server_ + ":" + file;
}

std::vector<std::string> ServerFixture::credentials() const
{
    return credentialsWithPassword(password_);
}

std::vector<std::string> ServerFixture::credentialsWithPassword(const std::string& password) const
{
    return {"user_name=" + user_, "password=" + password};
}

void ServerFixture::createDatabase(const std::string& file, const std::string& sql)
{
    runIsql("CREATE DATABASE " + sqlQuoted(remote(file)) + " USER " + sqlQuoted(user_) + " PASSWORD "
            + sqlQuoted(password_) + ";\n" + sql + "\nCOMMIT;\n");
}

std::string ServerFixture::query(const std::string& file, const std::string& sql)
{
    const std::string output = runIsql("SET HEADING OFF;\nCONNECT " + sqlQuoted(remote(file)) + " USER "
                                       + sqlQuoted(user_) + " PASSWORD " + sqlQuoted(password_) + ";\n"
                                       + sql + "\n");
    std::string squeezed;
    for (char c : output) {
        if (c != ' ' && c != '\n')
            squeezed += c;
    }
    return squeezed;
}

void ServerFixture::gbakBackup(const std::string& database, const std::string& backupFile)
{
    const std::string passwordFile = path("gbak.password");
    writePrivateFile(passwordFile, password_);
    run("gbak -b -user " + shellQuoted(user_) + " -fe " + shellQuoted(passwordFile) + " "
        + shellQuoted(remote(database)) + " " + shellQuoted(backupFile));
    std::filesystem::remove(passwordFile);
}

void ServerFixture::gbakRestore(const std::string& backupFile, const std::string& database)
{
    const std::string passwordFile = path("gbak.password");
    writePrivateFile(passwordFile, password_);
    run("gbak -c -user " + shellQuoted(user_) + " -fe " + shellQuoted(passwordFile) + " "
        + shellQuoted(backupFile) + " " + shellQuoted(remote(database)));
    std::filesystem::remove(passwordFile);
}

std::string ServerFixture::runIsql(const std::string& script)
{
    const std::string scriptFile = path("script.sql");
    writePrivateFile(scriptFile, script);
    std::string output;
    try {
        output = run("isql-fb -q -b -m -i " + shellQuoted(scriptFile));
    } catch (...) {
        std::filesystem::remove(scriptFile);
        throw;
    }
    std::filesystem::remove(scriptFile);
    return output;
}

std::string ServerFixture::run(const std::string& command)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char chunk[4096];
    std::size_t count = 0;
    while ((count = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, count);
    const int status = pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command + " failed:\n" + output);
    return output;
}
