#include "FuzzCheck.h"

#include "firebird/Error.h"
#include "firebird/ServiceReply.h"

#include <cstddef>
#include <cstdint>
#include <ibase.h>
#include <string_view>

// Whatever comes back from the server or a broken connection: the parser either refuses it with
// its one message, or gives exactly the line that the reply's own length field announces.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    fb::OutputLine line;
    try {
        line = fb::parseLineReply(reply);
    } catch (const fb::Error& error) {
        fuzzRequire(std::string_view(error.what()) == "Unexpected Output buffer value",
            "a refused reply says \"Unexpected Output buffer value\"");
        return 0;
    }

    fuzzRequire(size >= 4 && data[0] == isc_info_svc_line,
        "an accepted reply starts with isc_info_svc_line");
    const std::size_t announced = data[1] | (std::size_t(data[2]) << 8);
    fuzzRequire(announced + 4 <= size, "the announced line and its end byte lie inside the reply");
    fuzzRequire(data[3 + announced] == isc_info_end, "the line is followed by isc_info_end");
    fuzzRequire(line.text == reply.substr(3, announced), "the line is the announced bytes, whole");
    fuzzRequire(line.endOfOutput == (announced == 0), "only the empty line ends the output");
    return 0;
}
