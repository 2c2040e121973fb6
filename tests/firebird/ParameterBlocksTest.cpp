/*
 * Compares the byte blocks that fb::blocks builds for attaches, transactions and service requests
 * with blocks written out by hand. The attach functions turn name=value lines into items of a
 * code, a one-byte length and the value; the request functions write strings with a two-byte
 * length and numbers as four bytes, both with the low byte first. The larger tests run a table of
 * cases through one builder and name the case on failure. The last test collects inputs that must
 * throw and then checks block sizes right at the limits.
 */
#include "firebird/ParameterBlocks.h"

#include "Bytes.h"
#include "ExpectError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fb::blocks;
using Lines = std::vector<std::string>;

namespace {

struct AttachCase {
    const char* name;
    Lines lines;
    bool loopback;
    std::string expected;
};

TEST(ServiceAttachBlockTest, CarriesCredentialsAndLoopbackConfig)
{
    // An item is its code, the length and the text: 0x1c, 6, SYSDBA for the login and 0x1d, 3, pw1
    // for the password.
    const std::string credentials = bytes({0x1c, 6}) + "SYSDBA" + bytes({0x1d, 3}) + "pw1";
    // Service values are not trimmed: the login with a blank on either side goes out with length
    // 8. An empty value still yields an item, with length 0, and 255 bytes is the longest value a
    // one-byte length can state. The text Providers=Loopback has 18 characters, hence the 18 after
    // 0x7b.
    const AttachCase cases[] = {
        {"tcp", {"user_name=SYSDBA", "password=pw1"}, false, bytes({2, 2}) + credentials},
        {"local asks for the loopback provider", {"user_name=SYSDBA", "password=pw1"}, true,
            bytes({2, 2}) + credentials + bytes({0x7b, 18}) + "Providers=Loopback"},
        {"value is everything after the first =", {"user_name=a=b", "password=="}, false,
            bytes({2, 2, 0x1c, 3}) + "a=b" + bytes({0x1d, 1}) + "="},
        {"service values go as typed", {"user_name= SYSDBA ", "password=pw1 "}, false,
            bytes({2, 2, 0x1c, 8}) + " SYSDBA " + bytes({0x1d, 4}) + "pw1 "},
        {"empty values", {"user_name=", "password="}, false, bytes({2, 2, 0x1c, 0, 0x1d, 0})},
        {"password of 255 bytes", {"password=" + std::string(255, 'p')}, false,
            bytes({2, 2, 0x1d, 255}) + std::string(255, 'p')},
    };
    for (const AttachCase& c : cases)
        EXPECT_EQ(serviceAttach(c.lines, c.loopback), c.expected) << c.name;
}

struct DpbCase {
    const char* name;
    Lines lines;
    std::string expected;
};

TEST(DatabaseAttachBlockTest, TrimsEachWholeLineBeforeTakingTheValue)
{
    // The line is trimmed as a whole, then split at the first =. So password=pw1 followed by a
    // blank and a tab gives length 3, while two blanks between the = and pw1 stay and give 2 + 3 =
    // 5, and a value of blanks alone becomes length 0. The bytes 0xd0 0xaf are negative where char
    // is signed, so a trim that compared plain char with the blank would cut them.
    const DpbCase cases[] = {
        {"index switch lines", {"user_name=SYSDBA", "password=pw1", "lc_ctype=WIN1251"},
            bytes({1, 0x1c, 6}) + "SYSDBA" + bytes({0x1d, 3}) + "pw1" + bytes({0x30, 7})
                + "WIN1251"},
        // The login and password sit at the end of their lines, so only their trailing blanks
        // are trimmed; blanks after the "=" are inside the line and reach the server.
        {"trailing blanks of login and password are cut", {"user_name=SYSDBA  ", "password=pw1 \t"},
            bytes({1, 0x1c, 6}) + "SYSDBA" + bytes({0x1d, 3}) + "pw1"},
        {"leading blanks of login and password are kept", {"user_name= SYSDBA", "password=  pw1 "},
            bytes({1, 0x1c, 7}) + " SYSDBA" + bytes({0x1d, 5}) + "  pw1"},
        {"control characters at both ends of the line",
            {"\r\n user_name=x\r\n", "\x01password=y\x1f"},
            bytes({1, 0x1c, 1}) + "x" + bytes({0x1d, 1}) + "y"},
        {"blanks inside the value stay", {"password=a b"}, bytes({1, 0x1d, 3}) + "a b"},
        {"value is everything after the first =", {"password=a=b"}, bytes({1, 0x1d, 3}) + "a=b"},
        {"names ignore case", {"USER_NAME=x"}, bytes({1, 0x1c, 1}) + "x"},
        {"UTF-8 text is not trimmed", {"user_name=\xd0\xaf"}, bytes({1, 0x1c, 2}) + "\xd0\xaf"},
        {"blank line value", {"password=   "}, bytes({1, 0x1d, 0})},
    };
    for (const DpbCase& c : cases)
        EXPECT_EQ(databaseAttach(c.lines), c.expected) << c.name;
}

// The client library's own wait for a server that takes the connection and says nothing: four
// bytes, little-endian, after a one-byte length, in the last place; nothing when zero.
TEST(AttachBlockTest, CarriesTheConnectTimeoutLastWhenThereIsOne)
{
    using std::chrono::seconds;
    const std::string credentials = bytes({0x1c, 1}) + "u" + bytes({0x1d, 1}) + "p";
    // 300 is 0x012c, sent low byte first as 0x2c, 1, 0, 0.
    EXPECT_EQ(serviceAttach({"user_name=u", "password=p"}, false, seconds(300)),
        bytes({2, 2}) + credentials + bytes({57, 4, 0x2c, 1, 0, 0}));
    EXPECT_EQ(serviceAttach({"user_name=u", "password=p"}, true, seconds(2)),
        bytes({2, 2}) + credentials + bytes({0x7b, 18}) + "Providers=Loopback"
            + bytes({57, 4, 2, 0, 0, 0}));
    EXPECT_EQ(serviceAttach({"user_name=u", "password=p"}, false, seconds(0)),
        bytes({2, 2}) + credentials);
    // 70000 is 0x00011170 and needs a third byte, so a value cut to 16 bits would show here.
    EXPECT_EQ(databaseAttach({"user_name=u", "password=p"}, seconds(70000)),
        bytes({1}) + credentials + bytes({57, 4, 0x70, 0x11, 1, 0}));
    // Leaving the timeout out has the same result as zero.
    EXPECT_EQ(databaseAttach({"user_name=u", "password=p"}), bytes({1}) + credentials);
}

// Only a service asked for verbose output owes its first line at once.
TEST(VerboseRequestTest, OnlyTheTrialRestoreAsksForVerboseOutput)
{
    EXPECT_TRUE(asksVerboseOutput(trialRestoreRequest("/b/x.gbk", "/b/x.verify.fdb")));
    RestoreRequest quiet;
    quiet.backupFile = "/b/x.gbk";
    quiet.databaseFile = "/b/y.fdb";
    quiet.pageBuffers = 75;
    EXPECT_FALSE(asksVerboseOutput(restoreRequest(quiet)));
    quiet.verbose = true;
    EXPECT_TRUE(asksVerboseOutput(restoreRequest(quiet)));
    // The letter k has code 107, the byte that asks for verbose output, so a plain search of the
    // block for that value would answer true here. The check has to step over the file name by its
    // two-byte length, 304.
    EXPECT_FALSE(asksVerboseOutput(backupRequest("/BASE.GDB", std::string(300, 'k') + ".gbk")));
    EXPECT_FALSE(asksVerboseOutput(validationRequest("/b/x.verify.fdb")));
}

TEST(TransactionParameterBlockTest, FollowsTheParameterOrder)
{
    // One byte per name follows the leading 3, in the order given: write 9, nowait 7, concurrency
    // 2. An empty list leaves the leading byte alone.
    EXPECT_EQ(transactionBlock({"write", "nowait", "concurrency"}), bytes({3, 9, 7, 2}));
    EXPECT_EQ(transactionBlock({"read", "read_committed", "rec_version", "wait"}),
        bytes({3, 8, 15, 17, 6}));
    EXPECT_EQ(transactionBlock({}), bytes({3}));
}

TEST(BackupRequestTest, NamesDatabaseAndFileWithTwoByteLengths)
{
    EXPECT_EQ(backupRequest("/BASE.GDB", "c:\\back_up1.gbk"),
        bytes({1, 106, 9, 0}) + "/BASE.GDB" + bytes({108, 0, 0, 0, 0, 5, 15, 0})
            + "c:\\back_up1.gbk");

    // 300 + 3 characters make 303, or 0x012f, so the length needs its second byte: 0x2f, 0x01.
    const std::string longFolder(300, 'f');
    EXPECT_EQ(backupRequest("/x", longFolder + "a=b"),
        bytes({1, 106, 2, 0}) + "/x" + bytes({108, 0, 0, 0, 0, 5, 0x2f, 0x01}) + longFolder
            + "a=b");
}

struct RestoreCase {
    const char* name;
    RestoreRequest request;
    std::string expected;
};

// Fields not set here keep the defaults of RestoreRequest; the window settings case below shows
// them as options 0x2000, page size 4096, no buffers item and no verbose byte.
RestoreRequest restoreOf(std::string backup, std::string database)
{
    RestoreRequest request;
    request.backupFile = std::move(backup);
    request.databaseFile = std::move(database);
    return request;
}

TEST(RestoreRequestTest, SendsOnlyTheItemsItsSettingsCallFor)
{
    // isc_spb_res_create alone.
    const std::string options = bytes({108, 0x00, 0x20, 0, 0});
    const std::string pageSize = bytes({10, 0x00, 0x10, 0, 0});
    const std::string backupItem = bytes({5, 6, 0}) + "/a.gbk";
    const std::string databaseItem = bytes({106, 6, 0}) + "/b.gdb";

    RestoreRequest verbose = restoreOf("/a.gbk", "/b.gdb");
    verbose.verbose = true;
    // A page size of 0 leaves its item out, and 75 buffers go as 9, 75, 0, 0, 0.
    RestoreRequest buffers = restoreOf("/a.gbk", "/b.gdb");
    buffers.pageBuffers = 75;
    buffers.pageSize = 0;
    buffers.options = 0x1000;

    // A path that is empty after trimming drops its item instead of sending one with length 0.
    // Inner blanks stay, so /a =1.gbk counts 9 characters once the blank before it and the tab
    // after it are cut.
    const RestoreCase cases[] = {
        {"window settings", restoreOf("/a.gbk", "/b.gdb"),
            bytes({2}) + options + pageSize + backupItem + databaseItem},
        {"verbose right after the options", verbose,
            bytes({2}) + options + bytes({107}) + pageSize + backupItem + databaseItem},
        {"buffers without page size", buffers,
            bytes({2, 108, 0x00, 0x10, 0, 0, 9, 75, 0, 0, 0}) + backupItem + databaseItem},
        {"empty target", restoreOf("/a.gbk", ""), bytes({2}) + options + pageSize + backupItem},
        {"blank target", restoreOf("/a.gbk", "  \t"), bytes({2}) + options + pageSize + backupItem},
        {"blank source", restoreOf(" \r\n", "/b.gdb"),
            bytes({2}) + options + pageSize + databaseItem},
        {"paths go trimmed, inner blanks and = kept", restoreOf(" /a =1.gbk\t", "\r/b.gdb "),
            bytes({2}) + options + pageSize + bytes({5, 9, 0}) + "/a =1.gbk" + databaseItem},
    };
    for (const RestoreCase& c : cases)
        EXPECT_EQ(restoreRequest(c.request), c.expected) << c.name;
}

TEST(TrialRestoreRequestTest, CreatesOnlyVerboseWithTheBackupsPageSize)
{
    // isc_spb_res_create (0x2000) alone: no isc_spb_res_replace, so an existing file is refused;
    // the verbose byte right after the options; no page-size item.
    EXPECT_EQ(trialRestoreRequest("/b/x.gbk", "/b/x.verify.fdb"),
        bytes({2, 108, 0x00, 0x20, 0, 0, 107, 5, 8, 0}) + "/b/x.gbk" + bytes({106, 15, 0})
            + "/b/x.verify.fdb");
    // 302 characters are 0x012e, sent as 0x2e, 0x01.
    const std::string longFolder(300, 'f');
    EXPECT_EQ(trialRestoreRequest(longFolder + "/a", "/s"),
        bytes({2, 108, 0x00, 0x20, 0, 0, 107, 5, 0x2e, 0x01}) + longFolder + "/a"
            + bytes({106, 2, 0}) + "/s");
}

TEST(StreamedRequestTest, NameTheClientsEndOfTheStreamAsTheBackupFile)
{
    EXPECT_EQ(streamedBackupRequest("/BASE.GDB"),
        bytes({1, 106, 9, 0}) + "/BASE.GDB" + bytes({108, 0, 0, 0, 0, 5, 6, 0}) + "stdout");
    // The backup file stays empty because a streamed restore refuses a request that names one; the
    // builder puts stdin in its place.
    RestoreRequest replacing = restoreOf("", "/b.gdb");
    replacing.options = 0x1000;
    replacing.pageSize = 8192;
    EXPECT_EQ(streamedRestoreRequest(replacing),
        bytes({2, 108, 0x00, 0x10, 0, 0, 10, 0x00, 0x20, 0, 0, 5, 5, 0}) + "stdin"
            + bytes({106, 6, 0}) + "/b.gdb");
    EXPECT_EQ(streamedTrialRestoreRequest("/b/x.verify.fdb"),
        bytes({2, 108, 0x00, 0x20, 0, 0, 107, 5, 5, 0}) + "stdin" + bytes({106, 15, 0})
            + "/b/x.verify.fdb");
}

TEST(ValidationRequestTest, AsksForTheFullValidationOfOneDatabase)
{
    // isc_action_svc_repair, the database, then isc_spb_rpr_validate_db | isc_spb_rpr_full (0x81).
    EXPECT_EQ(validationRequest("/b/x.verify.fdb"),
        bytes({3, 106, 15, 0}) + "/b/x.verify.fdb" + bytes({108, 0x81, 0, 0, 0}));
}

TEST(ParameterBlocksTest, RefuseWhatDoesNotFitOrIsNotKnown)
{
    // These are one past the limits: 65535 for a two-byte length, 255 for a one-byte length and 31
    // for a login name.
    const std::string word(65536, 'x');
    const std::string byte(256, 'x');
    const std::string name(32, 'u');
    const struct {
        const char* name;
        // Held as a function so that the throw happens inside expectRefusal() and not while the
        // table is set up.
        std::function<void()> build;
        std::string message;
    } cases[] = {
        {"service login", [&] { serviceAttach({"user_name=" + name}, false); },
            "Parameter too long: user_name"},
        {"service password", [&] { serviceAttach({"password=" + byte}, true); },
            "Parameter too long: password"},
        {"service parameter", [] { serviceAttach({"role=x"}, false); },
            "Unknown service parameter: role"},
        {"service line", [] { serviceAttach({"user_name"}, false); },
            "Parameter line without \"=\""},
        {"connection login", [&] { databaseAttach({"user_name=" + name}); },
            "Parameter too long: user_name"},
        {"connection charset", [&] { databaseAttach({"lc_ctype=" + byte}); },
            "Parameter too long: lc_ctype"},
        {"connection parameter", [] { databaseAttach({"sql_dialect=1"}); },
            "Unknown connection parameter: sql_dialect"},
        {"empty connection line", [] { databaseAttach({""}); }, "Parameter line without \"=\""},
        {"database name", [&] { backupRequest(byte, "/b.gbk"); },
            "Parameter too long: database name"},
        {"backup file", [&] { backupRequest("/a", word); }, "Parameter too long: backup file"},
        {"restore source", [&] { restoreRequest(restoreOf(word, "/b")); },
            "Parameter too long: backup file"},
        {"restore target", [&] { restoreRequest(restoreOf("/a", word)); },
            "Parameter too long: database file"},
        {"trial restore without a scratch name", [] { trialRestoreRequest("/a.gbk", " \t"); },
            "A trial restore needs a backup file and a scratch database"},
        {"trial restore without a backup file", [] { trialRestoreRequest("", "/s.fdb"); },
            "A trial restore needs a backup file and a scratch database"},
        {"streamed database name", [&] { streamedBackupRequest(byte); },
            "Parameter too long: database name"},
        {"streamed restore naming a backup file",
            [] { streamedRestoreRequest(restoreOf("/a.gbk", "/b")); },
            "A restore from the client names no backup file"},
        {"streamed trial restore without a scratch name", [] { streamedTrialRestoreRequest(" "); },
            "A trial restore needs a backup file and a scratch database"},
        {"validated database", [&] { validationRequest(word); },
            "Parameter too long: database file"},
        {"transaction parameter",
            [] {
                // The known name is nowait; with a blank inside, it is not matched.
                transactionBlock({"write", "no wait"});
            },
            "Unknown transaction parameter: no wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(c.build, c.message);
    }
    // The longest inputs that still fit. The size adds up as 1 leading byte, 3 for the code and
    // two-byte length of the empty database name, 5 for the options, 3 for the code and length of
    // the backup file, and 65535 for its text.
    EXPECT_EQ(backupRequest("", std::string(65535, 'x')).size(), 1 + 3 + 5 + 3 + 65535);
    // A database name stops at 255 bytes although its length field has two bytes.
    EXPECT_EQ(backupRequest(std::string(255, 'x'), "").size(), 1 + 3 + 255 + 5 + 3);
    // 2 leading bytes, 2 for code and length, 31 for the login; the database block below has 1
    // leading byte.
    EXPECT_EQ(serviceAttach({"user_name=" + std::string(31, 'u')}, false).size(), 2 + 2 + 31);
    EXPECT_EQ(databaseAttach({"user_name=" + std::string(31, 'u')}).size(), 1 + 2 + 31);
}

} // namespace
