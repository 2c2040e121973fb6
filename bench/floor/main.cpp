// The floor of the start-up figures: the least a Qt Widgets program of the same Qt does to put a
// window of the main window's size with one button on the screen. No Firebird, no settings, no
// fonts or icons of its own.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(430, 293);
    QPushButton button(QStringLiteral("Close"), &window);
    button.setGeometry(328, 260, 91, 25);
    QObject::connect(&button, &QPushButton::clicked, &window, &QWidget::close);
    window.show();
    return application.exec();
}
