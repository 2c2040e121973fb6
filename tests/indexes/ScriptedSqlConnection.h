/*
 * Imitates a database connection in memory for tests of the index switch. Two flags, connected and
 * in transaction, decide which calls are allowed, and a call out of order throws fb::Error as a
 * scripted refusal does. Tests set rows and refusals beforehand, and afterwards read the captured
 * connect arguments, the transaction block and the shared journal.
 */
#pragma once

#include "RecordedSteps.h"

#include "firebird/Error.h"
#include "firebird/SqlConnection.h"

#include <map>
#include <set>

// A connection that keeps the state rules of the real one (one transaction at a time, statements
// only inside it) and answers the listings from a script.
class ScriptedSqlConnection : public fb::SqlConnection {
public:
    explicit ScriptedSqlConnection(RecordedSteps& journal)
        : m_journal(journal)
    {
    }

    // Keyed by the exact SQL passed to selectTexts, without the "select " that the journal adds.
    std::map<std::string, std::vector<std::string>> rowsOfListing;
    // Matched against the whole text, so a listed statement must include its padding and
    // semicolon.
    std::set<std::string> refusedStatements; // listings and listed statements alike
    bool refuseConnect = false;
    bool refuseStart = false;
    bool refuseCommit = false;
    bool refuseRollback = false;

    std::string connectionString;
    std::vector<std::string> paramLines;
    int dialect = 0;
    std::string tpb;

    void connect(
        const std::string& database, const std::vector<std::string>& lines, int sqlDialect) override
    {
        // Checked before the scripted refusal, so a run that left the connection open makes the
        // next connect fail.
        if (m_connected)
            throw fb::Error("already connected");
        if (refuseConnect)
            throw fb::Error("Unable to complete network request");
        connectionString = database;
        paramLines = lines;
        dialect = sqlDialect;
        m_connected = true;
        m_journal.push_back("connect");
    }
    bool connected() const override { return m_connected; }
    void disconnect() override
    {
        // Disconnecting twice is harmless and leaves a single entry in the journal.
        if (!m_connected)
            return;
        // Closing drops an open transaction without a "rollback" entry, which is how a run looks
        // after its rollback was refused.
        m_inTransaction = false;
        m_connected = false;
        m_journal.push_back("disconnect");
    }

    bool transactionActive() const override { return m_inTransaction; }
    void startTransaction(const std::string& block) override
    {
        requireConnected();
        if (m_inTransaction)
            throw fb::Error("transaction already active");
        if (refuseStart)
            throw fb::Error("lock time-out on wait transaction");
        tpb = block;
        m_inTransaction = true;
        m_journal.push_back("start");
    }
    void commit() override
    {
        requireTransaction();
        // A refused commit leaves the transaction active, so the rollback that follows is still
        // accepted.
        if (refuseCommit)
            throw fb::Error("deadlock");
        m_inTransaction = false;
        m_journal.push_back("commit");
    }
    void rollback() override
    {
        requireTransaction();
        if (refuseRollback)
            throw fb::Error("connection lost to database");
        m_inTransaction = false;
        m_journal.push_back("rollback");
    }

    std::vector<std::string> selectTexts(const std::string& sql) override
    {
        requireTransaction();
        // Recorded ahead of the refusal, unlike connect, start, commit and rollback, so the
        // journal shows which statement failed.
        m_journal.push_back("select " + sql);
        refuseIfScripted(sql);
        const auto rows = rowsOfListing.find(sql);
        // An unknown listing is an error, while a known one with no rows returns an empty list.
        if (rows == rowsOfListing.end())
            throw fb::Error("Dynamic SQL Error: Token unknown");
        return rows->second;
    }
    void execute(const std::string& sql) override
    {
        requireTransaction();
        m_journal.push_back("execute " + sql);
        refuseIfScripted(sql);
    }

private:
    void requireConnected() const
    {
        if (!m_connected)
            throw fb::Error("not connected");
    }
    void requireTransaction() const
    {
        // The connection is checked first, so a closed one reports "not connected" and not a
        // missing transaction.
        requireConnected();
        if (!m_inTransaction)
            throw fb::Error("transaction is not active");
    }
    void refuseIfScripted(const std::string& sql) const
    {
        if (refusedStatements.count(sql))
            throw fb::Error("unsuccessful metadata update");
    }

    RecordedSteps& m_journal;
    bool m_connected = false;
    bool m_inTransaction = false;
};
