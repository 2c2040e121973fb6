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

// Qt needs a UTF-8 character set and switches a process under the C locale to C.UTF-8 itself;
// Qt 6.8 also says so on standard error, in every run under cron, which sets no locale, and
// cron mails what a job writes there. With no locale in the environment at all, the program
// names C.UTF-8 as the character set before Qt looks, which Qt takes in silence. The dates
// follow LC_ALL, LC_TIME and LANG, none of which this touches.
void useUtf8WhenNoLocaleIsSet()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (!qEnvironmentVariableIsEmpty(name))
            return;
    qputenv("LC_CTYPE", "C.UTF-8");
}

} // namespace

// The command line is read before any widget exists, so that --help, --version, --backup and a
// wrong command line need no display.
int main(int argc, char** argv)
{
    useUtf8WhenNoLocaleIsSet();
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
