#pragma once

#include <string>
#include <vector>

namespace fb {

enum class Protocol { TCP, Local };

// The refusals a service-manager component makes before the server is asked, in the words the
// components have always used. The test suite's scripted service refuses with these very texts.
inline constexpr char kServerNameMissing[] = "Server Name Missing";
inline constexpr char kServiceAttached[] = "Cannot perform operation -- service is attached";
inline constexpr char kServiceNotAttached[] = "Cannot perform operation -- service is not attached";

// A service-manager component: the settings that address the server, then
// attach / start / read lines / detach. Operations talk to this, so tests can script it.
class Service {
public:
    virtual ~Service() = default;

    // Each setter throws Error(kServiceAttached) while attached.
    // Choosing Local empties the server name.
    virtual void setServerName(const std::string& name) = 0;
    virtual void setProtocol(Protocol protocol) = 0;
    // Lines "user_name=..." and "password=..."; the value is the text after the first "=".
    virtual void setParams(const std::vector<std::string>& lines) = 0;

    virtual std::string serverName() const = 0;
    virtual Protocol protocol() const = 0;

    // Throws Error(kServerNameMissing) for TCP without a server name, Error(kServiceAttached)
    // when attached already,
    // Error(<client library text>) when the server refuses; a refused call leaves it detached.
    virtual void attach() = 0;
    // Sends a request built by the block builders; clears the end-of-output flag.
    // Throws Error(kServiceNotAttached) when detached.
    virtual void start(const std::string& request) = 0;
    // Waits for the next output line. The line of length 0 ends the output: it returns "" and
    // sets the end-of-output flag, after which it returns "" without asking the server.
    // A malformed reply throws Error(kUnexpectedOutput) (firebird/ServiceReply.h) and leaves it
    // attached; a read the server refuses (missing database, unwritable folder) leaves it
    // detached.
    virtual std::string nextLine() = 0;
    virtual bool eof() const = 0;

    virtual bool active() const = 0;
    // Does nothing when detached.
    virtual void detach() = 0;
};

} // namespace fb
