#include "firebird/ClientHandles.h"

#include "firebird/Error.h"
#include "firebird/ServerSilence.h"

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
        for (int i = 0; i < kCount; ++i)
            ::sigaction(kTaken[i], nullptr, &m_saved[i]);
    }
    ~ProgramSignalActions()
    {
        for (int i = 0; i < kCount; ++i)
            ::sigaction(kTaken[i], &m_saved[i], nullptr);
    }
    ProgramSignalActions(const ProgramSignalActions&) = delete;
    ProgramSignalActions& operator=(const ProgramSignalActions&) = delete;

private:
    static constexpr int kTaken[] = {SIGINT, SIGTERM};
    static constexpr int kCount = sizeof kTaken / sizeof kTaken[0];
    struct sigaction m_saved[kCount] {};
};

} // namespace

ServiceAttachment::ServiceAttachment(
    const ClientLibrary& library, const std::string& address, const std::string& spb)
    : m_library(library)
    , m_address(address)
    , m_spb(spb)
{
    const ProgramSignalActions kept;
    const AwaitedAnswer awaited;
    Status status;
    m_library.serviceAttach(status.get(),
        lengthArgument<unsigned short>(address, "Service address"), address.data(), &m_handle,
        lengthArgument<unsigned short>(spb, "Service attach block"), spb.data());
    check(m_library, status, awaited);
}

ServiceAttachment::~ServiceAttachment()
{
    if (m_handle != 0) {
        const AwaitedAnswer awaited;
        Status ignored;
        m_library.serviceDetach(ignored.get(), &m_handle);
    }
}

void ServiceAttachment::detach()
{
    const AwaitedAnswer awaited;
    Status status;
    m_library.serviceDetach(status.get(), &m_handle);
    m_handle = 0;
    check(m_library, status, awaited);
}

// The probe holds copies of what it needs: it may still run after this attachment is gone.
std::function<bool()> ServiceAttachment::freshAttachAnswers() const
{
    return [&library = m_library, address = m_address, spb = m_spb] {
        try {
            ServiceAttachment fresh(library, address, spb);
            const AwaitedAnswer awaited;
            Status status;
            const char items[] = {isc_info_svc_server_version};
            char reply[256];
            library.serviceQuery(status.get(), fresh.get(), nullptr, 0, nullptr, sizeof items,
                items, sizeof reply, reply);
            return !status.failed();
        } catch (const Error&) {
            return false;
        }
    };
}

DatabaseAttachment::DatabaseAttachment(
    const ClientLibrary& library, const std::string& connectionString, const std::string& dpb)
    : m_library(library)
{
    const ProgramSignalActions kept;
    const AwaitedAnswer awaited;
    Status status;
    m_library.attachDatabase(status.get(),
        lengthArgument<short>(connectionString, "Connection string"), connectionString.data(),
        &m_handle, lengthArgument<short>(dpb, "Database parameter block"), dpb.data());
    check(m_library, status, awaited);
}

DatabaseAttachment::~DatabaseAttachment()
{
    if (m_handle != 0) {
        const AwaitedAnswer awaited;
        Status ignored;
        m_library.detachDatabase(ignored.get(), &m_handle);
    }
}

void DatabaseAttachment::detach()
{
    const AwaitedAnswer awaited;
    Status status;
    m_library.detachDatabase(status.get(), &m_handle);
    m_handle = 0;
    check(m_library, status, awaited);
}

void DatabaseAttachment::drop()
{
    const AwaitedAnswer awaited;
    Status status;
    m_library.dropDatabase(status.get(), &m_handle);
    check(m_library, status, awaited);
    m_handle = 0;
}

Transaction::Transaction(
    const ClientLibrary& library, isc_db_handle* database, const std::string& tpb)
    : m_library(library)
{
    // The variadic arguments are read back as int, hence no narrower type for the length.
    const int tpbLength = lengthArgument<unsigned short>(tpb, "Transaction parameter block");
    const AwaitedAnswer awaited;
    Status status;
    m_library.startTransaction(status.get(), &m_handle, 1, database, tpbLength, tpb.data());
    check(m_library, status, awaited);
}

Transaction::~Transaction()
{
    if (m_handle != 0) {
        const AwaitedAnswer awaited;
        Status ignored;
        m_library.rollbackTransaction(ignored.get(), &m_handle);
    }
}

void Transaction::commit()
{
    const AwaitedAnswer awaited;
    Status status;
    m_library.commitTransaction(status.get(), &m_handle);
    check(m_library, status, awaited);
}

void Transaction::rollback()
{
    const AwaitedAnswer awaited;
    Status status;
    m_library.rollbackTransaction(status.get(), &m_handle);
    check(m_library, status, awaited);
}

Statement::Statement(const ClientLibrary& library, isc_db_handle* database)
    : m_library(library)
{
    const AwaitedAnswer awaited;
    Status status;
    m_library.allocateStatement(status.get(), database, &m_handle);
    check(m_library, status, awaited);
}

Statement::~Statement()
{
    if (m_handle != 0) {
        const AwaitedAnswer awaited;
        Status ignored;
        m_library.freeStatement(ignored.get(), &m_handle, DSQL_drop);
    }
}

} // namespace fb
