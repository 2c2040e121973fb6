#pragma once

#include "common/TerminationSignals.h"

class TF_Backup;

// The ways the program ends besides its close button. SIGTERM, SIGINT and SIGHUP (a shutdown, a
// logout, Ctrl+C, a closed terminal) close the window as its close button does, once a run under
// way has ended, and the program then ends with status 0. The end of the desktop session writes
// the settings as a close does. When the program ends, the client library is shut down.
//
// The signals are caught from before the window is made: one that comes while its start waits
// on a box (a settings file that does not read) closes the box, and the window closes as soon as
// it stands, before it is ever shown.
class ProgramEnd {
public:
    ProgramEnd();

    // The window from its start on. True when a signal came while it was being made and it then
    // closed: the program ends there. Should that close fail (the settings cannot be written), the
    // window goes on as after any failed close.
    bool closedAtStart(TF_Backup& window);

private:
    void received();

    TerminationSignals m_signals;
    TF_Backup* m_window = nullptr;
    bool m_endDuringStart = false;
};
