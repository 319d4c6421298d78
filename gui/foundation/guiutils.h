#pragma once

#include <QPoint>

class QColor;
class QKeyEvent;
class QPainter;
class QPixmap;
class QRect;
class QSize;
class QWheelEvent;

namespace OB {

// Input, style and painting questions that many widgets ask. GUI thread only.
class GuiUtils
{
public:
    GuiUtils() = delete;

    // True when the style puts the accepting button last (macOS, GNOME and
    // Android layouts), false for the Windows and KDE layouts.
    static bool rightToLeftButtonOrder();
    // None of Shift, Control, Alt and Meta; keypad and group switch do not count.
    static bool hasNoModifier(const QKeyEvent* event);
    // The pixel delta when the device reports one, else the angle delta with
    // 25 pixels for each standard step of 120.
    static QPoint wheelDelta(const QWheelEvent* event);
    // The contrast ratio of two colours as the Web Content Accessibility
    // Guidelines define it, from 1 (the same) to 21 (black on white). Text is
    // comfortably readable from 4.5 on, a line stands out from 3 on.
    static double contrastRatio(const QColor& a, const QColor& b);

    // Touches the box on one axis and fits on the other.
    static bool matchesBoundary(const QPixmap& pixmap, const QSize& box);
    static bool atBoundaryOrBigger(const QPixmap& pixmap, const QSize& box);
    static void paintCenteredPixmap(QPainter* painter, const QPixmap& pixmap, const QRect& rect);
};

}
