/*
 * A button that reports the width of a shared equalizer once it has joined one, and the toolkit's
 * own width otherwise.
 */
#include "gui/foundation/pushbutton.h"

#include "gui/foundation/widthequalizer.h"

namespace OB {

PushButton::PushButton(QWidget* parent)
    : QPushButton(parent)
{
}

PushButton::PushButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void PushButton::setWidthEqualizer(WidthEqualizer* equalizer)
{
    m_widthEqualizer = equalizer;
    // The callback asks QPushButton directly, because this class's sizeHint() would hand the
    // equalizer its own width back.
    equalizer->registerWidget(this, [this] { return QPushButton::sizeHint().width(); });
}

QSize PushButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    if (m_widthEqualizer)
        size.setWidth(m_widthEqualizer->widthHint());
    return size;
}

QSize PushButton::minimumSizeHint() const
{
    // Keeps a layout from squeezing the button below the shared width.
    return sizeHint();
}

}
