#pragma once

#include <QProcessEnvironment>
#include <QString>

struct Credentials {
    QString login;
    QString password;
};

// As Firebird's own tools take them: ISC_USER and ISC_PASSWORD, each where it is set and not
// empty; otherwise what the window's login fields start with, SYSDBA and the built-in password.
// A password never comes from an argument, which anyone could read in the process list.
Credentials credentialsFromEnvironment(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
