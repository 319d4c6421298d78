/*
 * Sets a box layout's margins and spacing, then adds streamed widgets at its end or, with prepend
 * set, at its front.
 */
#include "gui/foundation/box.h"

#include <QBoxLayout>

Box::Box(QBoxLayout* layout, int margin, int spacing)
    : m_layout(layout)
{
    if (margin >= 0)
        m_layout->setContentsMargins(margin, margin, margin, margin);
    if (spacing >= 0)
        m_layout->setSpacing(spacing);
}

Box& Box::operator<<(QWidget* widget)
{
    if (!widget)
        return *this;
    if (m_prepend)
        m_layout->insertWidget(0, widget);
    else
        m_layout->addWidget(widget);
    return *this;
}
