#pragma once

#include <string>
#include <string_view>

namespace fb {

// The refusal of a reply that is not one output line.
inline constexpr char kUnexpectedOutput[] = "Unexpected Output buffer value";

struct OutputLine {
    std::string text;
    bool endOfOutput = false; // the zero-length line that ends a service's output
};

// Reads the reply to one isc_info_svc_line query: the item, a two-byte little-endian length,
// the text, then isc_info_end; bytes after isc_info_end are the unused rest of the buffer.
// Throws Error(kUnexpectedOutput) for anything else.
OutputLine parseLineReply(std::string_view reply);

} // namespace fb
