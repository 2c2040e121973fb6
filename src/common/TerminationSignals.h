#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as a Qt signal, delivered by the event loop of the thread that made
// this object. The handler only writes the signal's number into a pipe; everything else happens
// in the loop, where any code may run. One object at a time; while it lives the three signals
// no longer end the program by themselves.
//
// The Firebird client library sets handlers of its own for SIGINT and SIGTERM at its first
// attach; the firebird layer puts the program's handlers back after every attach, so these stay
// in force.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // The three signals take their default actions again.
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
