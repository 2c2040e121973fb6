#pragma once

#include "verify/VerifyView.h"

// The verify's view of a run without a window: each line goes to standard output, ended by LF.
class ConsoleVerifyView : public VerifyView {
public:
    void appendLog(const QString& line) override;
    int stopRequests() override;
};
