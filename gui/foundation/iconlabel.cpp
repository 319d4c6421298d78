/*
 * Shows one icon in a label and redraws it whenever its look may have changed. Each setter stores
 * the source, the name or pixmap, and the scale, then calls loadIcon(), which draws from those
 * fields alone; a change event can therefore repeat the drawing without the caller.
 */
#include "gui/foundation/iconlabel.h"

#include "gui/foundation/iconprovider.h"
#include "gui/foundation/preferences.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImageReader>
#include <QMouseEvent>

namespace OB {

IconLabel::IconLabel(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void IconLabel::setIcon(const QString& name, double scale)
{
    m_source = Source::ImageFile;
    m_name = name;
    m_scale = scale;
    loadIcon();
}

void IconLabel::setIcon(QStyle::StandardPixmap pixmap, double scale)
{
    m_source = Source::StandardPixmap;
    m_standardPixmap = pixmap;
    m_scale = scale;
    loadIcon();
}

void IconLabel::setStyledIcon(const QString& name, double scale)
{
    m_source = Source::StyledSvg;
    m_name = name;
    m_scale = scale;
    loadIcon();
}

void IconLabel::loadIcon()
{
    // The side is in logical pixels, deviceSide in device pixels: font height 16, scale 1.5 and
    // ratio 2 give 24 and 48.
    const int side = int(Preferences::fontHeight() * m_scale);
    const double dpr = devicePixelRatioF();
    const int deviceSide = int(side * dpr);
    QPixmap pixmap;
    switch (m_source) {
    case Source::None:
        return;
    case Source::StandardPixmap:
        // The style's icon takes the logical side and the ratio; the two other sources are drawn
        // at deviceSide.
        pixmap = style()->standardIcon(m_standardPixmap, nullptr, this)
                     .pixmap(QSize(side, side), dpr, QIcon::Normal, QIcon::Off);
        break;
    case Source::StyledSvg: {
        if (m_name.isEmpty())
            return;
        const QColor color = QApplication::palette().color(QApplication::palette().currentColorGroup(),
                                                           QPalette::Text);
        pixmap = IconProvider::createPixmap(m_name, color, deviceSide, dpr);
        break;
    }
    case Source::ImageFile: {
        if (m_name.isEmpty())
            return;
        QImageReader reader(QCoreApplication::applicationDirPath() + QLatin1Char('/') + m_name);
        reader.setScaledSize(QSize(deviceSide, deviceSide));
        pixmap = QPixmap::fromImage(reader.read());
        pixmap.setDevicePixelRatio(dpr);
        break;
    }
    }
    setPixmap(pixmap);
}

// At least as wide as high, so a narrow icon gets a square: 10 × 24 becomes 24 × 24, while 40 × 24
// stays.
QSize IconLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return QSize(qMax(hint.width(), hint.height()), hint.height());
}

QSize IconLabel::minimumSizeHint() const
{
    return sizeHint();
}

void IconLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void IconLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // Size and tint are baked into the pixmap, so it has to be drawn anew.
        loadIcon();
        break;
    default:
        break;
    }
}

}
