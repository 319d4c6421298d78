#pragma once

#include <QProxyStyle>

class QPainterPath;

namespace OB {

// The program's widget style: Fusion with the program's own buttons, combo
// boxes, line edits and check boxes. What shapes them is read at paint time,
// so a change shows at the next repaint:
// - application properties: the corner radius of buttons in pixels, the
//   strength of their gradient (0 flat, up to 0.5) and how far the point of
//   an angled button reaches, in pixels;
// - widget properties: a focus frame around a framed widget, an angled left or
//   right side of a push button (a notch on the left, a point on the right),
//   no minimum width for a push button, and square corners.
// The room beside a push button's text and the check box and radio button
// indicators grow with the font's line height beyond that of a normal font.
class PhantomStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The name the style is created by.
    static QString styleName();

    static const char* buttonRoundingProperty() { return "_phantom_button_rounding"; }
    static const char* buttonGradientProperty() { return "_phantom_button_gradient"; }
    static const char* angledDisplacementProperty() { return "_phantom_button_angled_displacement"; }
    static const char* focusFrameProperty() { return "_phantom_widget_focus_frame"; }
    static const char* leftAngleProperty() { return "left-angle"; }
    static const char* rightAngleProperty() { return "right-angle"; }
    static const char* noMinWidthProperty() { return "noMinWidth"; }
    static const char* noBorderRadiusProperty() { return "noBorderRadius"; }

    PhantomStyle();

    // A complete light palette; themes start from it.
    QPalette standardPalette() const override;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    // Disabled text in its palette's colour alone, without a relief.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void drawButtonPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget, bool isDefault) const;
    void drawFieldPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget, bool fill) const;
    void drawCheckBoxIndicator(const QStyleOption* option, QPainter* painter) const;
    void drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    int comboArrowGrowth(const QStyleOptionComplex* option, const QWidget* widget) const;
};

}
