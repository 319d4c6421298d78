/*
 * Works out button widths from text, icon and an optional shared equalizer, which meet in
 * sizeHint(). widthHint() gives the button's own width, which the equalizer gets through a
 * callback and sizeHint() uses when no equalizer is set or left alive.
 */
#include "gui/foundation/linepushbutton.h"

#include "gui/foundation/preferences.h"
#include "gui/foundation/widthequalizer.h"

#include <QHBoxLayout>
#include <QLabel>

namespace OB {

LinePushButton::LinePushButton(QWidget* parent)
    : LinePushButton(QString(), parent)
{
}

LinePushButton::LinePushButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setDefault(false);
    setAutoDefault(false);
}

void LinePushButton::setWidthEqualizer(WidthEqualizer* equalizer)
{
    m_widthEqualizer = equalizer;
    // The callback gives widthHint() and not sizeHint(), which would ask the equalizer again.
    equalizer->registerWidget(this, [this] { return widthHint(); });
}

int LinePushButton::widthHint() const
{
    int width = 0;
    const QString label = QPushButton::text();
    // An icon-only button gets no blanks: with no text and a 16 pixel icon the width is 16, with
    // neither it is 0.
    if (!label.isEmpty())
        width = fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("   %1   ").arg(label)).width();
    if (!icon().isNull())
        width += Preferences::actionIconSize();
    return width;
}

QSize LinePushButton::sizeHint() const
{
    const int width = m_widthEqualizer ? m_widthEqualizer->widthHint() : widthHint();
    return QSize(width, Preferences::baseWidgetHeight());
}

QSize LinePushButton::minimumSizeHint() const
{
    return sizeHint();
}

AlignedLinePushButton::AlignedLinePushButton()
    : LinePushButton(nullptr)
    , m_label(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(m_label);
}

AlignedLinePushButton::~AlignedLinePushButton() = default;

void AlignedLinePushButton::setText(const QString& text)
{
    m_label->setText(text);
}

QString AlignedLinePushButton::text() const
{
    return m_label->text();
}

}
