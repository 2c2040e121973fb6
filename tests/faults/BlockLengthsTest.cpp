/*
 * Builds Firebird parameter blocks from values of many sizes and reads them back with a separate
 * parser, walk(). The table from fields() ties each value to its longest accepted size, its tag
 * and a function that builds and walks a block. The first test crosses that table with sizes
 * around the 8-bit and 16-bit limits: an fb::Error is right only above the limit, a block only up
 * to it. The second test holds fb::lengthArgument to the same rule for lengths passed as call
 * arguments.
 */
#include "firebird/ClientLibrary.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ibase.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// How an item's value is measured: ByteString has one length byte before it, WordString two,
// Integer has no length field and always four bytes, and Flag is a tag with nothing after it.
enum class Item { ByteString, WordString, Integer, Flag };

struct Read {
    char tag;
    std::string value; // the text, or the integer's four bytes
};

// Reads a block the way the server does, trusting each length field: the items in order, or
// nothing when a tag is unknown or a length runs past the block's end.
std::optional<std::vector<Read>> walk(
    const std::string& block, std::size_t headerSize, const std::map<char, Item>& items)
{
    std::vector<Read> read;
    std::size_t at = headerSize;
    // The step through unsigned char matters where char is signed: a length byte of 200 would
    // otherwise be read as -56 and become a huge size_t.
    const auto byte = [&](std::size_t i) {
        return std::size_t(static_cast<unsigned char>(block[i]));
    };
    while (at < block.size()) {
        const auto item = items.find(block[at]);
        if (item == items.end())
            return std::nullopt;
        const char tag = block[at++];
        std::size_t length = 0;
        switch (item->second) {
        case Item::Flag:
            break;
        case Item::Integer:
            length = 4;
            break;
        case Item::ByteString:
            // The length field itself may be cut off by the block's end, so its presence is
            // checked before it is read; the two-byte case does the same.
            if (at + 1 > block.size())
                return std::nullopt;
            length = byte(at);
            at += 1;
            break;
        case Item::WordString:
            if (at + 2 > block.size())
                return std::nullopt;
            // Low byte first: the bytes 0x2C 0x01 give 44 + 256 = 300.
            length = byte(at) | byte(at + 1) << 8;
            at += 2;
            break;
        }
        // Equality is allowed, as the last item ends exactly at the block's end. A flag or an
        // empty value there leaves `at` equal to the size, for which substr() returns an empty
        // string and does not throw.
        if (at + length > block.size())
            return std::nullopt;
        read.push_back({tag, block.substr(at, length)});
        at += length;
    }
    return read;
}

// A value of `size` bytes with no blank at either end: letters, "=", and bytes above 127, so a
// length kept in a signed char or cut to one byte would show.
std::string valueOf(std::size_t size)
{
    // Five bytes, repeated up to the wanted size. The "=" inside the value also shows whether a
    // "name=value" parameter is split at its first "=" only.
    const std::string pattern = "v=\xd0\x96\xff";
    std::string value;
    for (std::size_t i = 0; i < size; ++i)
        value += pattern[i % pattern.size()];
    // The pattern can stop at any of its bytes: at size 257 the last index is 256, and 256 % 5 = 1
    // gives "=". Overwriting it makes each non-empty value end in a plain letter. back() is
    // undefined on an empty string, hence the check.
    if (size > 0)
        value.back() = 'v';
    return value;
}

// One value under test: the name shown on failure, the longest size the builder must accept, and
// the tag by which the value is found again.
struct Field {
    const char* name;
    std::size_t maxLength;
    char tag;
    // Builds the block with the value in this field; gives the block's items as read back.
    std::function<std::optional<std::vector<Read>>(const std::string&)> buildAndWalk;
};

// The tags each kind of block may hold, as chars because walk() looks them up by a byte of the
// block. A builder that sends a tag not listed here makes walk() return nothing and the test fail,
// so a new item has to be added to its map.
const std::map<char, Item> kAttachItems = {
    {char(isc_spb_user_name), Item::ByteString},
    {char(isc_spb_password), Item::ByteString},
    {char(isc_spb_config), Item::ByteString},
};
const std::map<char, Item> kRequestItems = {
    {char(isc_spb_dbname), Item::WordString},
    {char(isc_spb_bkp_file), Item::WordString},
    {char(isc_spb_options), Item::Integer},
    {char(isc_spb_res_page_size), Item::Integer},
    {char(isc_spb_res_buffers), Item::Integer},
    {char(isc_spb_verbose), Item::Flag},
};
const std::map<char, Item> kDatabaseItems = {
    {char(isc_dpb_user_name), Item::ByteString},
    {char(isc_dpb_password), Item::ByteString},
    {char(isc_dpb_lc_ctype), Item::ByteString},
};

std::vector<Field> fields()
{
    using namespace fb::blocks;
    // Sets only the two paths and leaves the rest of the request at its defaults. The rows below
    // capture this lambda by copy, since they are called after fields() has returned.
    const auto restoreOf = [](const std::string& source, const std::string& target) {
        RestoreRequest request;
        request.backupFile = source;
        request.databaseFile = target;
        return restoreRequest(request);
    };
    // The limit is not always that of the length field: a login stops at 31 although one byte can
    // hold 255, and the backup's database path at 255 although its field has two bytes. The number
    // given to walk() is the header to skip: two bytes for a service attach, one for a request or
    // a database attach.
    return {
        {"service login", 31, isc_spb_user_name,
            [](const std::string& v) {
                return walk(serviceAttach({"user_name=" + v, "password=p"}, true), 2, kAttachItems);
            }},
        {"service password", 255, isc_spb_password,
            [](const std::string& v) {
                return walk(
                    serviceAttach({"user_name=u", "password=" + v}, false), 2, kAttachItems);
            }},
        {"backup database", 255, isc_spb_dbname,
            [](const std::string& v) {
                return walk(backupRequest(v, "/b.gbk"), 1, kRequestItems);
            }},
        {"backup file", 65535, isc_spb_bkp_file,
            [](const std::string& v) {
                return walk(backupRequest("/a.fdb", v), 1, kRequestItems);
            }},
        {"restore source", 65535, isc_spb_bkp_file,
            [=](const std::string& v) { return walk(restoreOf(v, "/b.fdb"), 1, kRequestItems); }},
        {"restore target", 65535, isc_spb_dbname,
            [=](const std::string& v) { return walk(restoreOf("/a.gbk", v), 1, kRequestItems); }},
        {"connection login", 31, isc_dpb_user_name,
            [](const std::string& v) {
                return walk(databaseAttach({"user_name=" + v, "password=p", "lc_ctype=WIN1251"}), 1,
                    kDatabaseItems);
            }},
        {"connection password", 255, isc_dpb_password,
            [](const std::string& v) {
                return walk(databaseAttach({"user_name=u", "password=" + v, "lc_ctype=WIN1251"}), 1,
                    kDatabaseItems);
            }},
    };
}

// Every value either fits its length field and comes back whole from the block, or is refused
// before any block exists; none is ever sent cut short or with a length that lies.
TEST(ParameterBlockLengthsTest, EveryValueFitsItsLengthFieldOrIsRefused)
{
    // The sizes sit on both sides of 127, 255, 32767 and 65535. Those just past a limit show
    // truncation clearly: 257 cut to one byte and 65537 cut to two would both be sent as 1.
    const std::size_t sizes[] = {0, 1, 127, 128, 200, 254, 255, 256, 257, 511, 32767, 32768, 65534,
        65535, 65536, 65537, 70000};
    for (const Field& field : fields()) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::string(field.name) + ", " + std::to_string(size) + " bytes");
            const std::string value = valueOf(size);
            std::optional<std::vector<Read>> read;
            try {
                read = field.buildAndWalk(value);
            } catch (const fb::Error&) {
                // Only fb::Error counts as a refusal; another exception type leaves the test body
                // and fails it.
                EXPECT_GT(size, field.maxLength) << "refused although it fits";
                continue;
            }
            ASSERT_LE(size, field.maxLength) << "built although it does not fit";
            ASSERT_TRUE(read.has_value()) << "the block does not read back";
            // All items with the field's tag are gathered, so the comparison with a one-element
            // list also fails if the value is sent twice.
            std::vector<std::string> values;
            for (const Read& item : *read) {
                if (item.tag == field.tag)
                    values.push_back(item.value);
            }
            // An empty restore path is sent as no item at all.
            if (size == 0 && values.empty())
                continue;
            EXPECT_EQ(values, std::vector<std::string>{value});
        }
    }
}

TEST(ParameterBlockLengthsTest, CallLengthsFitTheirArgumentTypesOrAreRefused)
{
    const struct {
        const char* name;
        std::size_t maxLength;
        std::function<std::size_t(const std::string&)> length;
    } arguments[] = {
        {"connection string (short)", 32767,
            [](const std::string& s) {
                return std::size_t(fb::lengthArgument<short>(s, "Connection string"));
            }},
        {"service request (unsigned short)", 65535,
            [](const std::string& s) {
                return std::size_t(fb::lengthArgument<unsigned short>(s, "Service request"));
            }},
    };
    // The last size wraps to zero in 16 bits: 2 * 32767 + 2 = 65536 and 2 * 65535 + 2 = 131072. A
    // bare cast would pass such data off as empty, so this catches a check made after the
    // conversion.
    for (const auto& argument : arguments) {
        for (const std::size_t size : {std::size_t(0), argument.maxLength - 1, argument.maxLength,
                 argument.maxLength + 1, 2 * argument.maxLength + 2}) {
            SCOPED_TRACE(std::string(argument.name) + ", " + std::to_string(size) + " bytes");
            const std::string data(size, 'x');
            if (size <= argument.maxLength)
                EXPECT_EQ(argument.length(data), size);
            else
                EXPECT_THROW(argument.length(data), fb::Error);
        }
    }
}

} // namespace
