/*
 * Lays action buttons side by side without gaps or margins, at a fixed height.
 */
#include "gui/foundation/toolbar.h"

#include "gui/foundation/actionbutton.h"

#include <QHBoxLayout>

namespace OB {

ToolBar::ToolBar(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ActionButton* ToolBar::addAction(QAction* action)
{
    auto* button = new ActionButton(action, this);
    layout()->addWidget(button, 0);
    return button;
}

QBoxLayout* ToolBar::layout() const
{
    // The cast holds because the constructor installs a QHBoxLayout; a layout of another kind must
    // not replace it.
    return static_cast<QBoxLayout*>(QWidget::layout());
}

}
