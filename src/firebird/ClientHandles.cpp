#include "firebird/ClientHandles.h"

#include <signal.h>

namespace fb {
namespace {

// At the first attach of a process the client library sets handlers of its own for SIGINT and
// SIGTERM, which shut the library down and leave the program running: it would no longer end on
// `kill`, and a run under way would lose its connection. Whatever the program had in force
// before an attach (its own handlers, or the default action) is put back after it.
class ProgramSignalActions {
public:
    ProgramSignalActions()
    {
        for (int i = 0; i < count; ++i)
            ::sigaction(taken[i], nullptr, &m_saved[i]);
    }
    ~ProgramSignalActions()
    {
        for (int i = 0; i < count; ++i)
            ::sigaction(taken[i], &m_saved[i], nullptr);
    }
    ProgramSignalActions(const ProgramSignalActions&) = delete;
    ProgramSignalActions& operator=(const ProgramSignalActions&) = delete;

private:
    static constexpr int taken[] = {SIGINT, SIGTERM};
    static constexpr int count = sizeof taken / sizeof taken[0];
    struct sigaction m_saved[count] {};
};

} // namespace

ServiceAttachment::ServiceAttachment(const ClientLibrary& library, const std::string& address,
                                     const std::string& spb)
    : library_(library)
{
    const ProgramSignalActions kept;
    Status status;
    library_.serviceAttach(status.get(), lengthArgument<unsigned short>(address, "Service address"),
                           address.data(), &handle_,
                           lengthArgument<unsigned short>(spb, "Service attach block"), spb.data());
    check(library_, status);
}

ServiceAttachment::~ServiceAttachment()
{
    if (handle_ != 0) {
        Status ignored;
        library_.serviceDetach(ignored.get(), &handle_);
    }
}

void ServiceAttachment::detach()
{
    Status status;
    library_.serviceDetach(status.get(), &handle_);
    handle_ = 0;
    check(library_, status);
}

DatabaseAttachment::DatabaseAttachment(const ClientLibrary& library, const std::string& connectionString,
                                       const std::string& dpb)
    : library_(library)
{
    const ProgramSignalActions kept;
    Status status;
    library_.attachDatabase(status.get(), lengthArgument<short>(connectionString, "Connection string"),
                            connectionString.data(), &handle_,
                            lengthArgument<short>(dpb, "Database parameter block"), dpb.data());
    check(library_, status);
}

DatabaseAttachment::~DatabaseAttachment()
{
    if (handle_ != 0) {
        Status ignored;
        library_.detachDatabase(ignored.get(), &handle_);
    }
}

void DatabaseAttachment::detach()
{
    Status status;
    library_.detachDatabase(status.get(), &handle_);
    handle_ = 0;
    check(library_, status);
}

Transaction::Transaction(const ClientLibrary& library, isc_db_handle* database, const std::string& tpb)
    : library_(library)
{
    Status status;
    // The variadic arguments are read back as int, hence no narrower type for the length.
    const int tpbLength = lengthArgument<unsigned short>(tpb, "Transaction parameter block");
    library_.startTransaction(status.get(), &handle_, 1, database, tpbLength, tpb.data());
    check(library_, status);
}

Transaction::~Transaction()
{
    if (handle_ != 0) {
        Status ignored;
        library_.rollbackTransaction(ignored.get(), &handle_);
    }
}

void Transaction::commit()
{
    Status status;
    library_.commitTransaction(status.get(), &handle_);
    check(library_, status);
}

void Transaction::rollback()
{
    Status status;
    library_.rollbackTransaction(status.get(), &handle_);
    check(library_, status);
}

Statement::Statement(const ClientLibrary& library, isc_db_handle* database)
    : library_(library)
{
    Status status;
    library_.allocateStatement(status.get(), database, &handle_);
    check(library_, status);
}

Statement::~Statement()
{
    if (handle_ != 0) {
        Status ignored;
        library_.freeStatement(ignored.get(), &handle_, DSQL_drop);
    }
}

} // namespace fb
