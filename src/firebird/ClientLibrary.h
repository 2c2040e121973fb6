#pragma once

#include <ibase.h>
#include <limits>
#include <string>

namespace fb {

class AwaitedAnswer;

// The file that stands for a configured client library name: the Windows names the components
// are configured with map to the Firebird 3 client of this system, any other name is used as given.
std::string clientLibraryFile(const std::string& configuredName);

// The entry points of one loaded client library. It is loaded at the first attach or connect
// that names it and stays loaded until the program ends, so references to it never dangle.
class ClientLibrary {
public:
    // Throws Error("Can't load library <configuredName> ") when the file cannot be loaded or
    // lacks an entry point.
    static const ClientLibrary& load(const std::string& configuredName);

    // The client library's own description of a failed call, its messages joined by newlines.
    std::string describe(const ISC_STATUS* status) const;

    // fb_shutdown for every library loaded so far: what is still attached is detached, and the
    // library's threads end. For the very end of the program: a library shut down takes no
    // further attach.
    static void shutDownAll();

    decltype(&isc_service_attach) serviceAttach = nullptr;
    decltype(&isc_service_start) serviceStart = nullptr;
    decltype(&isc_service_query) serviceQuery = nullptr;
    decltype(&isc_service_detach) serviceDetach = nullptr;
    decltype(&isc_attach_database) attachDatabase = nullptr;
    decltype(&isc_detach_database) detachDatabase = nullptr;
    decltype(&isc_drop_database) dropDatabase = nullptr;
    decltype(&isc_start_transaction) startTransaction = nullptr;
    decltype(&isc_commit_transaction) commitTransaction = nullptr;
    decltype(&isc_rollback_transaction) rollbackTransaction = nullptr;
    decltype(&isc_dsql_allocate_statement) allocateStatement = nullptr;
    decltype(&isc_dsql_prepare) prepare = nullptr;
    decltype(&isc_dsql_describe) describeOutput = nullptr;
    decltype(&isc_dsql_execute) executeStatement = nullptr;
    decltype(&isc_dsql_fetch) fetch = nullptr;
    decltype(&isc_dsql_free_statement) freeStatement = nullptr;
    decltype(&isc_dsql_execute_immediate) executeImmediate = nullptr;
    decltype(&fb_interpret) interpret = nullptr;
    decltype(&fb_shutdown) shutdown = nullptr;

private:
    ClientLibrary() = default;
    // False when an entry point is missing.
    bool resolve(void* handle);
};

// A status vector for one client call.
class Status {
public:
    ISC_STATUS* get() { return m_vector; }
    const ISC_STATUS* get() const { return m_vector; }
    bool failed() const { return m_vector[0] == 1 && m_vector[1] != 0; }

private:
    ISC_STATUS_ARRAY m_vector{};
};

// Throws Error with the library's description when status reports a failure of the call that
// `awaited` watched, preceded by the line that says the server went silent when it did.
void check(const ClientLibrary& library, const Status& status, const AwaitedAnswer& awaited);

void throwTooLong(const char* what);

// The size of data as the length argument of a client call, whose type is narrower than
// size_t; too long data is refused before the call rather than sent cut short.
template <typename Length> Length lengthArgument(const std::string& data, const char* what)
{
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<Length>::max()))
        throwTooLong(what);
    return static_cast<Length>(data.size());
}

} // namespace fb
