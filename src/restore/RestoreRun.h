#pragma once

#include "firebird/Service.h"
#include "restore/RestoreView.h"

#include <QString>

#include <string>

// A restore as the fields ask for it: the backup file to read and the database file to make,
// both on this machine, and the login to the server of this machine.
struct RestoreInput {
    QString source;
    QString target;
    QString login;
    QString password;
};

// One restore of a backup file on this machine into a new database file, done by the Firebird
// server of this machine: the checks of the two paths and of the backup file, the confirmation,
// the start, the server's output copied into the activity log, and a look for the new database.
class RestoreRun {
public:
    RestoreRun(fb::Service& service, RestoreView& view);

    // Everything the user needs to know goes to boxes and the log. A failure while reading the
    // server's output escapes (for the general error handler), as does any failure that is no
    // refusal (no memory, say), after the service has been detached, the restore button
    // enabled and the busy cursor ended.
    void run(const RestoreInput& input);

private:
    bool fieldsFilled(const QString& source, const QString& target);
    bool pathsAccepted(const QString& source, const QString& target);
    bool started(const QString& source, const QString& target);
    void copyOutputToLog();

    fb::Service& m_service;
    RestoreView& m_view;
};
