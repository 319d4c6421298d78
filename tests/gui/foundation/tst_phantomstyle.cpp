#include "gui/foundation/phantomstyle.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyleFactory>

using OB::PhantomStyle;
using OB::Preferences;

namespace {

QImage grabButton(double rounding)
{
    Preferences::setRoundedButtons(rounding);
    QPushButton button(QStringLiteral("OK"));
    button.resize(100, Preferences::baseWidgetHeight());
    return button.grab().toImage();
}

// How far apart two colours are, summed over the channels.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
         + std::abs(a.alpha() - b.alpha());
}

}

class PhantomStyleTest : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void createdByName()
    {
        QVERIFY(QStyleFactory::keys().contains(PhantomStyle::styleName(), Qt::CaseInsensitive));
        std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("phantommodern")));
        QVERIFY(qobject_cast<PhantomStyle*>(style.get()));
        // Loading the preferences made it the application's style.
        QVERIFY(qobject_cast<PhantomStyle*>(QApplication::style()));
    }

    void standardPaletteIsComplete()
    {
        PhantomStyle style;
        const QPalette palette = style.standardPalette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                if (role == QPalette::NoRole)
                    continue;
                QVERIFY2(palette.isBrushSet(group, QPalette::ColorRole(role)), qPrintable(QString::number(role)));
            }
        }
        // Light: dark text on a light base.
        QVERIFY(palette.color(QPalette::Base).lightness() > 200);
        QVERIFY(palette.color(QPalette::Text).lightness() < 80);
    }

    // The rounding is read when the button is painted.
    void roundedCorners()
    {
        const QImage square = grabButton(0.0);
        const QImage round = grabButton(0.5);
        const int h = square.height();
        const int w = square.width();
        // Inside the button both are filled alike; at the corner only the
        // square button has its outline.
        QCOMPARE(round.pixelColor(w / 2, h / 2), square.pixelColor(w / 2, h / 2));
        const QColor outline = square.pixelColor(w / 2, 0);
        // The square corner is drawn in the outline, the rounded one is not.
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, h - 1)}) {
            const int squareOff = distance(square.pixelColor(corner), outline);
            const int roundOff = distance(round.pixelColor(corner), outline);
            QVERIFY2(squareOff < 60 && roundOff > 120, qPrintable(QStringLiteral("%1 %2").arg(squareOff).arg(roundOff)));
        }
    }

    void noMinimumWidth()
    {
        QPushButton plain(QStringLiteral("A"));
        QPushButton narrow(QStringLiteral("A"));
        narrow.setProperty(PhantomStyle::noMinWidthProperty(), true);
        QVERIFY(narrow.sizeHint().width() < plain.sizeHint().width());
    }

    void noBorderRadius()
    {
        Preferences::setRoundedButtons(0.5);
        QPushButton button(QStringLiteral("OK"));
        button.resize(100, Preferences::baseWidgetHeight());
        const QImage round = button.grab().toImage();
        button.setProperty(PhantomStyle::noBorderRadiusProperty(), true);
        const QImage square = button.grab().toImage();
        QVERIFY(distance(square.pixelColor(0, 0), round.pixelColor(0, 0)) > 40);
    }

    // The same order of dialog buttons on every desktop.
    void dialogButtonOrder()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        box.resize(300, 50);
        box.show();
        QVERIFY(box.button(QDialogButtonBox::Ok)->x() < box.button(QDialogButtonBox::Cancel)->x());
    }
};

OB_GUI_TEST_MAIN(PhantomStyleTest)

#include "tst_phantomstyle.moc"
