/*
 * Puts rows into the form layout that the constructor installs; the overloads taking text wrap it
 * in a FormLabel and pass it on to those taking a widget.
 */
#include "gui/foundation/formwidget.h"

#include "gui/foundation/formlabel.h"
#include "gui/foundation/widgetutils.h"

#include <QFormLayout>

namespace OB {

FormWidget::FormWidget(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setLayout(WidgetUtils::createFormLayout());
}

QFormLayout* FormWidget::layout() const
{
    // The cast is unchecked and relies on the constructor having installed a QFormLayout.
    return static_cast<QFormLayout*>(QWidget::layout());
}

void FormWidget::addRow(QWidget* label, QWidget* field)
{
    layout()->addRow(label, field);
}

void FormWidget::addRow(QWidget* label, QLayout* field)
{
    layout()->addRow(label, field);
}

void FormWidget::addRow(const QString& label, QWidget* field)
{
    addRow(new FormLabel(label, this), field);
}

void FormWidget::addRow(const QString& label, QLayout* field)
{
    addRow(new FormLabel(label, this), field);
}

}
