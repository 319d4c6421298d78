/*
 * Shows a colour in four spin boxes, which are the only place it is stored: color() reads them and
 * setColor() writes them. A change in one box reports the whole colour.
 */
#include "gui/foundation/coloredit.h"

#include "gui/foundation/linelabel.h"
#include "gui/foundation/preferences.h"

#include <QHBoxLayout>

namespace OB {

ColorSpinBox::ColorSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

QSize ColorSpinBox::sizeHint() const
{
    return QSize(QSpinBox::sizeHint().width(), Preferences::baseWidgetHeight());
}

ColorEdit::ColorEdit(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString labels[4] = {tr("R"), tr("G"), tr("B"), tr("A")};
    for (int i = 0; i < 4; ++i) {
        auto* box = new ColorSpinBox(this);
        box->setRange(0, 255);
        // The width hint acts as a minimum, and the boxes share the extra space.
        box->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        connect(box, &QSpinBox::valueChanged, this, [this] { emit colorChanged(color()); });
        m_boxes[i] = box;
        layout->addWidget(new LineLabel(labels[i], this));
        layout->addWidget(box);
    }
}

QColor ColorEdit::color() const
{
    return QColor(m_boxes[0]->value(), m_boxes[1]->value(), m_boxes[2]->value(), m_boxes[3]->value());
}

void ColorEdit::setColor(const QColor& color)
{
    if (color == this->color())
        return;
    // Each box that changes emits at once. From (10, 20, 30, 255) to (10, 50, 60, 255), listeners
    // get (10, 50, 30, 255), then the full new colour from the blue box, then once more from the
    // last line.
    m_boxes[0]->setValue(color.red());
    m_boxes[1]->setValue(color.green());
    m_boxes[2]->setValue(color.blue());
    m_boxes[3]->setValue(color.alpha());
    emit colorChanged(color);
}

}
