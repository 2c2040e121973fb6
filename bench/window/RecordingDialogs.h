#pragma once

#include "app/Dialogs.h"

#include <QStringList>

// No box may open while the window runs unattended; whatever would have been shown is kept so
// the driver can report it.
class RecordingDialogs : public Dialogs {
public:
    void message(QWidget*, const QString& text) override { shown << text; }
    bool confirmWarning(QWidget*, const QString& text, bool) override
    {
        shown << text;
        return false;
    }
    void error(QWidget*, const QString& text) override { shown << text; }
    std::optional<QString> openFile(QWidget*, const QString&, const QString&) override
    {
        return {};
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&) override
    {
        return {};
    }

    QStringList shown;
};
