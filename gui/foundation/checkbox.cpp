/*
 * Keeps the widths that QCheckBox computes for both size hints and replaces their heights by
 * Preferences::baseWidgetHeight(), asked anew on each call.
 */
#include "gui/foundation/checkbox.h"

#include "gui/foundation/preferences.h"

namespace OB {

CheckBox::CheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

CheckBox::CheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

QSize CheckBox::sizeHint() const
{
    return QSize(QCheckBox::sizeHint().width(), Preferences::baseWidgetHeight());
}

QSize CheckBox::minimumSizeHint() const
{
    return QSize(QCheckBox::minimumSizeHint().width(), Preferences::baseWidgetHeight());
}

}
