#include "app/ProgramEnd.h"

#include "app/TF_Backup.h"
#include "firebird/ClientLibrary.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>

ProgramEnd::ProgramEnd()
{
    QObject::connect(&m_signals, &TerminationSignals::received, [this] { received(); });
    // After the window and its components are gone: the application object goes last.
    qAddPostRoutine(fb::ClientLibrary::shutDownAll);
}

bool ProgramEnd::closedAtStart(TF_Backup& window)
{
    m_window = &window;
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager&) {
            window.runGuarded([&window] { window.saveSettingsOnClose(); });
        });
    return m_endDuringStart && window.close();
}

void ProgramEnd::received()
{
    if (m_window) {
        m_window->closeWhenIdle();
        return;
    }
    // Nothing runs yet that a close would wait for; the box of the start would wait for a person
    // who is not there.
    m_endDuringStart = true;
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        box->reject();
}
