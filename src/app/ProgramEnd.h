#pragma once

#include "common/TerminationSignals.h"

class TF_Backup;

// The ways the program ends besides its close button. SIGTERM, SIGINT and SIGHUP (a shutdown, a
// logout, Ctrl+C, a closed terminal) close the window as its close button does, once a run under
// way has ended, and the program then ends with status 0. The end of the desktop session writes
// the settings as a close does. When the program ends, the client library is shut down.
class ProgramEnd {
public:
    explicit ProgramEnd(TF_Backup& window);

private:
    TerminationSignals m_signals;
};
