/*
 * Checks the reply to a single-line query and cuts the text out of it.
 */
#include "firebird/ServiceReply.h"

#include "firebird/Error.h"

#include <ibase.h>

namespace fb {

OutputLine parseLineReply(std::string_view reply)
{
    constexpr std::size_t kHeaderSize = 3;
    const auto byteAt = [&reply](
                            std::size_t index) { return static_cast<unsigned char>(reply[index]); };
    if (reply.size() < kHeaderSize || byteAt(0) != isc_info_svc_line)
        throw Error(kUnexpectedOutput);
    // Length bytes 05 01 give 5 + 256 = 261, so isc_info_end must stand at index 264, which has to
    // lie inside the reply.
    const std::size_t length = byteAt(1) | (byteAt(2) << 8);
    const std::size_t endIndex = kHeaderSize + length;
    if (endIndex >= reply.size() || byteAt(endIndex) != isc_info_end)
        throw Error(kUnexpectedOutput);
    return {std::string(reply.substr(kHeaderSize, length)), length == 0};
}

} // namespace fb
