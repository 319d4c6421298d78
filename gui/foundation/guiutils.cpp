#include "gui/foundation/guiutils.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

namespace OB {

namespace {

constexpr int pixelsPerWheelStep = 25;
constexpr double angleOfWheelStep = 120.0;

int angleToPixels(int angle)
{
    // Half a step of 12.5 pixels goes away from zero, in both directions alike.
    return int(std::lround(angle * pixelsPerWheelStep / angleOfWheelStep));
}

}

bool GuiUtils::rightToLeftButtonOrder()
{
    const int layout = QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout);
    return layout != QDialogButtonBox::WinLayout && layout != QDialogButtonBox::KdeLayout;
}

bool GuiUtils::hasNoModifier(const QKeyEvent* event)
{
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !(event->modifiers() & held);
}

QPoint GuiUtils::wheelDelta(const QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull())
        return pixels;
    const QPoint angle = event->angleDelta();
    return QPoint(angleToPixels(angle.x()), angleToPixels(angle.y()));
}

bool GuiUtils::matchesBoundary(const QPixmap& pixmap, const QSize& box)
{
    return (pixmap.width() == box.width() && pixmap.height() <= box.height())
        || (pixmap.height() == box.height() && pixmap.width() <= box.width());
}

bool GuiUtils::atBoundaryOrBigger(const QPixmap& pixmap, const QSize& box)
{
    return pixmap.width() >= box.width() || pixmap.height() >= box.height();
}

void GuiUtils::paintCenteredPixmap(QPainter* painter, const QPixmap& pixmap, const QRect& rect)
{
    const qreal ratio = pixmap.devicePixelRatio();
    const int x = rect.left() + int(std::lround((rect.width() - pixmap.width() / ratio) * 0.5));
    const int y = rect.top() + int(std::lround((rect.height() - pixmap.height() / ratio) * 0.5));
    painter->drawPixmap(QPoint(x, y), pixmap);
}

}
