#pragma once

#include "common/Connection.h"

#include <QString>

namespace fb {
class SqlConnection;
}
class IndexView;

// Switches every user index of a database off and then on again, each step only after the user
// confirms it; the server rebuilds an index when it comes back on.
class IndexSwitch {
public:
    IndexSwitch(fb::SqlConnection& connection, IndexView& view);

    // A failure to connect, and any failure outside the statements of a step, escapes to the
    // caller; the connection is closed again before it does.
    void run(const Connection& connection);

private:
    void runStep(const char* listing, const QString& successText);

    fb::SqlConnection& m_connection;
    IndexView& m_view;
};
