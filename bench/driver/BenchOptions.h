#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the driver is told to do and the field values it gives the operation. Each value comes
// from the command line, else from the environment the test server's script exports.
struct BenchOptions {
    QString operation; // backup, restore, restore-stream or indexes
    QString server;
    QString database;
    QString folder;
    QString source;
    QString target;
    QString login;
    QString password;
};

// Empty optional after printing what is wrong (or the help text) to stderr.
std::optional<BenchOptions> parseBenchOptions(const QStringList& arguments);
