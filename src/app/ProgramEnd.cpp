#include "app/ProgramEnd.h"

#include "app/TF_Backup.h"
#include "firebird/ClientLibrary.h"

#include <QGuiApplication>
#include <QSessionManager>

ProgramEnd::ProgramEnd(TF_Backup& window)
{
    QObject::connect(&m_signals, &TerminationSignals::received, &window, &TF_Backup::closeWhenIdle);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager&) {
        window.runGuarded([&window] { window.saveSettingsOnClose(); });
    });
    // After the window and its components are gone: the application object goes last.
    qAddPostRoutine(fb::ClientLibrary::shutDownAll);
}
