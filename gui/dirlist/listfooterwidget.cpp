/*
 * Lays out status widgets in a row and paints the bar behind them as one undivided header section.
 * The section's look comes from ListHeaderWidget::sectionOption(), so a change there also reaches
 * this bar.
 */
#include "gui/dirlist/listfooterwidget.h"

#include "gui/dirlist/listheaderwidget.h"
#include "gui/foundation/spacing.h"

#include <QHBoxLayout>
#include <QPainter>

namespace OB {

ListFooterWidget::ListFooterWidget(QWidget* parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
{
    setFrameShape(QFrame::StyledPanel);
    setMouseTracking(true);
    m_layout->setContentsMargins(Spacing::small(), 0, Spacing::small(), 0);
}

void ListFooterWidget::addChildWidget(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void ListFooterWidget::addStretch(int stretch)
{
    m_layout->addStretch(stretch);
}

void ListFooterWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class starts its own for the frame.
        QPainter painter(this);
        QStyleOptionHeader option = ListHeaderWidget::sectionOption(this);
        option.rect = rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
    }
    QFrame::paintEvent(event);
}

}
