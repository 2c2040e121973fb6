#pragma once

#include <stdexcept>
#include <string>

namespace fb {

// Every failure of the Firebird layer: a refused call carries the client library's own
// description, a refusal of ours carries our text.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace fb
