// The window with --settings FILE, through the real program on a virtual X display: it reads
// FILE at start and writes it when its close button is pressed, and leaves nothing beside the
// program or in the user's own folder for it.
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// Xvfb on a display number of its own choosing, for as long as this lives.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        m_server.start(tool("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1024x768x24")});
        m_server.waitForStarted();
        const QDeadlineTimer deadline(30000);
        while (!m_server.canReadLine() && !deadline.hasExpired()
            && m_server.state() == QProcess::Running)
            m_server.waitForReadyRead(500);
        if (m_server.canReadLine())
            m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine()).trimmed();
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }

    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

QString runTool(
    const QString& program, const QStringList& arguments, const QString& display, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(WindowSettings, TheWindowReadsAndWritesTheFileItIsGiven)
{
    ASSERT_FALSE(tool("Xvfb").isEmpty()) << "Xvfb is not installed (scripts/deps installs xvfb)";
    ASSERT_FALSE(tool("xdotool").isEmpty())
        << "xdotool is not installed (scripts/deps installs it)";
    const VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";

    // A copy of the program in a folder of its own that it may write: its usual settings file
    // would be made right beside it.
    QTemporaryDir programFolder;
    QTemporaryDir home;
    QTemporaryDir settingsFolder;
    ASSERT_TRUE(programFolder.isValid() && home.isValid() && settingsFolder.isValid());
    const QString program = programFolder.filePath(QStringLiteral("dbbackup"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DBBACKUP_EXECUTABLE), program));

    // LF-ended, as a person may write it; the interval mode puts 01:23:45 (5025 s) into the
    // title from the first tick on, which shows that the window read this file.
    const QString settings = settingsFolder.filePath(QStringLiteral("sales.ini"));
    const QByteArray lines[] = {"localhost/1", "SALES.GDB", "2009-04-23 21:30:00",
        "2009-04-23 01:23:45", "ALL", "/srv/copies/"};
    QByteArray written;
    QByteArray expected;
    for (const QByteArray& line : lines) {
        written += line + '\n';
        expected += line + "\r\n";
    }
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
    }

    QProcessEnvironment environment = headlessEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    QProcess window;
    window.setProcessEnvironment(environment);
    window.start(program, {QStringLiteral("--settings"), settings});
    ASSERT_TRUE(window.waitForStarted());

    const QString id = runTool(tool("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--all"),
            QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(window.processId()), QStringLiteral("--name"),
            QStringLiteral("^[0-9]+//5025$")},
        display.name(), 30000);
    ASSERT_FALSE(id.isEmpty()) << "no window whose title shows the file's interval: "
                               << window.readAllStandardError().toStdString();

    // «Закрыть», at the middle of its designed bounds (Panel1 at 0, 252; the button at 328, 8).
    runTool(tool("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("373"),
            QStringLiteral("272"), QStringLiteral("click"), QStringLiteral("1")},
        display.name(), 10000);
    ASSERT_TRUE(window.waitForFinished(20000)) << "the close button did not end the program";
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);

    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected) << "the close writes the same six lines, CR LF ended";
    EXPECT_EQ(entriesOf(programFolder.path()), QStringList{QStringLiteral("dbbackup")});
    EXPECT_EQ(entriesOf(settingsFolder.path()), QStringList{QStringLiteral("sales.ini")});
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".config/dbbackup"))));
}

} // namespace
