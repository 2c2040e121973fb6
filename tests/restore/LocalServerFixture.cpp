/*
 * Backs up a test database by driving the backup run against the test server, with a view that
 * keeps the log lines and drops the rest, and hands back the path of the file written.
 */
#include "LocalServerFixture.h"

#include "backup/BackupRun.h"
#include "firebird/ServiceManager.h"

#include <QDir>

#include <stdexcept>

namespace {

class QuietBackupView : public BackupView {
public:
    void setCaption(const QString&) override {}
    void appendLog(const QString& line) override { log << line; }
    void beginBusy() override {}
    void endBusy() override {}

    QStringList log;
};

} // namespace

QString LocalServerFixture::backupWithBackupRun(const QString& database) const
{
    const QString folder = m_folder.makeFolder(QStringLiteral("backups"));
    fb::ServiceManager service("gds32.dll");
    QuietBackupView view;
    const SystemClock clock;
    BackupRun(service, view, clock)
        .run({testServer.server(), database, testServer.user(), testServer.password()},
            folder + QLatin1Char('/'));
    // The caller gives the run just a folder, so the file is found by listing it; none or several
    // throw, with the run's log as the reason.
    const QStringList written = QDir(folder).entryList({QStringLiteral("*.gbk")}, QDir::Files);
    if (written.size() != 1)
        throw std::runtime_error(
            "the backup run wrote no file: " + view.log.join(QLatin1Char('\n')).toStdString());
    return QDir(folder).filePath(written.first());
}
