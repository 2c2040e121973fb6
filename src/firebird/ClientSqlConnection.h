#pragma once

#include "firebird/SqlConnection.h"

#include <memory>
#include <string>
#include <vector>

namespace fb {

class ClientLibrary;
class DatabaseAttachment;
class Transaction;

// An SQL connection through the Firebird client library.
class ClientSqlConnection : public SqlConnection {
public:
    // libraryName: kInterBaseClientName, kFirebirdClientName or a library file; loaded at the first
    // connect.
    explicit ClientSqlConnection(std::string libraryName);
    ~ClientSqlConnection() override;
    ClientSqlConnection(const ClientSqlConnection&) = delete;
    ClientSqlConnection& operator=(const ClientSqlConnection&) = delete;

    // Throws Error("Cannot perform operation -- database is connected") when connected.
    void connect(const std::string& connectionString, const std::vector<std::string>& paramLines,
        int dialect) override;
    bool connected() const override;
    // Ends disconnected even when the server refuses the rollback or the detach; the first
    // refusal is thrown afterwards.
    void disconnect() override;

    // Deletes the connected database on its server and ends the connection; refused while a
    // transaction is active, and by the server while any other attachment holds the database
    // (the connection then stays).
    void dropDatabase();

    bool transactionActive() const override;
    // Throws Error("Cannot perform operation -- transaction is active") when one is.
    void startTransaction(const std::string& tpb) override;
    void commit() override;
    void rollback() override;

    // The statement must return one column of CHAR or VARCHAR; a NULL gives an empty text.
    std::vector<std::string> selectTexts(const std::string& sql) override;
    void execute(const std::string& sql) override;

private:
    void requireConnected() const;
    void requireTransaction() const;

    std::string m_libraryName;
    const ClientLibrary* m_library = nullptr;
    unsigned short m_dialect = 0;
    // Declared before the transaction, so a transaction still open is rolled back before
    // the detach when the connection is destroyed.
    std::unique_ptr<DatabaseAttachment> m_database;
    std::unique_ptr<Transaction> m_transaction;
};

} // namespace fb
