#pragma once

#include "support/ExpectedTexts.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of the built program, as a shell or a service manager starts it: no display, no
// platform chosen for Qt, no Firebird credentials and no session bus unless a test names them,
// and the C locale, whose date-time text is yyyy-MM-dd HH:mm:ss. Without a bus a failed run's
// notice reaches no desktop of whoever runs the tests, and its one line on standard error is
// the same wherever they run.
struct ProgramRun {
    int status = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;

    QStringList outLines() const { return QString::fromUtf8(out).split(QLatin1Char('\n')); }
};

inline QProcessEnvironment headlessEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
        {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ISC_USER", "ISC_PASSWORD"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Set and empty: the user's bus socket under XDG_RUNTIME_DIR is not looked for either.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
    return environment;
}

inline ProgramRun runProgram(const QStringList& arguments,
    const QProcessEnvironment& environment = headlessEnvironment(),
    const QString& program = QStringLiteral(DBBACKUP_EXECUTABLE))
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The file a backup run saved, as its line names it; empty when no line does.
inline QString savedFile(const ProgramRun& run)
{
    for (const QString& line : run.outLines()) {
        if (line.contains(kBackupSaved))
            return line.section(kBackupSaved, 1);
    }
    return {};
}
