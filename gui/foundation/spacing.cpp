/*
 * Scales the style's current vertical spacing: at 6 pixels, large, normal and small give 18, 6 and
 * 3.
 */
#include "gui/foundation/spacing.h"

#include <QApplication>
#include <QStyle>

#include <cmath>

int Spacing::relative(double factor)
{
    return int(std::lround(QApplication::style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing) * factor));
}

int Spacing::large()
{
    return relative(3.0);
}

int Spacing::normal()
{
    return relative(1.0);
}

int Spacing::small()
{
    return relative(0.5);
}

int Spacing::asParent()
{
    return -1;
}
