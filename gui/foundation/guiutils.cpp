/*
 * Holds stateless helpers for widgets: button order, key modifiers, wheel movement, colour
 * contrast and the fitting and centring of pixmaps. Each works from its arguments alone, except
 * the button order, which asks the application's style and so needs a running QApplication.
 */
#include "gui/foundation/guiutils.h"

#include <QApplication>
#include <QColor>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace OB {

namespace {

constexpr int pixelsPerWheelStep = 25;
// Qt counts wheel angles in eighths of a degree, and a common wheel step is 15 degrees: 15 * 8 =
// 120.
constexpr double angleOfWheelStep = 120.0;

int angleToPixels(int angle)
{
    // Half a step of 12.5 pixels goes away from zero, in both directions alike.
    return int(std::lround(angle * pixelsPerWheelStep / angleOfWheelStep));
}

// The relative luminance by which contrast is measured.
double luminance(const QColor& color)
{
    // Undoes the sRGB encoding, since the weights below apply to linear light.
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

}

bool GuiUtils::rightToLeftButtonOrder()
{
    const int layout = QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout);
    // Every layout other than those of Windows and KDE counts as right to left.
    return layout != QDialogButtonBox::WinLayout && layout != QDialogButtonBox::KdeLayout;
}

bool GuiUtils::hasNoModifier(const QKeyEvent* event)
{
    // The keypad modifier is left out, so a plain key on the number pad still counts as
    // unmodified.
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !(event->modifiers() & held);
}

QPoint GuiUtils::wheelDelta(const QWheelEvent* event)
{
    // Devices that report no pixel distance leave this null, and the angle is converted instead.
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull())
        return pixels;
    const QPoint angle = event->angleDelta();
    return QPoint(angleToPixels(angle.x()), angleToPixels(angle.y()));
}

double GuiUtils::contrastRatio(const QColor& a, const QColor& b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    // The lighter colour goes on top, so the argument order does not matter; black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

bool GuiUtils::matchesBoundary(const QPixmap& pixmap, const QSize& box)
{
    // One side must fill the box exactly and the other must not exceed it: 100x50 matches a 100x80
    // box, 100x90 does not.
    return (pixmap.width() == box.width() && pixmap.height() <= box.height())
        || (pixmap.height() == box.height() && pixmap.width() <= box.width());
}

bool GuiUtils::atBoundaryOrBigger(const QPixmap& pixmap, const QSize& box)
{
    return pixmap.width() >= box.width() || pixmap.height() >= box.height();
}

void GuiUtils::paintCenteredPixmap(QPainter* painter, const QPixmap& pixmap, const QRect& rect)
{
    // Pixmap sizes count device pixels, the rectangle logical ones: 200 pixels at ratio 2 take
    // 100, so in a width of 300 the offset is 100. A pixmap larger than the rectangle gets a
    // negative offset and overhangs both sides.
    const qreal ratio = pixmap.devicePixelRatio();
    const int x = rect.left() + int(std::lround((rect.width() - pixmap.width() / ratio) * 0.5));
    const int y = rect.top() + int(std::lround((rect.height() - pixmap.height() / ratio) * 0.5));
    painter->drawPixmap(QPoint(x, y), pixmap);
}

}
