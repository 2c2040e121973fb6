#include "firebird/Sessions.h"

#include "firebird/Service.h"
#include "firebird/SqlConnection.h"

#include <exception>

namespace fb {

// A destructor cannot report, and must not throw while a failure unwinds the job: whatever the
// detach or disconnect throws (a refusal, no memory for its text) is the least of what there is
// to say.
ServiceSession::~ServiceSession()
{
    try {
        end();
    } catch (const std::exception&) {
        // Dropped, see above.
    }
}

void ServiceSession::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_service.detach();
}

SqlSession::~SqlSession()
{
    try {
        end();
    } catch (const std::exception&) {
        // Dropped, see above.
    }
}

void SqlSession::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_connection.disconnect();
}

} // namespace fb
