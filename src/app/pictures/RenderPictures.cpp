// Draws the window's button pictures from Qt's own standard icons, at the size a push button of
// the application's style shows them, and writes them as PNG files:
//
//   dbbackup_render_pictures <folder>
//
// <name>.png at one device pixel per pixel, <name>@2x.png for a screen of two. The icon theme is
// left out of the look-up, so the pictures are Qt's whatever the desktop of the machine that
// draws them.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTextStream>

namespace {

struct Picture {
    const char* name;
    QStyle::StandardPixmap standard;
};

const Picture kPictures[] = {
    {"close", QStyle::SP_DialogCloseButton},
    {"open", QStyle::SP_DialogOpenButton},
    {"reload", QStyle::SP_BrowserReload},
    {"save", QStyle::SP_DialogSaveButton},
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: dbbackup_render_pictures <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // No theme to search: Qt's built-in pictures.
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});

    const QSize drawn = QPushButton().iconSize();
    for (const Picture& picture : kPictures) {
        const QIcon icon = QApplication::style()->standardIcon(picture.standard);
        for (const qreal ratio : {1.0, 2.0}) {
            const QString file = folder.filePath(QLatin1String(picture.name)
                + (ratio > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
            const QImage image = icon.pixmap(drawn, ratio).toImage();
            if (image.size() != drawn * ratio || !image.save(file, "PNG")) {
                err << "could not write " << file << " at " << drawn.width() * ratio << " pixels\n";
                return 1;
            }
            err << file << '\n';
        }
    }
    return 0;
}
