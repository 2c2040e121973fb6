#include "gbk/BackupFileCheck.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QTextStream>

#include <cstdlib>

// Times the whole-file check of one backup file, the walk a restore, a verify and a stream's
// end make before they trust it: one untimed walk first, so that the file is in the page cache,
// then RUNS timed ones, each printed as run_ms=, and the file's size. Exits 1 unless every walk
// finds the file whole: a check that stopped early would read as a fast one.
int main(int argc, char** argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int runs = argc == 3 ? std::atoi(argv[2]) : 5;
    if (argc < 2 || argc > 3 || runs < 1) {
        err << "usage: dbbackup_bench_check FILE [RUNS]\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const BackupFileVerdict verdict = checkBackupFile(path);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (verdict.kind != BackupFileVerdict::Kind::Whole) {
            err << path << " is not whole: " << QString::fromStdString(verdict.reason) << '\n';
            return 1;
        }
        if (run > 0)
            out << "run_ms=" << QString::number(ms, 'f', 3) << '\n';
    }
    out << "bytes=" << QFileInfo(path).size() << '\n';
    return 0;
}
