#pragma once

#include <QString>

// A database on a server and the login to it, as the fields have them: what a backup and the
// index switch connect with.
struct Connection {
    QString server; // a host, or a host and a port
    QString database; // the database file on that server
    QString login;
    QString password;
};
