/*
 * Covers the refusals that ClientSqlConnection gives without a server: a library that cannot be
 * loaded, calls made before connect(), and a parameter too long for its block. After them the
 * connection must still report itself as not connected.
 */
#include "firebird/ClientSqlConnection.h"

#include "ExpectError.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientSqlConnectionTest, ConnectFailsWhenTheLibraryCannotBeLoaded)
{
    // The constructor accepts a library name that does not exist; the load fails later, in
    // connect().
    fb::ClientSqlConnection connection("/nonexistent/gds32.so");
    expectRefusal(
        [&] {
            connection.connect("localhost:/x.gdb", {"user_name=SYSDBA", "password=x"}, 1);
        },
        "Can't load library /nonexistent/gds32.so ");
    EXPECT_FALSE(connection.connected());
}

TEST(ClientSqlConnectionTest, RefusesWorkWithoutAConnection)
{
    fb::ClientSqlConnection connection("gds32.dll");
    const char* const notConnected = "Cannot perform operation -- database is not connected";
    expectRefusal([&] { connection.startTransaction("\x03"); }, notConnected);
    expectRefusal([&] { connection.selectTexts("SELECT 'x' FROM RDB$DATABASE"); }, notConnected);
    expectRefusal([&] { connection.execute("COMMIT"); }, notConnected);
    expectRefusal([&] { connection.commit(); }, notConnected);
    expectRefusal([&] { connection.rollback(); }, notConnected);
    // Unlike the calls above, disconnect() is accepted without a connection.
    EXPECT_NO_THROW(connection.disconnect());
    EXPECT_FALSE(connection.connected());
    EXPECT_FALSE(connection.transactionActive());
}

TEST(ClientSqlConnectionTest, ConnectRefusesParamsThatDoNotFit)
{
    // This library cannot be loaded either, so the expected message shows that the parameters are
    // checked first. 256 bytes is one more than a one-byte length can state.
    fb::ClientSqlConnection connection("/nonexistent/gds32.so");
    expectRefusal(
        [&] { connection.connect("localhost:/x.gdb", {"password=" + std::string(256, 'p')}, 1); },
        "Parameter too long: password");
    EXPECT_FALSE(connection.connected());
}

} // namespace
