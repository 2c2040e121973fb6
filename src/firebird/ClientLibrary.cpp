/*
 * Loads client libraries by name and hands out their entry points as function pointers. load turns
 * the configured name into a file name, looks it up in a process-wide map under a mutex, and opens
 * and resolves the library only when it is not there yet. Callers then call through the pointers
 * with a Status and pass it to check, which turns a failure into an Error with the text from
 * describe. shutDownAll goes through the same map under the same mutex at the end of the program.
 */
#include "firebird/ClientLibrary.h"

#include "firebird/ClientLibraryNames.h"
#include "firebird/Error.h"
#include "firebird/ServerSilence.h"

#include <algorithm>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>

namespace fb {
namespace {

// Changes only A to Z, so the result does not depend on the locale and other bytes stay as they
// are.
std::string lowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// Function is deduced from the member passed in, so the pointer gets the type declared in ibase.h;
// dlsym itself checks nothing but the name.
template <typename Function> bool lookUp(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

} // namespace

std::string clientLibraryFile(const std::string& configuredName)
{
    // Windows file names ignore case, so "FBCLIENT.DLL" names the same library.
    const std::string name = lowerAscii(configuredName);
    if (name == kInterBaseClientName || name == kFirebirdClientName)
        return "libfbclient.so.2";
    // Returned as configured, not in lower case, since file names here are case-sensitive.
    return configuredName;
}

namespace {

using LoadedLibraries = std::map<std::string, std::unique_ptr<ClientLibrary>>;

// Never freed: a library stays loaded until the program ends, and handles destroyed during
// static destruction may still call into it.
LoadedLibraries& loadedLibraries()
{
    static auto* loaded = new LoadedLibraries;
    return *loaded;
}

std::mutex& loadingMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

const ClientLibrary& ClientLibrary::load(const std::string& configuredName)
{
    // The map is keyed by the file and not by the configured name, so names that stand for the
    // same file share one loaded library.
    const std::string file = clientLibraryFile(configuredName);
    const std::lock_guard<std::mutex> lock(loadingMutex());
    LoadedLibraries* loaded = &loadedLibraries();
    const auto found = loaded->find(file);
    if (found != loaded->end())
        return *found->second;

    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // this library's symbols from serving libraries loaded after it.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<ClientLibrary> library(new ClientLibrary);
    if (handle == nullptr || !library->resolve(handle)) {
        if (handle != nullptr)
            dlclose(handle);
        // Nothing was put into the map, so a later call with the same name tries again.
        throw Error("Can't load library " + configuredName + " ");
    }
    // The map holds pointers, so the reference stays good when more libraries are added.
    return *loaded->emplace(file, std::move(library)).first->second;
}

void ClientLibrary::shutDownAll()
{
    // The time the library itself allows when it shuts down on a signal; the end of the program
    // waits no longer for a server that does not answer.
    constexpr unsigned int kTimeoutMs = 5000;
    // Held through all the shutdowns, so a load in another thread waits until they are done.
    const std::lock_guard<std::mutex> lock(loadingMutex());
    for (const auto& entry : loadedLibraries())
        entry.second->shutdown(kTimeoutMs, fb_shutrsn_app_stopped);
}

bool ClientLibrary::resolve(void* handle)
{
    // Stops at the first missing name and leaves the pointers after it null; load then discards
    // the whole object.
    return lookUp(handle, "isc_service_attach", serviceAttach)
        && lookUp(handle, "isc_service_start", serviceStart)
        && lookUp(handle, "isc_service_query", serviceQuery)
        && lookUp(handle, "isc_service_detach", serviceDetach)
        && lookUp(handle, "isc_attach_database", attachDatabase)
        && lookUp(handle, "isc_detach_database", detachDatabase)
        && lookUp(handle, "isc_drop_database", dropDatabase)
        && lookUp(handle, "isc_start_transaction", startTransaction)
        && lookUp(handle, "isc_commit_transaction", commitTransaction)
        && lookUp(handle, "isc_rollback_transaction", rollbackTransaction)
        && lookUp(handle, "isc_dsql_allocate_statement", allocateStatement)
        && lookUp(handle, "isc_dsql_prepare", prepare)
        && lookUp(handle, "isc_dsql_describe", describeOutput)
        && lookUp(handle, "isc_dsql_execute", executeStatement)
        && lookUp(handle, "isc_dsql_fetch", fetch)
        && lookUp(handle, "isc_dsql_free_statement", freeStatement)
        && lookUp(handle, "isc_dsql_execute_immediate", executeImmediate)
        && lookUp(handle, "fb_interpret", interpret) && lookUp(handle, "fb_shutdown", shutdown);
}

std::string ClientLibrary::describe(const ISC_STATUS* status) const
{
    std::string text;
    char message[1024];
    const ISC_STATUS* cursor = status;
    // Each call writes one message and moves the cursor on to the next; 0 means there are no more.
    // The caller's vector is not changed, as only the local cursor moves.
    while (interpret(message, sizeof message, &cursor) > 0) {
        if (!text.empty())
            text += '\n';
        text += message;
    }
    return text;
}

// Defined here so that the lengthArgument template in the header can throw without including
// Error.h.
void throwTooLong(const char* what)
{
    throw Error(std::string(what) + " too long");
}

void check(const ClientLibrary& library, const Status& status, const AwaitedAnswer& awaited)
{
    // The description is fetched only on failure; a status without an error returns quietly.
    if (status.failed())
        throw Error(awaited.failure(library.describe(status.get())));
}

} // namespace fb
