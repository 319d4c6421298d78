/*
 * Checks spacing values, the building and clearing of layouts, and small helpers for input,
 * colours, window heights and pixmaps. Tests that depend on the style first call useStyle(), which
 * installs a HintStyle for the whole application; the helper then answers according to that style,
 * and cleanupFunction() goes back to plain Fusion. The other tests build widgets, events or images
 * directly, call a helper and read the result without running an event loop. Several data rows
 * hold halves, which round away from zero.
 */
#include "gui/foundation/box.h"
#include "gui/foundation/fixedheighthelper.h"
#include "gui/foundation/guiutils.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"

#include "guitestmain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

// Fusion with a chosen vertical layout spacing and dialog button layout; a
// negative value keeps Fusion's.
class HintStyle : public QProxyStyle
{
public:
    // The proxy style takes ownership of the Fusion style created here.
    HintStyle(int verticalSpacing, int buttonLayout)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
        , m_verticalSpacing(verticalSpacing)
        , m_buttonLayout(buttonLayout)
    {
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Zero is a real spacing, so only negative values fall through to Fusion. All other
        // metrics pass through unchanged.
        if (metric == PM_LayoutVerticalSpacing && m_verticalSpacing >= 0)
            return m_verticalSpacing;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // The test is for negative, not for zero, because QDialogButtonBox::WinLayout has the
        // value 0 and must be selectable.
        if (hint == SH_DialogButtonLayout && m_buttonLayout >= 0)
            return m_buttonLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int m_verticalSpacing;
    int m_buttonLayout;
};

// QApplication takes ownership of the style and drops the previous one, so nothing may hold on to
// an earlier HintStyle.
void useStyle(int verticalSpacing, int buttonLayout)
{
    QApplication::setStyle(new HintStyle(verticalSpacing, buttonLayout));
}

// Without a parent the widget belongs to the caller until a layout or another widget takes it
// over.
QWidget* namedWidget(const char* name, QWidget* parent = nullptr)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Lists the layout's items in order. An item that holds no widget, such as a spacer or a nested
// layout, appears as "?", so a stray one shows up in a comparison.
QStringList widgetNames(const QLayout* layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i)
        names << (layout->itemAt(i)->widget() ? layout->itemAt(i)->widget()->objectName() : QStringLiteral("?"));
    return names;
}

}

class TestLayoutHelpers : public OB::Test::GuiTest
{
    Q_OBJECT

protected:
    // useStyle() affects the whole application, so plain Fusion is put back to keep one test's
    // metrics out of another.
    void cleanupFunction() override { QApplication::setStyle(QStringLiteral("Fusion")); }

private slots:
    // --- Spacing and the form layout ---

    void spacing_data()
    {
        // Small is half the style's vertical spacing, normal is the spacing itself and large is
        // three times it. With 5, half is 2.5 and becomes 3, while the negative half becomes -3.
        QTest::addColumn<int>("styleSpacing");
        QTest::addColumn<int>("small");
        QTest::addColumn<int>("normal");
        QTest::addColumn<int>("large");
        QTest::addColumn<int>("negativeHalf");
        QTest::newRow("6") << 6 << 3 << 6 << 18 << -3;
        QTest::newRow("5: halves round away from zero") << 5 << 3 << 5 << 15 << -3;
        QTest::newRow("0") << 0 << 0 << 0 << 0 << 0;
    }

    void spacing()
    {
        QFETCH(int, styleSpacing);
        useStyle(styleSpacing, -1);
        QTEST(Spacing::small(), "small");
        QTEST(Spacing::normal(), "normal");
        QTEST(Spacing::large(), "large");
        QTEST(Spacing::relative(-0.5), "negativeHalf");
        // A marker meaning "leave the layout's value alone", so it does not depend on the style.
        QCOMPARE(Spacing::asParent(), -1);
    }

    // Nothing is kept from an earlier style: a font or style change reaches
    // the next layout built.
    void spacingFollowsTheStyle()
    {
        useStyle(6, -1);
        QCOMPARE(Spacing::normal(), 6);
        useStyle(9, -1);
        QCOMPARE(Spacing::normal(), 9);
        // Three times 9. A value kept from the first style would give 18.
        QCOMPARE(Spacing::large(), 27);
    }

    void formLayout()
    {
        useStyle(6, -1);
        // The layout comes without a parent, so the test has to own it.
        std::unique_ptr<QFormLayout> layout(OB::WidgetUtils::createFormLayout());
        QVERIFY(!layout->parent());
        // The horizontal gap is the large spacing, 3 * 6 = 18, and the vertical one the normal
        // spacing.
        QCOMPARE(layout->horizontalSpacing(), 18);
        QCOMPARE(layout->verticalSpacing(), 6);
        QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    }

    // --- Clearing layouts ---

    void clearLayoutWithNestedLayout()
    {
        QWidget host;
        auto* outer = new QVBoxLayout(&host);
        // The guards turn null when their objects are deleted. No event loop runs before they are
        // checked, so a deferred deletion would fail the test.
        QPointer<QWidget> first = namedWidget("first", &host);
        outer->addWidget(first);
        auto* nested = new QHBoxLayout();
        QPointer<QLayout> nestedGuard = nested;
        outer->addLayout(nested);
        QPointer<QWidget> left = namedWidget("left", &host);
        QPointer<QWidget> right = namedWidget("right", &host);
        nested->addWidget(left);
        // Stretches and fixed spacings are items with neither widget nor layout; they have to be
        // cleared as well for the count to reach zero.
        nested->addStretch(1);
        nested->addWidget(right);
        outer->addSpacing(4);

        OB::WidgetUtils::clearLayout(outer);

        QCOMPARE(outer->count(), 0);
        // The layout passed in survives and stays installed on its host; only its contents go,
        // including the nested layout.
        QCOMPARE(host.layout(), outer);
        QVERIFY(!first);
        QVERIFY(!left);
        QVERIFY(!right);
        QVERIFY(!nestedGuard);
        QVERIFY(host.findChildren<QWidget*>().isEmpty());

        // The emptied layout takes new rows as before.
        outer->addWidget(namedWidget("again", &host));
        QCOMPARE(widgetNames(outer), QStringList{"again"});
    }

    // The overload for a widget goes further than the one for a layout: it deletes the widget's
    // layout too. Qt does not install a second layout on a widget that still has one, so this
    // makes room for a different kind.
    void clearLayoutOfWidget()
    {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        QPointer<QLayout> layoutGuard = layout;
        QPointer<QWidget> child = namedWidget("child", &host);
        layout->addWidget(child);

        OB::WidgetUtils::clearLayout(&host);

        QVERIFY(!layoutGuard);
        QVERIFY(!host.layout());
        QVERIFY(!child);
        // A widget may take a new layout afterwards.
        new QHBoxLayout(&host);
        QVERIFY(host.layout());
    }

    void clearLayoutOfNothing()
    {
        // The casts choose the overload, since a bare nullptr would fit both. Null arguments, a
        // widget without a layout and an empty layout must all be harmless.
        OB::WidgetUtils::clearLayout(static_cast<QLayout*>(nullptr));
        OB::WidgetUtils::clearLayout(static_cast<QWidget*>(nullptr));
        QWidget bare;
        OB::WidgetUtils::clearLayout(&bare);
        QVERIFY(!bare.layout());
        // Lives on the stack, so clearing must not delete the layout itself.
        QVBoxLayout empty;
        OB::WidgetUtils::clearLayout(&empty);
        QCOMPARE(empty.count(), 0);
    }

    // --- Box ---

    void boxMarginsAndSpacing_data()
    {
        // -1 keeps what the layout already has, which capture of the preset values 1, 2, 3, 4 and
        // 7 shows. Zero is a real value, and margin and spacing are decided independently.
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<int>("layoutSpacing");
        QTest::newRow("as parent") << -1 << -1 << QMargins(1, 2, 3, 4) << 7;
        QTest::newRow("zero") << 0 << 0 << QMargins(0, 0, 0, 0) << 0;
        QTest::newRow("set") << 5 << 11 << QMargins(5, 5, 5, 5) << 11;
        QTest::newRow("margin only") << 2 << -1 << QMargins(2, 2, 2, 2) << 7;
    }

    void boxMarginsAndSpacing()
    {
        QFETCH(int, margin);
        QFETCH(int, spacing);
        QHBoxLayout layout;
        layout.setContentsMargins(1, 2, 3, 4);
        layout.setSpacing(7);
        // The constructor applies the margin and spacing to the layout at once; no widget has to
        // be added first.
        Box box(&layout, margin, spacing);
        QTEST(layout.contentsMargins(), "margins");
        QTEST(layout.spacing(), "layoutSpacing");
        QCOMPARE(box.layout(), &layout);
    }

    // Prepending puts each widget in front of all the others, so A, B, C added before "x" end up
    // as C, B, A, x.
    void boxOrder_data()
    {
        QTest::addColumn<bool>("prepend");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("append") << false << QStringList{"x", "A", "B", "C"};
        QTest::newRow("prepend") << true << QStringList{"C", "B", "A", "x"};
    }

    void boxOrder()
    {
        QFETCH(bool, prepend);
        QWidget host;
        auto* layout = new QHBoxLayout(&host);
        layout->addWidget(namedWidget("x", &host));
        Box box(layout, Spacing::asParent(), Spacing::asParent());
        box.setPrepend(prepend);
        // The null widget in the chain must leave no item behind, and the widgets after it must
        // still be added.
        box << namedWidget("A", &host) << nullptr << namedWidget("B", &host) << namedWidget("C", &host);
        QTEST(widgetNames(layout), "order");
        for (int i = 0; i < layout->count(); ++i) {
            // Widgets added through the box get no stretch and no special alignment.
            QCOMPARE(layout->stretch(i), 0);
            QCOMPARE(layout->itemAt(i)->alignment(), Qt::Alignment());
        }
    }

    // --- Input helpers ---

    void buttonOrder_data()
    {
        // True stands for the layouts in which the helper reports a right-to-left button order.
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("Windows") << int(QDialogButtonBox::WinLayout) << false;
        QTest::newRow("macOS") << int(QDialogButtonBox::MacLayout) << true;
        QTest::newRow("KDE") << int(QDialogButtonBox::KdeLayout) << false;
        QTest::newRow("GNOME") << int(QDialogButtonBox::GnomeLayout) << true;
        QTest::newRow("Android") << int(QDialogButtonBox::AndroidLayout) << true;
    }

    void buttonOrder()
    {
        QFETCH(int, layout);
        // -1 leaves Fusion's spacing alone, so only the button layout differs between rows.
        useStyle(-1, layout);
        QTEST(OB::GuiUtils::rightToLeftButtonOrder(), "rightToLeft");
    }

    // Keypad and group switch do not count as modifiers held by the user, so an arrow on the
    // keypad passes as a plain key. They do not hide a real one either: keypad with Shift is
    // false.
    void hasNoModifier_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("none");
        QTest::newRow("none") << Qt::KeyboardModifiers() << true;
        QTest::newRow("keypad") << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("group switch") << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << true;
        QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("control") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("alt") << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        QTest::newRow("meta") << Qt::KeyboardModifiers(Qt::MetaModifier) << false;
        QTest::newRow("keypad and shift") << (Qt::KeypadModifier | Qt::ShiftModifier) << false;
    }

    void hasNoModifier()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_Down, modifiers);
        QTEST(OB::GuiUtils::hasNoModifier(&event), "none");
    }

    // An angle of 120 scales to 25 pixels. So -60 gives -12.5, rounded to -13, 15 gives 3.125,
    // rounded to 3, and 2 gives about 0.4, which is lost.
    void wheelDelta_data()
    {
        QTest::addColumn<QPoint>("pixelDelta");
        QTest::addColumn<QPoint>("angleDelta");
        QTest::addColumn<QPoint>("delta");
        QTest::newRow("one step down") << QPoint() << QPoint(0, 120) << QPoint(0, 25);
        QTest::newRow("half step up") << QPoint() << QPoint(0, -60) << QPoint(0, -13);
        QTest::newRow("half step right") << QPoint() << QPoint(60, 0) << QPoint(13, 0);
        QTest::newRow("both axes") << QPoint() << QPoint(-120, 240) << QPoint(-25, 50);
        QTest::newRow("fine step") << QPoint() << QPoint(0, 15) << QPoint(0, 3);
        QTest::newRow("tiny step") << QPoint() << QPoint(2, -2) << QPoint(0, 0);
        // A pixel delta is used as it is and the angle is then ignored, even if the two disagree.
        QTest::newRow("pixels win") << QPoint(3, -7) << QPoint(0, 120) << QPoint(3, -7);
        QTest::newRow("pixels without angle") << QPoint(-40, 0) << QPoint() << QPoint(-40, 0);
    }

    void wheelDelta()
    {
        QFETCH(QPoint, pixelDelta);
        QFETCH(QPoint, angleDelta);
        const QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                                Qt::NoScrollPhase, false);
        QTEST(OB::GuiUtils::wheelDelta(&event), "delta");
    }

    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance: white and black give
    // 1.05 / 0.05 = 21. Swapping the colours must not change it, and equal colours give 1.
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");  // as the accessibility guidelines' own examples give it
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same") << QColor(0x3a, 0x3d, 0x41) << QColor(0x3a, 0x3d, 0x41) << 1.0;
        QTest::newRow("grey 767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.00;
    }

    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        const double measured = OB::GuiUtils::contrastRatio(a, b);
        // The expected ratios have two decimals, so half of the last digit is allowed.
        QVERIFY2(std::abs(measured - ratio) < 0.005, qPrintable(QString::number(measured, 'f', 4)));
    }

    // --- Fixed height ---

    void fixedHeightFollowsHeightForWidth()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(QStringLiteral("A long text that wraps onto several lines when the window is "
                                                "narrow and needs fewer lines when it is wide again."),
                                 &window);
        // Word wrap is what makes the label's height, and with it the window's, depend on the
        // width.
        label->setWordWrap(true);
        layout->addWidget(label);
        OB::FixedHeightHelper::install(&window);
        // The helper is found among the window's children, so the window owns it and no pointer is
        // returned or kept.
        auto* helper = window.findChild<OB::FixedHeightHelper*>();
        QVERIFY(helper);
        QCOMPARE(helper->window(), &window);

        // Both heights are asked for before any request is handled, so they are not affected by a
        // height already fixed.
        const int narrowHeight = window.heightForWidth(150);
        const int wideHeight = window.heightForWidth(900);
        QVERIFY(narrowHeight > wideHeight);

        window.resize(150, 20);
        QEvent request(QEvent::LayoutRequest);
        // Sent directly because the window is never shown and the test runs no event loop. The
        // helper reacts to this request, and minimum and maximum height become equal.
        QApplication::sendEvent(&window, &request);
        QCOMPARE(window.height(), narrowHeight);
        QCOMPARE(window.minimumHeight(), narrowHeight);
        QCOMPARE(window.maximumHeight(), narrowHeight);

        // The height is still fixed for the narrow width here; the next request has to release it
        // and set the smaller one.
        window.resize(900, window.height());
        QApplication::sendEvent(&window, &request);
        QCOMPARE(window.height(), wideHeight);
        QCOMPARE(window.maximumHeight(), wideHeight);
    }

    // With a content whose height does not depend on the width, the size hint decides. The
    // starting height of 300 must shrink to it at both widths.
    void fixedHeightWithoutHeightForWidth()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new OB::LineEdit(&window));
        OB::FixedHeightHelper::install(&window);
        QVERIFY(!window.hasHeightForWidth());

        for (const int width : {120, 600}) {
            window.resize(width, 300);
            QEvent request(QEvent::LayoutRequest);
            QApplication::sendEvent(&window, &request);
            QCOMPARE(window.height(), window.sizeHint().height());
        }
    }

    void pixmapBounds_data()
    {
        // "matches" needs the pixmap to fit in the box and touch it on at least one side.
        // "atOrBigger" needs only one side to reach or pass its limit, so 100 x 51 is false for
        // the first and true for the second.
        QTest::addColumn<QSize>("pixmap");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("atOrBigger");

        // Box 100 x 50.
        QTest::newRow("width touches, height fits") << QSize(100, 30) << true << true;
        QTest::newRow("height touches, width fits") << QSize(60, 50) << true << true;
        QTest::newRow("exact") << QSize(100, 50) << true << true;
        QTest::newRow("smaller") << QSize(99, 49) << false << false;
        QTest::newRow("width touches, too high") << QSize(100, 51) << false << true;
        QTest::newRow("wider") << QSize(120, 10) << false << true;
    }

    void pixmapBounds()
    {
        QFETCH(QSize, pixmap);
        const QPixmap pm(pixmap);
        QTEST(OB::GuiUtils::matchesBoundary(pm, QSize(100, 50)), "matches");
        QTEST(OB::GuiUtils::atBoundaryOrBigger(pm, QSize(100, 50)), "atOrBigger");
    }

    void paintCenteredPixmap_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
    }

    // A 10 x 10 (logical) square in a 21 x 21 area at (2, 3): the half
    // difference 5.5 rounds away from zero to 6.
    void paintCenteredPixmap()
    {
        QFETCH(qreal, ratio);
        // At ratio 2 the pixmap has 20 x 20 pixels but still covers 10 x 10 logical units, so
        // centring by raw pixel size would put it in the wrong place.
        QPixmap square(QSize(10, 10) * ratio);
        square.setDevicePixelRatio(ratio);
        square.fill(Qt::red);
        QImage canvas(30, 30, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        {
            // The inner scope ends the painting before the canvas is read.
            QPainter painter(&canvas);
            OB::GuiUtils::paintCenteredPixmap(&painter, square, QRect(2, 3, 21, 21));
        }
        const QRgb red = qRgb(255, 0, 0);
        // The square starts at 2 + 6 = 8 and 3 + 6 = 9 and is ten wide, so its last pixel is at
        // 17, 18. The four checks after these look one pixel beyond each side.
        QCOMPARE(canvas.pixel(8, 9), red);
        QCOMPARE(canvas.pixel(17, 18), red);
        QVERIFY(canvas.pixel(7, 9) != red);
        QVERIFY(canvas.pixel(8, 8) != red);
        QVERIFY(canvas.pixel(18, 18) != red);
        QVERIFY(canvas.pixel(17, 19) != red);
    }
};

OB_GUI_TEST_MAIN(TestLayoutHelpers)

#include "tst_layouthelpers.moc"
