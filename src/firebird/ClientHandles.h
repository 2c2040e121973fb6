#pragma once

#include "firebird/ClientLibrary.h"

#include <functional>
#include <string>

// Owners of the client library's handles, used by ServiceManager and ClientSqlConnection.
// Each constructor makes its handle or throws Error with the library's text; each destructor
// releases a handle that is still held and ignores a refusal, since it cannot report one. Every
// call that waits for the server is watched under the program's silence limit (ServerSilence.h).
namespace fb {

class ServiceAttachment {
public:
    ServiceAttachment(
        const ClientLibrary& library, const std::string& address, const std::string& spb);
    ~ServiceAttachment();
    ServiceAttachment(const ServiceAttachment&) = delete;
    ServiceAttachment& operator=(const ServiceAttachment&) = delete;

    const ClientLibrary& library() const { return m_library; }
    isc_svc_handle* get() { return &m_handle; }
    // The handle is given up even when the server refuses; the refusal is thrown then.
    void detach();
    // Whether the server answers a new attach with the same address and block, and a question
    // about its version, meanwhile: a sign of life while a call of this attachment waits long.
    std::function<bool()> freshAttachAnswers() const;

private:
    const ClientLibrary& m_library;
    const std::string m_address;
    const std::string m_spb;
    isc_svc_handle m_handle = 0;
};

class DatabaseAttachment {
public:
    DatabaseAttachment(
        const ClientLibrary& library, const std::string& connectionString, const std::string& dpb);
    ~DatabaseAttachment();
    DatabaseAttachment(const DatabaseAttachment&) = delete;
    DatabaseAttachment& operator=(const DatabaseAttachment&) = delete;

    isc_db_handle* get() { return &m_handle; }
    // The handle is given up even when the server refuses; the refusal is thrown then.
    void detach();
    // Deletes the database file on the server and gives up the handle. A refusal (another
    // attachment holds the database) keeps the handle, so the destructor still detaches.
    void drop();

private:
    const ClientLibrary& m_library;
    isc_db_handle m_handle = 0;
};

// A started transaction; the destructor rolls back one that is still open.
class Transaction {
public:
    Transaction(const ClientLibrary& library, isc_db_handle* database, const std::string& tpb);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    isc_tr_handle* get() { return &m_handle; }
    // A refused commit or rollback leaves the transaction open, so it can still be rolled back.
    void commit();
    void rollback();

private:
    const ClientLibrary& m_library;
    isc_tr_handle m_handle = 0;
};

// An allocated statement; the destructor frees it, closing its cursor.
class Statement {
public:
    Statement(const ClientLibrary& library, isc_db_handle* database);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    isc_stmt_handle* get() { return &m_handle; }

private:
    const ClientLibrary& m_library;
    isc_stmt_handle m_handle = 0;
};

} // namespace fb
