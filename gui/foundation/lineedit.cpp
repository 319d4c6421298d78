/*
 * Gives a line edit the common base height and a minimum width that leaves room for text.
 */
#include "gui/foundation/lineedit.h"

#include "gui/foundation/preferences.h"

#include <algorithm>

namespace OB {

LineEdit::LineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

QSize LineEdit::sizeHint() const
{
    return QSize(QLineEdit::sizeHint().width(), Preferences::baseWidgetHeight());
}

QSize LineEdit::minimumSizeHint() const
{
    return QSize(std::max(QLineEdit::minimumSizeHint().width(), minimumTextWidth(this)),
                 Preferences::baseWidgetHeight());
}

// Ten average characters in the widget's own font; LineComboBox uses it too.
int LineEdit::minimumTextWidth(const QWidget* widget)
{
    return 10 * widget->fontMetrics().averageCharWidth();
}

}
