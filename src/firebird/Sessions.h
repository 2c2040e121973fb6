#pragma once

namespace fb {

class Service;
class SqlConnection;

// A job's hold on a service, from before its attach to its detach. However the scope of the
// session is left (a refused attach or start, a failed read, a stop, a failure of the job's
// own), the service is detached as it is left: an attachment left behind would refuse every
// later run. The job attaches, starts and reads through the service itself, and ends the
// session with end() where its steps give the detach a place of its own (before the lines that
// say the run has ended); the end of the scope then does nothing more.
//
// The detach is sent however the session went, attached or not: a service detaches nothing
// when it is not attached (Service::detach).
class ServiceSession {
public:
    explicit ServiceSession(Service& service)
        : m_service(service)
    {
    }
    // A detach refused here is dropped: the failure that left the scope, if there is one, is the
    // one worth reporting, and the service gives its handle up all the same.
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // Detaches now; a refused detach is thrown (fb::Error), and the session is over all the same.
    void end();

private:
    Service& m_service;
    bool m_ended = false;
};

// The same for an SQL connection: however the scope is left, the connection is closed (an open
// transaction rolled back first), so that the next run is not refused at its connect.
class SqlSession {
public:
    explicit SqlSession(SqlConnection& connection)
        : m_connection(connection)
    {
    }
    // A refused disconnect is dropped here, as a refused detach is above.
    ~SqlSession();
    SqlSession(const SqlSession&) = delete;
    SqlSession& operator=(const SqlSession&) = delete;

    // Closes the connection now; a refusal is thrown, and the session is over all the same.
    void end();

private:
    SqlConnection& m_connection;
    bool m_ended = false;
};

} // namespace fb
