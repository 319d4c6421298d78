/*
 * Keeps the width that QLabel works out from the text and replaces only the height, in both hints
 * alike, so that a layout has no lower minimum to shrink to.
 */
#include "gui/foundation/linelabel.h"

#include "gui/foundation/preferences.h"

namespace OB {

LineLabel::LineLabel(QWidget* parent)
    : LineLabel(QString(), parent)
{
}

LineLabel::LineLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setOpenExternalLinks(true);
}

QSize LineLabel::sizeHint() const
{
    return QSize(QLabel::sizeHint().width(), lineHeight());
}

QSize LineLabel::minimumSizeHint() const
{
    return QSize(QLabel::minimumSizeHint().width(), lineHeight());
}

int LineLabel::lineHeight()
{
    return Preferences::baseWidgetHeight();
}

}
