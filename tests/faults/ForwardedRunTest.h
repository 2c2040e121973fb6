#pragma once

#include "PortForwarder.h"
#include "SuiteDatabaseTest.h"

#include <QString>

#include <memory>

// A run of the built program against the suite's database through a gate of its own, so that a
// test can shut the server out or hold its answers: each test has the gate, an empty backup
// folder and a settings file that backs the database up into that folder through the gate.
class ForwardedRunTest : public SuiteDatabaseTest {
protected:
    void SetUp() override;

    std::unique_ptr<PortForwarder> gate;
    QString backups;
    QString settings;
    // The tests so far, this one included: it numbers the files each test makes in the folder.
    static int runs;
};
