#include "InstantService.h"
#include "RecordingDialogs.h"

#include "support/ExpectedTexts.h"
#include "support/WindowUnderTest.h"

#include "app/TF_Backup.h"
#include "app/TimePicker.h"
#include "common/Clock.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ClientSqlConnection.h"

#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

// Resident memory of the main window while the schedule starts backup run after backup run
// (interval 00:00:00: one run per tick) against a service that ends at once. The activity log
// keeps every line, so the growth per run is what one run's lines cost.
namespace {

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

TF_Backup::Components instantComponents()
{
    TF_Backup::Components components;
    components.backupService = std::make_unique<InstantService>();
    components.restoreService = std::make_unique<InstantService>();
    components.database = std::make_unique<fb::ClientSqlConnection>(fb::kInterBaseClientName);
    components.clock = std::make_unique<SystemClock>();
    return components;
}

int runsRequested(const QStringList& arguments)
{
    const int index = arguments.indexOf(QStringLiteral("--runs"));
    return index >= 0 && index + 1 < arguments.size() ? arguments.at(index + 1).toInt() : 10000;
}

// The lines one run leaves in the log, appended without a run: what the log alone costs.
void appendLinesOfOneRun(TF_Backup& window, const QString& lastRunLog)
{
    for (const QString& line : lastRunLog.split(QStringLiteral("\r\n")).mid(0, 5))
        window.appendLog(line);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = runsRequested(application.arguments());
    const bool logOnly = application.arguments().contains(QStringLiteral("--log-only"));
    if (runs <= 0) {
        QTextStream(stderr) << "usage: dbbackup_bench_window [--runs N] [--log-only]\n";
        return 2;
    }

    // No settings file: the window starts with its design values.
    QTemporaryDir settingsFolder;
    RecordingDialogs dialogs;
    TF_Backup window(
        dialogs, settingsFolder.filePath(QStringLiteral("setings.ini")), instantComponents());
    intervalRadio(window)->setChecked(true);
    intervalPicker(window)->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    window.show();
    QApplication::processEvents();
    // The ticks are delivered here one by one, so that exactly the asked number of runs happens.
    tickTimer(window)->stop();

    // With --log-only, one real run gives the lines that are then appended again and again.
    QString oneRunLog;
    if (logOnly) {
        window.runGuarded([&window] { window.onTimerTick(); });
        oneRunLog = window.logText();
        window.setLogText(QString());
    }

    QTextStream out(stdout);
    out << "runs=0 rss_kb=" << residentKilobytes() << '\n';
    const int checkpoint = qMax(1, runs / 10);
    for (int run = 1; run <= runs; ++run) {
        if (logOnly)
            appendLinesOfOneRun(window, oneRunLog);
        else
            window.runGuarded([&window] { window.onTimerTick(); });
        QApplication::processEvents();
        if (run % checkpoint == 0 || run == runs)
            out << "runs=" << run << " rss_kb=" << residentKilobytes() << '\n';
    }

    const QString log = window.logText();
    const int started = log.count(kBackupBegins);
    out << "log_runs=" << started << " log_chars=" << log.size() << '\n';
    for (const QString& text : dialogs.shown)
        out << "box: " << text << '\n';
    return started == runs && dialogs.shown.isEmpty() ? 0 : 1;
}
