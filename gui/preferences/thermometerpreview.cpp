/*
 * Draws a strip of fixed height in two layers, an opaque-or-not gradient over the list background,
 * rebuilt from the public colours at each paint.
 */
#include "gui/preferences/thermometerpreview.h"

#include "gui/foundation/preferences.h"

#include <QLinearGradient>
#include <QPainter>

namespace OB {

ThermometerPreview::ThermometerPreview(QWidget* parent)
    : QWidget(parent)
{
    // Fixed makes the height from sizeHint() binding, while layouts may still stretch or shrink
    // the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ThermometerPreview::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), Preferences::baseWidgetHeight());
}

void ThermometerPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Colours with alpha are seen as the lists show them: over the Base fill.
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    // Ends at the current width, so a resized strip still runs through the whole scale.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), 0));
    gradient.setColorAt(0, hottestColor);
    gradient.setColorAt(1, coolestColor);
    painter.fillRect(rect(), gradient);
}

}
