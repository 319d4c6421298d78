#include "fakelog.h"

#include "gui/viewers/imageutils.h"

#include <QImage>
#include <QImageReader>

namespace OB {

// The image the test set as the result, else the file read by the image
// reader, scaled to fit; a null pixmap when neither gives one.
QPixmap ImageUtils::loadImagePreview(const Path& path, const QSize& size, double devicePixelRatio)
{
    const QString function = QStringLiteral("ImageUtils::loadImagePreview");
    Test::FakeLog::record(function, {QVariant::fromValue(path), size, devicePixelRatio});
    QImage image = Test::FakeLog::result(function).value<QImage>();
    if (image.isNull())
        image = QImageReader(path.toString()).read();
    if (image.isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}
