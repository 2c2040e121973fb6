/*
 * Implements the Dialogs interface with Qt's own modal boxes and file dialogs, holding no state
 * between calls, so the caller must pass the initial file each time.
 */
#pragma once

#include "app/Dialogs.h"

// The real boxes and file dialogs.
class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override;
    bool confirmWarning(QWidget* parent, const QString& text, bool okDefault) override;
    void error(QWidget* parent, const QString& text) override;
    std::optional<QString> openFile(
        QWidget* parent, const QString& filter, const QString& initialFile) override;
    std::optional<QString> saveFile(
        QWidget* parent, const QString& filter, const QString& initialFile) override;
};
