#include "BenchOptions.h"
#include "BenchViews.h"

#include "support/ExpectedTexts.h"

#include "backup/BackupRun.h"
#include "common/Clock.h"
#include "common/Connection.h"
#include "common/Failure.h"
#include "common/ServerText.h"
#include "firebird/ClientLibraryNames.h"
#include "firebird/ClientSqlConnection.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/ServiceManager.h"
#include "firebird/Sessions.h"
#include "indexes/IndexSwitch.h"
#include "restore/RestoreRun.h"
#include "verify/FileSource.h"
#include "verify/TrialRestoreOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <exception>

// Runs one operation as the window's button would and exits 0 only when it ended the way a
// successful run ends in the window. The log goes to stdout, the time spent inside the run to
// stderr, so the caller can set it against the whole process.
namespace {

bool backupSucceeded(const BenchView& view)
{
    for (const QString& line : view.log()) {
        if (line.contains(kBackupSaved))
            return true;
    }
    return false;
}

bool restoreSucceeded(const BenchView& view)
{
    // The one box of a good run is the summary shown before the start.
    if (view.messages().size() != 1 || view.log().isEmpty())
        return false;
    for (const QString& line : view.log()) {
        if (line.contains(QStringLiteral("GBAK: ERROR")))
            return false;
    }
    return view.log().last() == kRestoreEnds;
}

bool indexesSucceeded(const BenchView& view)
{
    return view.messages() == QStringList{kIndexesOff, kIndexesOn};
}

// The program's one restore of a file on this machine through the server's service manager:
// the trial restore of --verify, with the same service, request (a new database only, verbose,
// the backup's own page size), source and read loop as VerifyJob's, without the structure
// check, validation, row counts and drop around it. Good when the output reached the last step
// with no warning, as the verify requires.
bool restoreStreamed(const BenchOptions& options, BenchView& view)
{
    QFile file(options.source);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(
            QStringLiteral("cannot open %1: %2").arg(file.fileName(), file.errorString()));
    const fb::BackupSource source = fileSource(file);
    fb::ServiceManager service(fb::kInterBaseClientName);
    fb::ServiceSession session(service);
    service.setServerName(toServerBytes(options.server));
    service.setProtocol(fb::Protocol::TCP);
    service.setParams(credentialLines(options.login, options.password));
    service.attach();
    service.start(fb::blocks::streamedTrialRestoreRequest(toServerBytes(options.target)));
    TrialRestoreOutput output;
    while (!service.eof()) {
        const QString line = fromServerBytes(service.nextLineFeeding(source));
        output.take(line);
        view.appendLog(line);
    }
    session.end();
    return output.reachedEnd() && output.warnings().isEmpty();
}

// The fields of the window, filled from the options.
bool runOperation(const BenchOptions& options, BenchView& view)
{
    const Connection database{options.server, options.database, options.login, options.password};
    // The components the window is made with, under the library names it configures.
    if (options.operation == QLatin1String("backup")) {
        fb::ServiceManager service(fb::kInterBaseClientName);
        SystemClock clock;
        BackupRun(service, view, clock).run(database, options.folder);
        return backupSucceeded(view);
    }
    if (options.operation == QLatin1String("restore-stream"))
        return restoreStreamed(options, view);
    if (options.operation == QLatin1String("restore")) {
        fb::ServiceManager service(fb::kFirebirdClientName);
        RestoreRun(service, view)
            .run({options.source, options.target, options.login, options.password});
        return restoreSucceeded(view);
    }
    fb::ClientSqlConnection connection(fb::kInterBaseClientName);
    IndexSwitch(connection, view).run(database);
    return indexesSucceeded(view);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto options = parseBenchOptions(application.arguments());
    if (!options)
        return 2;

    BenchView view;
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool succeeded = false;
    QElapsedTimer timer;
    timer.start();
    try {
        succeeded = runOperation(*options, view);
    } catch (const std::exception& error) {
        err << "failed: " << QString::fromLocal8Bit(error.what()) << '\n';
    }
    const double runMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    for (const QString& line : view.log())
        out << line << '\n';
    for (const QString& text : view.messages())
        err << "box: " << text << '\n';
    err << "run_ms=" << QString::number(runMs, 'f', 3) << '\n';
    return succeeded ? 0 : 1;
}
