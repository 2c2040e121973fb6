#include "LocalServerFixture.h"

#include "backup/BackupRun.h"
#include "firebird/ServiceManager.h"

#include <QDir>

#include <stdexcept>

namespace {

class QuietBackupView : public BackupView {
public:
    QuietBackupView(QString server, QString database, QString folder, QString user, QString password)
        : m_server(std::move(server))
        , m_database(std::move(database))
        , m_folder(std::move(folder))
        , m_user(std::move(user))
        , m_password(std::move(password))
    {
    }

    QString serverName() const override { return m_server; }
    QString databaseFile() const override { return m_database; }
    QString backupFolder() const override { return m_folder; }
    QString login() const override { return m_user; }
    QString password() const override { return m_password; }
    void setCaption(const QString&) override {}
    void appendLog(const QString& line) override { log << line; }
    void beginBusy() override {}
    void endBusy() override {}

    QStringList log;

private:
    QString m_server, m_database, m_folder, m_user, m_password;
};

} // namespace

QString LocalServerFixture::backupWithBackupRun(const QString& database) const
{
    const QString folder = m_folder.makeFolder(QStringLiteral("backups"));
    fb::ServiceManager service("gds32.dll");
    QuietBackupView view(testServer.server(), database, folder + QLatin1Char('/'), testServer.user(),
                         testServer.password());
    const SystemClock clock;
    BackupRun(service, view, clock).run();
    const QStringList written = QDir(folder).entryList({QStringLiteral("*.gbk")}, QDir::Files);
    if (written.size() != 1)
        throw std::runtime_error("the backup run wrote no file: " + view.log.join(QLatin1Char('\n')).toStdString());
    return QDir(folder).filePath(written.first());
}
