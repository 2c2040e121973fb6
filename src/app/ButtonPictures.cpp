#include "app/ButtonPictures.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>

namespace {

QPixmap readPicture(const QString& path)
{
    QImageReader reader(path, "png");
    // Told the format and kept from guessing, the reader takes Qt's own PNG decoder at once
    // instead of loading every image-format plugin to ask it first.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// The picture at one device pixel per pixel; on a denser screen also the one drawn at twice the
// size, which the icon then shows there instead of scaling the small one up.
QIcon picture(const QString& name)
{
    const QString stem = QStringLiteral(":/pictures/") + name;
    QIcon icon(readPicture(stem + QStringLiteral(".png")));
    if (qApp->devicePixelRatio() > 1)
        icon.addPixmap(readPicture(stem + QStringLiteral("@2x.png")));
    return icon;
}

} // namespace

ButtonPictures loadButtonPictures()
{
    return {picture(QStringLiteral("close")), picture(QStringLiteral("open")),
        picture(QStringLiteral("reload")), picture(QStringLiteral("save"))};
}
