#pragma once

#include "firebird/Service.h"

// A service manager whose every job ends at once with no output: what is left of a backup run
// is the window's own work.
class InstantService : public fb::Service {
public:
    void setServerName(const std::string& name) override { m_serverName = name; }
    void setProtocol(fb::Protocol protocol) override { m_protocol = protocol; }
    void setParams(const std::vector<std::string>&) override {}

    std::string serverName() const override { return m_serverName; }
    fb::Protocol protocol() const override { return m_protocol; }

    void attach() override { m_active = true; }
    void start(const std::string&) override { m_eof = false; }
    std::string nextLine() override
    {
        m_eof = true;
        return {};
    }
    bool eof() const override { return m_eof; }

    bool active() const override { return m_active; }
    void detach() override { m_active = false; }

private:
    std::string m_serverName;
    fb::Protocol m_protocol = fb::Protocol::TCP;
    bool m_active = false;
    bool m_eof = false;
};
