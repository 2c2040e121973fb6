#include "firebird/ClientLibrary.h"

#include "ExpectError.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientLibraryFileTest, MapsTheWindowsNamesToTheFirebirdClient)
{
    const struct {
        const char* configured;
        const char* file;
    } cases[] = {
        {"gds32.dll", "libfbclient.so.2"},
        {"fbclient.dll", "libfbclient.so.2"},
        {"FBClient.DLL", "libfbclient.so.2"},
        {"libfbclient.so.2", "libfbclient.so.2"},
        {"/opt/firebird/lib/libfbclient.so", "/opt/firebird/lib/libfbclient.so"},
        {"fbclient", "fbclient"},
        {"gds32.dll.bak", "gds32.dll.bak"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fb::clientLibraryFile(c.configured), c.file) << c.configured;
}

TEST(ClientLibraryTest, NamesTheConfiguredLibraryWhenItCannotBeLoaded)
{
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"/nonexistent/libfbclient.so.2", "Can't load library /nonexistent/libfbclient.so.2 "},
        // Loads, but is no Firebird client.
        {"libm.so.6", "Can't load library libm.so.6 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal([&] { fb::ClientLibrary::load(c.name); }, c.message);
    }
}

TEST(ClientLibraryTest, LoadsEachFileOnce)
{
    // Held by address: gcc 14 takes a reference to load()'s result for one to its temporary
    // argument (-Wdangling-reference).
    const fb::ClientLibrary* const backup = &fb::ClientLibrary::load("gds32.dll");
    EXPECT_EQ(&fb::ClientLibrary::load("fbclient.dll"), backup);
    EXPECT_EQ(&fb::ClientLibrary::load("gds32.dll"), backup);
}

TEST(ClientLibraryTest, DescribesAStatusVectorInTheLibrarysWords)
{
    const fb::ClientLibrary* const library = &fb::ClientLibrary::load("fbclient.dll");
    // 335544344 (I/O error during "open" operation for file "/x.fdb"), 335544734 (Error while
    // trying to open file): the server's report of a missing database.
    const char file[] = "/x.fdb";
    const char operation[] = "open";
    const ISC_STATUS status[] = {isc_arg_gds, 335544344L, isc_arg_string,
        reinterpret_cast<ISC_STATUS>(operation), isc_arg_string, reinterpret_cast<ISC_STATUS>(file),
        isc_arg_gds, 335544734L, isc_arg_end};
    EXPECT_EQ(library->describe(status),
        "I/O error during \"open\" operation for file \"/x.fdb\"\nError while trying to open file");
}

} // namespace
