#pragma once

#include <QString>

#include <optional>

class QWidget;

// Every modal box and file dialog of the window goes through here, so tests can answer them.
// Each call runs its own message loop: timer ticks are handled while it is open.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A plain message with an OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // A warning with OK and Cancel; true only for OK, closing the box is Cancel.
    // okDefault makes OK the default button (Enter) and Cancel the escape button.
    virtual bool confirmWarning(QWidget* parent, const QString& text, bool okDefault) = 0;
    // The general error handler's box: the message of an error no handler caught.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // File dialogs with one filter entry, written "description|*.ext";
    // they open on initialFile. Empty optional when cancelled.
    virtual std::optional<QString> openFile(
        QWidget* parent, const QString& filter, const QString& initialFile) = 0;
    virtual std::optional<QString> saveFile(
        QWidget* parent, const QString& filter, const QString& initialFile) = 0;
};
