/*
 * Paints push buttons, tool button panels, combo boxes, line edits and check boxes itself and
 * leaves other drawing to Fusion. Qt calls the virtual methods, which pick a private painter such
 * as drawButtonPanel; the painter takes state and colours from the style option and its shape from
 * properties of the application and the widget. The properties are read at paint time and no copy
 * is kept in the style. Measuring is a second path: sizeFromContents, subControlRect and
 * pixelMetric ask the base style first and enlarge its answer in proportion to the font's line
 * height. The two paths must agree, since the chevron of a combo box is drawn in the arrow
 * rectangle that the measuring side has widened.
 */
#include "gui/foundation/phantomstyle.h"

#include "gui/foundation/guiutils.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace OB {

namespace {

// Blends channel by channel, alpha included: t = 0 gives a, t = 1 gives b. Callers keep t within
// 0..1, so the result stays within the 0..255 that QColor accepts.
QColor mix(const QColor& a, const QColor& b, double t)
{
    // Adding 0.5 before the cut to int rounds to the nearest value: 246 towards 32 at t = 0.32 is
    // 177.52, which becomes 178.
    const auto channel = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}

// Reads a number that Preferences::updateButtonStyle puts on the application object. 0.0 stands
// for "not set", and there is no upper bound here, so callers limit the value themselves.
double applicationValue(const char* name)
{
    bool ok = false;
    const double value = qApp ? qApp->property(name).toDouble(&ok) : 0.0;
    // Not a number, or negative: as if not set.
    return ok && value > 0 ? value : 0.0;
}

// The line height the base style's paddings and indicators suit; larger
// fonts get them in proportion, smaller ones keep them.
constexpr int normalLineHeight = 20;

// The option comes first because it carries the metrics of what is being drawn or measured; the
// widget's font and then the application's font stand in when a caller passes neither.
int lineHeightOf(const QStyleOption* option, const QWidget* widget)
{
    if (option)
        return option->fontMetrics.height();
    if (widget)
        return widget->fontMetrics().height();
    return QFontMetrics(QApplication::font()).height();
}

int grownWithFont(int normal, const QStyleOption* option, const QWidget* widget)
{
    const int height = lineHeightOf(option, widget);
    if (height <= normalLineHeight)
        return normal;
    // The cast to double comes before the division, which would otherwise drop the fraction ahead
    // of the rounding.
    return std::max(normal, int(std::lround(double(normal) * height / normalLineHeight)));
}

// A missing widget and a property that was never set both count as false, so callers need no
// checks of their own.
bool widgetFlag(const QWidget* widget, const char* name)
{
    return widget && widget->property(name).toBool();
}

// The outline of a button: rounded corners on its straight sides, a notch
// cut into an angled left side and a point on an angled right side.
QPainterPath buttonPath(const QRectF& r, qreal radius, bool leftAngle, bool rightAngle, qreal displacement)
{
    const qreal left = r.left();
    const qreal right = r.right();
    const qreal top = r.top();
    const qreal bottom = r.bottom();
    const qreal middle = r.center().y();
    // arcTo takes the box around the whole circle, so the corners need the diameter.
    const qreal d = 2 * radius;

    QPainterPath path;
    // The path runs clockwise from the top left corner. A notched side begins right in the corner,
    // a rounded one behind its arc.
    if (leftAngle)
        path.moveTo(left, top);
    else
        path.moveTo(left + radius, top);
    if (rightAngle) {
        path.lineTo(right - displacement, top);
        // The point itself touches the right edge, and the straight top and bottom end earlier by
        // the displacement, so the shape stays inside the rectangle.
        path.lineTo(right, middle);
        path.lineTo(right - displacement, bottom);
    } else {
        path.lineTo(right - radius, top);
        // Qt counts angles from three o'clock, with positive ones running counterclockwise.
        // Starting at 90 and sweeping by -90 thus leads from the top of the circle to its right
        // side, in the path's clockwise direction.
        path.arcTo(QRectF(right - d, top, d, d), 90, -90);
        path.lineTo(right, bottom - radius);
        path.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    }
    if (leftAngle) {
        path.lineTo(left, bottom);
        // The notch goes in as deep as a point on the right side reaches out, so two such shapes
        // side by side match.
        path.lineTo(left + displacement, middle);
    } else {
        path.lineTo(left + radius, bottom);
        path.arcTo(QRectF(left, bottom - d, d, d), 270, -90);
        path.lineTo(left, top + radius);
        path.arcTo(QRectF(left, top, d, d), 180, -90);
    }
    // For a notched side this also draws the upper half of the notch, from its tip back to the top
    // left corner.
    path.closeSubpath();
    return path;
}

// The outline of the widget with the keyboard focus: the selection colour,
// moved towards the text colour as far as it takes to stand out from the
// window, fields and buttons it runs between as a line must (3:1). A
// selection colour light enough for names to be read on it would leave the
// focus hard to find.
QColor focusLine(const QPalette& palette)
{
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor text = palette.color(QPalette::Text);
    const QColor surfaces[] = {palette.color(QPalette::Window), palette.color(QPalette::Base),
                               palette.color(QPalette::Button)};
    constexpr int steps = 10;
    // Tries the highlight first, then blends with 10 to 90 percent of the text colour. The first
    // one that passes against all three surfaces wins, which keeps the line as close to the
    // highlight as possible.
    for (int step = 0; step < steps; ++step) {
        const QColor line = mix(highlight, text, double(step) / steps);
        if (std::all_of(std::cbegin(surfaces), std::cend(surfaces),
                        [&line](const QColor& surface) { return GuiUtils::contrastRatio(line, surface) >= 3.0; }))
            return line;
    }
    // The text colour itself is the last resort and is returned without a contrast test.
    return text;
}

// The rectangle of a one-pixel outline, on pixel centres.
QRectF outlineRect(const QRect& rect)
{
    // A rectangle from 0 to 20 becomes 0.5 to 19.5. A pen of width 1 then covers exactly the first
    // and the last pixel and does not spill over the edge or blur across two pixels.
    return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
}

// Buttons and fields share the one rounding property but pass different limits. With a rounding of
// 15 and a rectangle of 80 x 24, the factor 0.5 gives a radius of 12, which makes round ends, and
// the factor 0.25 gives 6.
qreal cornerRadius(const QWidget* widget, const QRect& rect, qreal limitFactor)
{
    if (widgetFlag(widget, PhantomStyle::noBorderRadiusProperty()))
        return 0;
    const qreal limit = std::min(rect.width(), rect.height()) * limitFactor;
    // The upper bound is kept at 0 or more because std::clamp requires that it is not below the
    // lower one, and an empty rectangle can have a negative width or height.
    return std::clamp<qreal>(applicationValue(PhantomStyle::buttonRoundingProperty()), 0, std::max<qreal>(limit, 0));
}

void drawChevronDown(QPainter* painter, const QRect& rect, const QColor& color)
{
    const qreal w = std::max<qreal>(std::min(rect.width(), rect.height()) * 0.36, 4);
    const QPointF c = QRectF(rect).center();
    const qreal h = w / 2;
    QPainterPath path;
    path.moveTo(c.x() - w / 2, c.y() - h / 2);
    path.lineTo(c.x(), c.y() + h / 2);
    path.lineTo(c.x() + w / 2, c.y() - h / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, std::max<qreal>(1.3, w / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

}

// Both sides take the name from here: Preferences::applyStyle asks Qt for it, and
// PhantomStylePlugin::create compares the key it gets with it.
QString PhantomStyle::styleName()
{
    return QStringLiteral("phantommodern");
}

// Fusion becomes the base style that every QProxyStyle:: call in this class reaches. It asks back
// through proxy(), so overrides such as pixelMetric also take effect in the parts that Fusion
// draws.
PhantomStyle::PhantomStyle()
    : QProxyStyle(QStringLiteral("Fusion"))
{
}

// Preferences::applyTheme lays the colours of a theme file over this palette, so a role that a
// theme does not name keeps the colour given here.
QPalette PhantomStyle::standardPalette() const
{
    struct RoleColors
    {
        QPalette::ColorRole role;
        QColor active;
        QColor inactive;
        QColor disabled;
    };
    // The disabled column matters for text: drawItemText always tells the base that text is
    // enabled, so these colours alone make disabled text look disabled. A role left out of the
    // table keeps whatever a default-constructed QPalette holds.
    const RoleColors colors[] = {
        {QPalette::WindowText, QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20), QColor(0x9a, 0x9a, 0x9a)},
        {QPalette::Button, QColor(0xf6, 0xf6, 0xf6), QColor(0xf6, 0xf6, 0xf6), QColor(0xee, 0xee, 0xee)},
        {QPalette::Light, QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff)},
        {QPalette::Midlight, QColor(0xe4, 0xe4, 0xe4), QColor(0xe4, 0xe4, 0xe4), QColor(0xe4, 0xe4, 0xe4)},
        {QPalette::Dark, QColor(0xa0, 0xa0, 0xa0), QColor(0xa0, 0xa0, 0xa0), QColor(0xb8, 0xb8, 0xb8)},
        {QPalette::Mid, QColor(0xb8, 0xb8, 0xb8), QColor(0xb8, 0xb8, 0xb8), QColor(0xc8, 0xc8, 0xc8)},
        {QPalette::Text, QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20), QColor(0x9a, 0x9a, 0x9a)},
        {QPalette::BrightText, QColor(0x9a, 0x00, 0x18), QColor(0x9a, 0x00, 0x18), QColor(0x9a, 0x00, 0x18)},
        {QPalette::ButtonText, QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20), QColor(0x9a, 0x9a, 0x9a)},
        {QPalette::Base, QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff), QColor(0xf2, 0xf2, 0xf2)},
        {QPalette::Window, QColor(0xec, 0xec, 0xec), QColor(0xec, 0xec, 0xec), QColor(0xec, 0xec, 0xec)},
        {QPalette::Shadow, QColor(0x6e, 0x6e, 0x6e), QColor(0x6e, 0x6e, 0x6e), QColor(0x9a, 0x9a, 0x9a)},
        {QPalette::Highlight, QColor(0xa6, 0xc6, 0xf0), QColor(0xcf, 0xdc, 0xec), QColor(0xb4, 0xb4, 0xb4)},
        {QPalette::HighlightedText, QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20), QColor(0xf4, 0xf4, 0xf4)},
        {QPalette::Link, QColor(0x1f, 0x5f, 0xb8), QColor(0x1f, 0x5f, 0xb8), QColor(0x80, 0x98, 0xb8)},
        {QPalette::LinkVisited, QColor(0x70, 0x3c, 0xb0), QColor(0x70, 0x3c, 0xb0), QColor(0xa0, 0x90, 0xb0)},
        {QPalette::AlternateBase, QColor(0xf4, 0xf4, 0xf4), QColor(0xf4, 0xf4, 0xf4), QColor(0xee, 0xee, 0xee)},
        {QPalette::NoRole, QColor(Qt::transparent), QColor(Qt::transparent), QColor(Qt::transparent)},
        {QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xdc), QColor(0xff, 0xfb, 0xdc), QColor(0xff, 0xfb, 0xdc)},
        {QPalette::ToolTipText, QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20)},
        {QPalette::PlaceholderText, QColor(0x20, 0x20, 0x20, 0x80), QColor(0x20, 0x20, 0x20, 0x80),
         QColor(0x9a, 0x9a, 0x9a, 0x80)},
    };
    QPalette palette;
    for (const RoleColors& c : colors) {
        palette.setColor(QPalette::Active, c.role, c.active);
        palette.setColor(QPalette::Inactive, c.role, c.inactive);
        palette.setColor(QPalette::Disabled, c.role, c.disabled);
    }
    return palette;
}

// The focus frame property is looked at once here to decide on the event filter, while
// drawPrimitive reads it at every paint. It therefore has to be set before the widget is polished,
// or the widget polished again.
void PhantomStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // A frame shows focus only when it is painted again as focus comes and goes.
    if (widgetFlag(widget, focusFrameProperty()))
        widget->installEventFilter(this);
}

void PhantomStyle::unpolish(QWidget* widget)
{
    // Done without looking at the property, which may have changed since polish; Qt ignores the
    // removal of a filter that is not installed.
    widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

// Only asks for a repaint and returns the base's answer, so the focus event still reaches the
// widget. drawPrimitive then finds the new focus state in the option.
bool PhantomStyle::eventFilter(QObject* object, QEvent* event)
{
    // The widget test is what makes the static_cast valid.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && object->isWidgetType())
        static_cast<QWidget*>(object)->update();
    return QProxyStyle::eventFilter(object, event);
}

// Uses only the rectangle, state and palette of the option, so a plain QStyleOption is enough, as
// drawComboBox relies on. Angles and square corners come from the widget, which may be null.
void PhantomStyle::drawButtonPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                                   bool isDefault) const
{
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool down = option->state & State_Sunken;
    const bool on = option->state & State_On;
    // Hover and focus count only on an enabled button, while pressed and switched on are shown on
    // a disabled one as well.
    const bool hover = enabled && (option->state & State_MouseOver);
    const bool focus = enabled && (option->state & State_HasFocus);

    const QColor button = palette.color(QPalette::Button);
    const QColor text = palette.color(QPalette::ButtonText);
    const QColor highlight = palette.color(QPalette::Highlight);
    // The tints build on one another in this order, with pressed taking the place of hover. In the
    // standard palette the red of a hovered default button goes from 246 to 236 for being the
    // default and on to 229 for the hover.
    QColor fill = button;
    if (on)
        fill = mix(fill, highlight, 0.28);
    if (isDefault && enabled)
        fill = mix(fill, highlight, 0.12);
    if (down)
        fill = mix(fill, text, 0.14);
    else if (hover)
        fill = mix(fill, highlight, 0.1);
    // Mixed from the plain button colour, not from the tinted fill, so the outline stays the same
    // while the fill changes under the mouse.
    QColor outline = mix(button, text, enabled ? 0.32 : 0.18);
    // Focus comes before the default mark, because a focused default button must show where the
    // keyboard is.
    if (focus)
        outline = focusLine(palette);
    else if (isDefault && enabled)
        outline = mix(outline, highlight, 0.7);

    const QRectF r = outlineRect(option->rect);
    const bool leftAngle = widgetFlag(widget, leftAngleProperty());
    const bool rightAngle = widgetFlag(widget, rightAngleProperty());
    // At most a third of the width, so that a notch and a point on the same button still leave a
    // third of its top and bottom edge straight.
    const qreal displacement =
        std::min<qreal>(applicationValue(angledDisplacementProperty()), r.width() / 3);
    // With a displacement of 0 a button marked as angled gets ordinary rounded sides.
    const bool angled = displacement > 0 && (leftAngle || rightAngle);
    const qreal radius = cornerRadius(widget, option->rect, 0.5);
    const QPainterPath path = buttonPath(r, radius, angled && leftAngle, angled && rightAngle, displacement);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Limited to 1 because mix would overshoot white and black beyond that.
    const double gradient = std::min(applicationValue(buttonGradientProperty()), 1.0);
    if (gradient > 0) {
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        // Black is mixed in at half the strength of white. A fill of 246 with a gradient of 0.5
        // runs from 251 at the top to 185 at the bottom.
        const QColor light = mix(fill, Qt::white, gradient);
        const QColor dark = mix(fill, Qt::black, gradient / 2);
        // A pressed button has the shade turned over, dark at the top, so that it looks sunk in.
        shade.setColorAt(0, down ? dark : light);
        shade.setColorAt(1, down ? light : dark);
        painter->setBrush(shade);
    } else {
        painter->setBrush(fill);
    }
    painter->setPen(QPen(outline, 1));
    painter->drawPath(path);
    // A soft second ring one pixel inside the focus outline. Its path is built without angles, so
    // angled buttons go without it, and the size test makes sure something is left after taking a
    // pixel off every side.
    if (focus && !angled && r.width() > 4 && r.height() > 4) {
        QColor inner = highlight;
        inner.setAlphaF(0.4f);
        painter->setPen(QPen(inner, 1));
        painter->setBrush(Qt::NoBrush);
        // The radius shrinks by the same pixel as the rectangle, which keeps the two rings
        // parallel in the corners.
        painter->drawPath(buttonPath(r.adjusted(1, 1, -1, -1), std::max<qreal>(radius - 1, 0), false, false, 0));
    }
    painter->restore();
}

// Without fill only the outline is painted and what lies beneath stays visible, as
// PE_FrameLineEdit needs; PE_PanelLineEdit and editable combo boxes ask for the background too.
void PhantomStyle::drawFieldPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                                  bool fill) const
{
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool focus = enabled && (option->state & State_HasFocus);
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor outline = focus ? focusLine(palette) : mix(base, palette.color(QPalette::Text), enabled ? 0.34 : 0.2);

    const QRectF r = outlineRect(option->rect);
    // A quarter of the shorter side at most, so fields stay more angular than buttons at a high
    // rounding.
    const qreal radius = cornerRadius(widget, option->rect, 0.25);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(outline, 1));
    painter->setBrush(fill ? QBrush(base) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(r, radius, radius);
    // The inner ring follows the same size rule as in drawButtonPanel.
    if (focus && r.width() > 4 && r.height() > 4) {
        QColor inner = highlight;
        inner.setAlphaF(0.35f);
        painter->setPen(QPen(inner, 1));
        painter->setBrush(Qt::NoBrush);
        const qreal innerRadius = std::max<qreal>(radius - 1, 0);
        painter->drawRoundedRect(r.adjusted(1, 1, -1, -1), innerRadius, innerRadius);
    }
    painter->restore();
}

void PhantomStyle::drawCheckBoxIndicator(const QStyleOption* option, QPainter* painter) const
{
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool checked = option->state & State_On;
    const bool partial = option->state & State_NoChange;
    const bool down = option->state & State_Sunken;
    // Focus and hover look alike here, and they show only on an empty box: a marked one keeps its
    // highlight outline.
    const bool hover = enabled && (option->state & (State_MouseOver | State_HasFocus));

    // The largest square that fits, centred, so a rectangle that is not square does not distort
    // the box.
    const int side = std::min(option->rect.width(), option->rect.height());
    QRect box(0, 0, side, side);
    box.moveCenter(option->rect.center());
    const QRectF r = outlineRect(box);
    // Follows the size of the box and not the rounding property of the buttons.
    const qreal radius = side / 5.0;
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor highlight = palette.color(QPalette::Highlight);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A partly checked box is filled like a checked one; only the mark tells them apart.
    if (checked || partial) {
        painter->setPen(QPen(mix(highlight, text, 0.2), 1));
        painter->setBrush(down ? mix(highlight, text, 0.15) : highlight);
    } else {
        painter->setPen(QPen(hover ? focusLine(palette) : mix(base, text, enabled ? 0.45 : 0.25), 1));
        painter->setBrush(down ? mix(base, text, 0.1) : base);
    }
    painter->drawRoundedRect(r, radius, radius);

    const QColor mark = palette.color(QPalette::HighlightedText);
    // An eighth of the side, but at least 1.5: a side of 12 gives 1.5 and a side of 20 gives 2.5.
    painter->setPen(QPen(mark, std::max<qreal>(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // The marks are placed in fractions of the outline, so they grow with the indicator size that
    // pixelMetric returns.
    const qreal x = r.left();
    const qreal y = r.top();
    const qreal s = r.width();
    // The partial state is tested first, so it shows a dash even if the option also carries
    // State_On.
    if (partial) {
        painter->drawLine(QPointF(x + 0.27 * s, y + 0.5 * s), QPointF(x + 0.73 * s, y + 0.5 * s));
    } else if (checked) {
        QPainterPath tick;
        tick.moveTo(x + 0.24 * s, y + 0.52 * s);
        tick.lineTo(x + 0.43 * s, y + 0.71 * s);
        tick.lineTo(x + 0.77 * s, y + 0.31 * s);
        painter->drawPath(tick);
    }
    painter->restore();
}

// Paints the box and its arrow but not the text of the current choice.
void PhantomStyle::drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    // An option of another type has no combo box fields to read, so the base style draws it.
    if (!combo) {
        QProxyStyle::drawComplexControl(CC_ComboBox, option, painter, widget);
        return;
    }
    QColor arrowColor;
    if (combo->editable) {
        drawFieldPanel(option, painter, widget, true);
        arrowColor = option->palette.color(QPalette::Text);
    } else {
        // Works on a copy because the option is const. The copy is a plain QStyleOption, which
        // holds all that drawButtonPanel reads.
        QStyleOption panel(*option);
        // An open list shows the box pressed.
        if (option->state & State_On)
            panel.state |= State_Sunken;
        // Removed after it has been turned into the pressed state, or drawButtonPanel would add
        // the tint of a switched-on button as well.
        panel.state &= ~State_On;
        drawButtonPanel(&panel, painter, widget, false);
        arrowColor = option->palette.color(QPalette::ButtonText);
    }
    // Asks through proxy() to get the arrow rectangle widened by this class's subControlRect and
    // not the narrower one of the base.
    if (combo->subControls & SC_ComboBoxArrow)
        drawChevronDown(painter, proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget), arrowColor);
}

void PhantomStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    // Cases drawn here return; those that break out of the switch go on to the base style.
    switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel: {
        // Null when the option is not a button option; the panel is then drawn as that of a
        // non-default button.
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton);
        drawButtonPanel(option, painter, widget, isDefault);
        return;
    }
    case PE_PanelButtonTool:
        // An auto-raised tool button shows a panel only while hovered, pressed or on.
        if (option->state & (State_Sunken | State_On | State_Raised | State_MouseOver))
            drawButtonPanel(option, painter, widget, false);
        return;
    // Draws nothing, since drawButtonPanel already marks the default button by its tint and
    // outline.
    case PE_FrameDefaultButton:
        return;
    case PE_FrameFocusRect:
        // Buttons and combo boxes show focus in their outline.
        if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget)
            || qobject_cast<const QComboBox*>(widget))
            return;
        break;
    case PE_PanelLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame && frame->lineWidth <= 0) {
            // Inside a combo box or a view: the field without outline.
            painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
            return;
        }
        drawFieldPanel(option, painter, widget, true);
        return;
    }
    case PE_FrameLineEdit:
        drawFieldPanel(option, painter, widget, false);
        return;
    case PE_IndicatorCheckBox:
        drawCheckBoxIndicator(option, painter);
        return;
    // The focus line takes the place of the base's frame and is drawn only for an enabled, focused
    // widget that has the property. The repaint at a focus change comes from eventFilter.
    case PE_Frame:
        if (widgetFlag(widget, focusFrameProperty()) && (option->state & State_HasFocus)
            && (option->state & State_Enabled)) {
            painter->save();
            painter->setPen(QPen(focusLine(option->palette), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PhantomStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const
{
    if (control == CC_ComboBox) {
        drawComboBox(option, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// How much wider a combo box's arrow gets at a large font than the base
// style's: its few fixed pixels left the chevron tiny and the longest choice
// touching it.
int PhantomStyle::comboArrowGrowth(const QStyleOptionComplex* option, const QWidget* widget) const
{
    // Calls the base explicitly: this class's own subControlRect calls comboArrowGrowth, so going
    // through it would never end. A base width of 16 at a line height of 30 grows to 24, and the
    // method returns 8.
    const int base = QProxyStyle::subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget).width();
    return base > 0 ? grownWithFont(base, option, widget) - base : 0;
}

// With the arrow to the right of the text, the arrow gains at its left edge exactly what the edit
// field gives up at its right one, so the two do not overlap.
QRect PhantomStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                   const QWidget* widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control != CC_ComboBox || (subControl != SC_ComboBoxArrow && subControl != SC_ComboBoxEditField))
        return rect;
    const int growth = comboArrowGrowth(option, widget);
    if (subControl == SC_ComboBoxArrow)
        rect.setLeft(rect.left() - growth);
    else
        rect.setRight(rect.right() - growth);
    return rect;
}

QSize PhantomStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    if (type == CT_ComboBox) {
        // The box gets wider by the same amount that subControlRect gives to the arrow, so the
        // text keeps the room the base style measured for it.
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option))
            result.rwidth() += comboArrowGrowth(combo, widget);
        return result;
    }
    if (type != CT_PushButton)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The base style's width, and the one without its minimum for buttons with text.
    const QSize natural = QCommonStyle::sizeFromContents(type, option, size, widget);
    // Buttons with the no-minimum property start from QCommonStyle's width, which skips the base
    // style's step.
    const bool compact = widgetFlag(widget, noMinWidthProperty());
    QSize result = compact ? natural : QProxyStyle::sizeFromContents(type, option, size, widget);
    // The room between text and edge, widened for a large font; the height
    // already follows the text. The base style's few pixels let the text
    // touch the edges at a large font, or at a scale whose hinting draws it
    // wider than it measures: a text gets half a line at each side.
    const int side = QProxyStyle::pixelMetric(PM_ButtonMargin, option, widget) / 2
                   + QProxyStyle::pixelMetric(PM_DefaultFrameWidth, option, widget);
    // Never less than side, so the difference added to the width below cannot be negative.
    int wanted = grownWithFont(side, option, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Compact buttons and those without text get only the growth in proportion to the font, not
    // the half line.
    if (!compact && button && !button->text.isEmpty())
        wanted = std::max(wanted, (lineHeightOf(option, widget) + 1) / 2);
    // With a side of 5 and a line height of 30, the grown side is 8 and half a line is 15, so the
    // natural width gains 2 * (15 - 5) = 20. The larger of that and the base's width is taken,
    // which keeps the base's minimum.
    result.setWidth(std::max(result.width(), natural.width() + 2 * (wanted - side)));
    return result;
}

// Check box and radio button indicators and the gap to their labels grow together with the font;
// other metrics pass through unchanged.
int PhantomStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return grownWithFont(base, option, widget);
    default:
        return base;
    }
}

int PhantomStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    // One order of dialog buttons on every desktop: OK before Cancel.
    if (hint == SH_DialogButtonLayout)
        return QDialogButtonBox::KdeLayout;
    // A relief in the palette's light colour, which no theme sets, doubles
    // the glyphs of disabled text on a dark theme: none is drawn. Sizes,
    // asked without an option or a widget, keep the pixel Fusion leaves it.
    if (hint == SH_EtchDisabledText && (option || widget))
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void PhantomStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                                bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    Q_UNUSED(enabled);
    // A disabled widget's palette is in its disabled colours already; only the
    // relief that the base draws for disabled text is left out.
    QProxyStyle::drawItemText(painter, rect, flags, palette, true, text, textRole);
}

}
