#include "app/QtDialogs.h"
#include "app/TF_Backup.h"
#include "app/SettingsLocation.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QtDialogs dialogs;
    TF_Backup F_Backup(dialogs, settingsLocationForThisProgram());
    F_Backup.show();
    return application.exec();
}
