#include "app/ProgramEnd.h"
#include "app/QtDialogs.h"
#include "app/TF_Backup.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include <QApplication>

namespace {

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

// The command line is read before any widget exists, so that --help, --version, --backup and a
// wrong command line need no display.
int main(int argc, char** argv)
{
    const CommandLine command = parseCommandLine(argumentsOf(argc, argv));
    if (const auto status = runWithoutWindow(command, argc, argv))
        return *status;

    QApplication application(argc, argv);
    QtDialogs dialogs;
    ProgramEnd end;
    TF_Backup F_Backup(dialogs, settingsPathFor(command));
    if (end.closedAtStart(F_Backup))
        return 0;
    F_Backup.show();
    return application.exec();
}
