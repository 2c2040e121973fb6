#include "firebird/ClientSqlConnection.h"

#include "firebird/ClientHandles.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"

#include <cstring>
#include <optional>
#include <utility>

namespace fb {
namespace {

constexpr ISC_STATUS endOfCursor = 100;

std::string columnText(const XSQLVAR& column, short indicator)
{
    if ((column.sqltype & 1) != 0 && indicator < 0)
        return {};
    if ((column.sqltype & ~1) == SQL_TEXT)
        return std::string(column.sqldata, static_cast<std::size_t>(column.sqllen));
    short length = 0;
    std::memcpy(&length, column.sqldata, sizeof length);
    return std::string(column.sqldata + sizeof length, static_cast<std::size_t>(length));
}

} // namespace

ClientSqlConnection::ClientSqlConnection(std::string libraryName)
    : libraryName_(std::move(libraryName))
{
}

ClientSqlConnection::~ClientSqlConnection() = default;

void ClientSqlConnection::connect(const std::string& connectionString,
                                  const std::vector<std::string>& paramLines, int dialect)
{
    if (database_)
        throw Error("Cannot perform operation -- database is connected");
    const std::string dpb = blocks::databaseAttach(paramLines);
    library_ = &ClientLibrary::load(libraryName_);
    database_ = std::make_unique<DatabaseAttachment>(*library_, connectionString, dpb);
    dialect_ = static_cast<unsigned short>(dialect);
}

bool ClientSqlConnection::connected() const
{
    return database_ != nullptr;
}

void ClientSqlConnection::disconnect()
{
    if (!database_)
        return;
    std::optional<Error> refusal;
    if (transaction_) {
        try {
            transaction_->rollback();
        } catch (const Error& error) {
            refusal = error;
        }
        transaction_.reset();
    }
    try {
        database_->detach();
    } catch (const Error& error) {
        if (!refusal)
            refusal = error;
    }
    database_.reset();
    if (refusal)
        throw *refusal;
}

bool ClientSqlConnection::transactionActive() const
{
    return transaction_ != nullptr;
}

void ClientSqlConnection::startTransaction(const std::string& tpb)
{
    requireConnected();
    if (transaction_)
        throw Error("Cannot perform operation -- transaction is active");
    transaction_ = std::make_unique<Transaction>(*library_, database_->get(), tpb);
}

void ClientSqlConnection::commit()
{
    requireTransaction();
    transaction_->commit();
    transaction_.reset();
}

void ClientSqlConnection::rollback()
{
    requireTransaction();
    transaction_->rollback();
    transaction_.reset();
}

std::vector<std::string> ClientSqlConnection::selectTexts(const std::string& sql)
{
    requireTransaction();
    const auto sqlLength = lengthArgument<unsigned short>(sql, "Statement");
    Statement statement(*library_, database_->get());
    Status status;
    library_->prepare(status.get(), transaction_->get(), statement.get(), sqlLength, sql.data(),
                      dialect_, nullptr);
    check(*library_, status);

    XSQLDA output{};
    output.version = SQLDA_VERSION1;
    output.sqln = 1;
    library_->describeOutput(status.get(), statement.get(), SQLDA_VERSION1, &output);
    check(*library_, status);
    XSQLVAR& column = output.sqlvar[0];
    const short type = column.sqltype & ~1;
    if (output.sqld != 1 || (type != SQL_TEXT && type != SQL_VARYING))
        throw Error("The statement must return one text column");

    std::string buffer(sizeof(short) + static_cast<std::size_t>(column.sqllen), '\0');
    short indicator = 0;
    column.sqldata = buffer.data();
    column.sqlind = &indicator;

    library_->executeStatement(status.get(), transaction_->get(), statement.get(), SQLDA_VERSION1, nullptr);
    check(*library_, status);
    std::vector<std::string> texts;
    while (library_->fetch(status.get(), statement.get(), SQLDA_VERSION1, &output) != endOfCursor) {
        check(*library_, status);
        texts.push_back(columnText(column, indicator));
    }
    return texts;
}

void ClientSqlConnection::execute(const std::string& sql)
{
    requireTransaction();
    Status status;
    library_->executeImmediate(status.get(), database_->get(), transaction_->get(),
                               lengthArgument<unsigned short>(sql, "Statement"), sql.data(), dialect_,
                               nullptr);
    check(*library_, status);
}

void ClientSqlConnection::requireConnected() const
{
    if (!database_)
        throw Error("Cannot perform operation -- database is not connected");
}

void ClientSqlConnection::requireTransaction() const
{
    requireConnected();
    if (!transaction_)
        throw Error("Cannot perform operation -- transaction is not active");
}

} // namespace fb
