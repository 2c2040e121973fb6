/*
 * Runs SQL over one database attachment with at most one transaction at a time. connect() turns
 * the parameter lines into an attach block and attaches through the client library; selectTexts()
 * and execute() then need a started transaction and run inside it. Two owning pointers carry the
 * state: a null one means disconnected or no transaction, and the require functions test them
 * before a call goes out. Each client call made directly here is paired with an AwaitedAnswer,
 * which check() receives along with the status.
 */
#include "firebird/ClientSqlConnection.h"

#include "firebird/ClientHandles.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/ServerSilence.h"

#include <cstring>
#include <optional>
#include <utility>

namespace fb {
namespace {

constexpr ISC_STATUS kEndOfCursor = 100;

// The lowest bit of sqltype says that the column may be NULL; only then does the indicator
// count, and a negative one is NULL. CHAR data fills its whole declared length; VARCHAR data
// comes as a two-byte length in the machine's order, then that many bytes.
std::string columnText(const XSQLVAR& column, short indicator)
{
    if ((column.sqltype & 1) != 0 && indicator < 0)
        return {};
    // SQL_TEXT is 452 and arrives as 453 when the column is nullable; clearing the lowest bit lets
    // one comparison serve both.
    if ((column.sqltype & ~1) == SQL_TEXT)
        return std::string(column.sqldata, static_cast<std::size_t>(column.sqllen));
    short length = 0;
    // Copied bytewise, because a char buffer gives no promise of alignment for a short.
    std::memcpy(&length, column.sqldata, sizeof length);
    return std::string(column.sqldata + sizeof length, static_cast<std::size_t>(length));
}

} // namespace

ClientSqlConnection::ClientSqlConnection(std::string libraryName)
    : m_libraryName(std::move(libraryName))
{
}

ClientSqlConnection::~ClientSqlConnection() = default;

void ClientSqlConnection::connect(
    const std::string& connectionString, const std::vector<std::string>& paramLines, int dialect)
{
    if (m_database)
        throw Error("Cannot perform operation -- database is connected");
    // The block is built first, so a bad parameter line is refused before the library is loaded.
    // m_database is assigned once the attachment exists; if that throws, the object still counts
    // as disconnected.
    const std::string dpb = blocks::databaseAttach(paramLines, serverSilenceLimit());
    m_library = &ClientLibrary::load(m_libraryName);
    m_database = std::make_unique<DatabaseAttachment>(*m_library, connectionString, dpb);
    m_dialect = static_cast<unsigned short>(dialect);
}

bool ClientSqlConnection::connected() const
{
    return m_database != nullptr;
}

void ClientSqlConnection::disconnect()
{
    if (!m_database)
        return;
    std::optional<Error> refusal;
    if (m_transaction) {
        try {
            m_transaction->rollback();
        } catch (const Error& error) {
            refusal = error;
        }
        m_transaction.reset();
    }
    try {
        m_database->detach();
    } catch (const Error& error) {
        if (!refusal)
            refusal = error;
    }
    m_database.reset();
    if (refusal)
        throw *refusal;
}

void ClientSqlConnection::dropDatabase()
{
    requireConnected();
    if (m_transaction)
        throw Error("Cannot perform operation -- transaction is active");
    m_database->drop();
    m_database.reset();
}

bool ClientSqlConnection::transactionActive() const
{
    return m_transaction != nullptr;
}

void ClientSqlConnection::startTransaction(const std::string& tpb)
{
    requireConnected();
    if (m_transaction)
        throw Error("Cannot perform operation -- transaction is active");
    m_transaction = std::make_unique<Transaction>(*m_library, m_database->get(), tpb);
}

void ClientSqlConnection::commit()
{
    requireTransaction();
    // A refused commit throws past the reset, so the transaction stays active here and the caller
    // can still ask for a rollback.
    m_transaction->commit();
    m_transaction.reset();
}

void ClientSqlConnection::rollback()
{
    requireTransaction();
    m_transaction->rollback();
    m_transaction.reset();
}

std::vector<std::string> ClientSqlConnection::selectTexts(const std::string& sql)
{
    requireTransaction();
    const auto sqlLength = lengthArgument<unsigned short>(sql, "Statement");
    Statement statement(*m_library, m_database->get());
    Status status;
    {
        const AwaitedAnswer awaited;
        m_library->prepare(status.get(), m_transaction->get(), statement.get(), sqlLength,
            sql.data(), m_dialect, nullptr);
        // check() must run while awaited is alive. The block ends right after it, so each call's
        // wait is timed on its own.
        check(*m_library, status, awaited);
    }

    // An XSQLDA has room for one column description built in. sqln states that room, while sqld
    // comes back with the real number of columns: a select of two gives 2 and is refused below.
    XSQLDA output{};
    output.version = SQLDA_VERSION1;
    output.sqln = 1;
    {
        const AwaitedAnswer awaited;
        m_library->describeOutput(status.get(), statement.get(), SQLDA_VERSION1, &output);
        check(*m_library, status, awaited);
    }
    XSQLVAR& column = output.sqlvar[0];
    const short type = column.sqltype & ~1;
    if (output.sqld != 1 || (type != SQL_TEXT && type != SQL_VARYING))
        throw Error("The statement must return one text column");

    // Room for the longest value with the two-byte length a VARCHAR value comes after.
    std::string buffer(sizeof(short) + static_cast<std::size_t>(column.sqllen), '\0');
    short indicator = 0;
    // The descriptor now points into buffer and indicator, so neither may move or be resized until
    // the last fetch. Each fetch overwrites them, which is why columnText() copies the value out.
    // A VARCHAR of 10 bytes has a buffer of 12.
    column.sqldata = buffer.data();
    column.sqlind = &indicator;

    {
        const AwaitedAnswer awaited;
        m_library->executeStatement(
            status.get(), m_transaction->get(), statement.get(), SQLDA_VERSION1, nullptr);
        check(*m_library, status, awaited);
    }
    std::vector<std::string> texts;
    for (;;) {
        const AwaitedAnswer awaited;
        // The end of the rows is a return value and not an error, so it is tested before check().
        if (m_library->fetch(status.get(), statement.get(), SQLDA_VERSION1, &output)
            == kEndOfCursor)
            return texts;
        check(*m_library, status, awaited);
        texts.push_back(columnText(column, indicator));
    }
}

void ClientSqlConnection::execute(const std::string& sql)
{
    requireTransaction();
    const auto sqlLength = lengthArgument<unsigned short>(sql, "Statement");
    const AwaitedAnswer awaited;
    Status status;
    m_library->executeImmediate(status.get(), m_database->get(), m_transaction->get(), sqlLength,
        sql.data(), m_dialect, nullptr);
    check(*m_library, status, awaited);
}

void ClientSqlConnection::requireConnected() const
{
    if (!m_database)
        throw Error("Cannot perform operation -- database is not connected");
}

void ClientSqlConnection::requireTransaction() const
{
    requireConnected();
    if (!m_transaction)
        throw Error("Cannot perform operation -- transaction is not active");
}

} // namespace fb
