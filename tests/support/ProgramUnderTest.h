#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The built program as a user starts it: copied into a folder of the test's own, so that the
// settings file beside it is the test's, and run on the offscreen platform with a home folder of
// its own (its journal under <home>/state). A test that runs as root may run it as the ordinary
// user nobody, for whom file permissions hold.
class ProgramUnderTest {
public:
    ProgramUnderTest(const QString& folder, const QString& home);
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    QString settingsBeside() const { return m_folder + QStringLiteral("/setings.ini"); }
    QString userSettings() const
    {
        return m_home + QStringLiteral("/.config/dbbackup/setings.ini");
    }
    QString journal() const { return m_home + QStringLiteral("/state/dbbackup/activity.log"); }

    void setEnvironment(const QString& name, const QString& value)
    {
        m_environment.insert(name, value);
    }
    void removeEnvironment(const QString& name) { m_environment.remove(name); }

    // Root runs it as nobody (through setpriv), who then owns the home folder and all in it;
    // anyone else runs it as themselves.
    void start();
    // Once it catches the signal, its own handler is in place and the window stands.
    bool waitUntilCatching(int signalNumber, int timeoutMs);
    bool waitForJournal(const QString& text, int timeoutMs) const;
    void sendSignal(int signalNumber);
    bool waitForEnd(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    bool running() const { return m_process.state() == QProcess::Running; }
    bool endedWithStatusZero() const;
    // Standard output and error as they came.
    QByteArray output() { return m_process.readAll(); }

    // Whether the runner may write the path: root hands it to nobody or back to itself, anyone
    // else sets or clears its write permission.
    static void setWritableByRunner(const QString& path, bool writable);

private:
    QString m_folder;
    QString m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
};
