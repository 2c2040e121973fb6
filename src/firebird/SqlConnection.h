#pragma once

#include <string>
#include <vector>

namespace fb {

// One SQL connection with one transaction and one statement at a time: what the index
// switch needs. Every refused call throws Error with the client library's text.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    // paramLines: "user_name=...", "password=...", "lc_ctype=..."; each is trimmed of blanks and
    // control characters, the value is the text after the first "=". No login dialog.
    // Throws Error when already connected.
    virtual void connect(const std::string& connectionString,
        const std::vector<std::string>& paramLines, int dialect) = 0;
    virtual bool connected() const = 0;
    // Rolls back an active transaction first; does nothing when not connected.
    virtual void disconnect() = 0;

    virtual bool transactionActive() const = 0;
    // tpb: a transaction parameter block, e.g. transactionBlock() of ParameterBlocks.h.
    virtual void startTransaction(const std::string& tpb) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Prepares and runs a statement in the active transaction and fetches every row's first
    // column as text (the bytes as the server sends them, padding included).
    virtual std::vector<std::string> selectTexts(const std::string& sql) = 0;
    // Runs a statement that returns no rows in the active transaction.
    virtual void execute(const std::string& sql) = 0;
};

} // namespace fb
