#pragma once

#include <QString>

// What the index switch reads from and asks in the main window.
class IndexView {
public:
    virtual ~IndexView() = default;

    virtual QString serverName() const = 0;   // Edit1
    virtual QString databaseFile() const = 0; // Edit2
    virtual QString login() const = 0;        // LE_Login
    virtual QString password() const = 0;     // LE_PASS

    // A modal question of the warning kind, OK the default (Enter), Cancel on Esc;
    // true only for OK (closing the box is Cancel).
    virtual bool askWarning(const QString& text) = 0;
    // A modal box with an OK button.
    virtual void message(const QString& text) = 0;
};
