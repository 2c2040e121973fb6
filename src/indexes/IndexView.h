#pragma once

#include <QString>

// What the index switch asks and tells in the main window.
class IndexView {
public:
    virtual ~IndexView() = default;

    // A modal question of the warning kind, OK the default (Enter), Cancel on Esc;
    // true only for OK (closing the box is Cancel).
    virtual bool askWarning(const QString& text) = 0;
    // A modal box with an OK button.
    virtual void message(const QString& text) = 0;
};
