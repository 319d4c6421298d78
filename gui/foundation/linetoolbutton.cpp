/*
 * Gives tool buttons one height and a width from the equalizer while it exists, otherwise from
 * QToolButton, widened to a square on request.
 */
#include "gui/foundation/linetoolbutton.h"

#include "gui/foundation/preferences.h"
#include "gui/foundation/widthequalizer.h"

#include <algorithm>

namespace OB {

LineToolButton::LineToolButton(QWidget* parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void LineToolButton::setMaintainWidth(bool maintain)
{
    m_maintainWidth = maintain;
    adjustSize();
}

void LineToolButton::setWidthEqualizer(WidthEqualizer* equalizer)
{
    m_widthEqualizer = equalizer;
    equalizer->registerWidget(this, [this] { return QToolButton::sizeHint().width(); });
}

QSize LineToolButton::sizeHint() const
{
    int width = 0;
    // While an equalizer is set, m_maintainWidth has no effect here.
    if (m_widthEqualizer) {
        width = m_widthEqualizer->widthHint();
    } else {
        width = QToolButton::sizeHint().width();
        // With a line height of 24, an own width of 18 becomes 24 and one of 30 stays.
        if (m_maintainWidth)
            width = std::max(width, Preferences::baseLineHeight());
    }
    return QSize(width, Preferences::baseWidgetHeight());
}

QSize LineToolButton::minimumSizeHint() const
{
    return sizeHint();
}

}
