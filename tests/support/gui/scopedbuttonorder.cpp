/*
 * Replaces the application style with a Fusion proxy that gives a fixed answer to the button
 * layout hint.
 */
#include "scopedbuttonorder.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace OB::Test {

namespace {

class ButtonOrderStyle : public QProxyStyle
{
public:
    explicit ButtonOrderStyle(int layout)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
        , m_layout(layout)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Button boxes ask the style for this hint to order their buttons; other hints go on to
        // Fusion.
        if (hint == SH_DialogButtonLayout)
            return m_layout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int m_layout;
};

}

ScopedButtonOrder::ScopedButtonOrder(QDialogButtonBox::ButtonLayout layout)
{
    // QApplication owns the style and deletes it when another is set, so no pointer is kept.
    QApplication::setStyle(new ButtonOrderStyle(layout));
}

ScopedButtonOrder::~ScopedButtonOrder()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
}

}
