#pragma once

#include <QIcon>

// The pictures of the window's buttons: Qt's standard icons drawn once at the size a button
// shows them and built into the program (pictures/README.md). A start reads four small PNG files;
// it neither searches the desktop's icon theme nor decodes and scales a picture's other sizes.
struct ButtonPictures {
    QIcon close;
    QIcon open;
    QIcon reload;
    QIcon save;
};

ButtonPictures loadButtonPictures();
