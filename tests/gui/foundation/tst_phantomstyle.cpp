#include "gui/foundation/guiutils.h"
#include "gui/foundation/phantomstyle.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"
#include "looktest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>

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

    // At a large font the room beside a button's text and the indicators of
    // check boxes and radio buttons grow with the line height; a normal font
    // keeps the base style's sizes. OB_GRAB_DIR keeps a picture for a look.
    void sizesFollowTheFont_data()
    {
        using OB::Test::Look;
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::scaledLook, Look{"16 pt", 1.0, 16},
                               Look{"20 pt", 1.0, 20}, OB::Test::largeFontLook, OB::Test::scaledLargeFontLook});
    }

    void sizesFollowTheFont()
    {
        OB_TAKE_LOOK();
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* check = new QCheckBox(QStringLiteral("Show hidden items"), &dialog);
        check->setChecked(true);
        auto* radio = new QRadioButton(QStringLiteral("Remember for folders"), &dialog);
        radio->setChecked(true);
        layout->addWidget(check);
        layout->addWidget(radio);
        auto* buttons = new QHBoxLayout();
        QList<QPushButton*> pushButtons;
        for (const QString& text : {QStringLiteral("Minimize"), QStringLiteral("Advanced"), QStringLiteral("OK")}) {
            pushButtons << new QPushButton(text, &dialog);
            buttons->addWidget(pushButtons.last());
        }
        layout->addLayout(buttons);
        auto* combo = new QComboBox(&dialog);
        combo->addItems({QStringLiteral("Overwrite items in the right folder"), QStringLiteral("Skip")});
        layout->addWidget(combo);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(OB::Test::keepGrab(dialog.grab(), QStringLiteral("phantom"), look));

        const QFontMetrics metrics(dialog.font());
        const int line = metrics.height();
        const QStyle* style = dialog.style();
        for (QPushButton* button : std::as_const(pushButtons)) {
            const int room = (button->sizeHint().width() - metrics.size(Qt::TextShowMnemonic, button->text()).width()) / 2;
            // Half a line at each side: the text keeps off the edges at any font and scale.
            QVERIFY2(room >= line / 2 - 1, qPrintable(QStringLiteral("%1: %2 beside a text of line height %3")
                                                      .arg(button->text()).arg(room).arg(line)));
        }
        for (const auto metric : {QStyle::PM_IndicatorWidth, QStyle::PM_IndicatorHeight})
            QVERIFY(style->pixelMetric(metric, nullptr, check) * 3 >= line * 2);
        for (const auto metric : {QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_ExclusiveIndicatorHeight})
            QVERIFY(style->pixelMetric(metric, nullptr, radio) * 3 >= line * 2);
        QVERIFY(check->sizeHint().width() >= metrics.horizontalAdvance(check->text()) + line * 2 / 3);
        // A combo box's arrow grows with the font, and its longest choice
        // ends before the arrow.
        QStyleOptionComboBox comboOption;
        comboOption.initFrom(combo);
        comboOption.rect = QRect(QPoint(0, 0), combo->sizeHint());
        comboOption.subControls = QStyle::SC_All;
        const QRect arrow = style->subControlRect(QStyle::CC_ComboBox, &comboOption, QStyle::SC_ComboBoxArrow, combo);
        const QRect field =
            style->subControlRect(QStyle::CC_ComboBox, &comboOption, QStyle::SC_ComboBoxEditField, combo);
        QVERIFY2(arrow.width() * 3 >= line * 2,
                 qPrintable(QStringLiteral("arrow %1 wide, line %2").arg(arrow.width()).arg(line)));
        QVERIFY(field.right() < arrow.left());
        QVERIFY(field.width() >= metrics.horizontalAdvance(combo->itemText(0)));

        if (look.pointSize == 0) {
            std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
            QPushButton plain(pushButtons.first()->text());
            QCheckBox plainCheck(check->text());
            plain.setStyle(fusion.get());
            plainCheck.setStyle(fusion.get());
            QCOMPARE(pushButtons.first()->sizeHint().height(), plain.sizeHint().height());
            QVERIFY(pushButtons.first()->sizeHint().width() >= plain.sizeHint().width());
            QCOMPARE(check->sizeHint(), plainCheck.sizeHint());
            QComboBox plainCombo;
            plainCombo.addItems({combo->itemText(0), combo->itemText(1)});
            plainCombo.setStyle(fusion.get());
            QCOMPARE(combo->sizeHint(), plainCombo.sizeHint());
        }
    }

    void focusStandsOut_data()
    {
        OB::Test::addThemeRows();
    }

    // Where the keyboard is can be seen in every shipped theme: the outline
    // of the focused field or button stands out from the window around it
    // and from its own inside as a line must (3:1), also when the selection
    // colour it derives from is light enough for names to be read on it.
    void focusStandsOut()
    {
        QFETCH(QString, theme);
        QVERIFY(Preferences::applyTheme(theme));
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* edit = new QLineEdit(QStringLiteral("/home/user/"), &dialog);
        auto* button = new QPushButton(QStringLiteral("Use source location"), &dialog);
        auto* other = new QPushButton(QStringLiteral("Cancel"), &dialog);
        layout->addWidget(edit);
        layout->addWidget(button);
        layout->addWidget(other);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QColor window = dialog.palette().color(QPalette::Window);
        for (QWidget* focused : {static_cast<QWidget*>(edit), static_cast<QWidget*>(button)}) {
            focused->setFocus();
            QVERIFY(focused->hasFocus());
            const QImage image = dialog.grab().toImage();
            QVERIFY(OB::Test::keepGrab(QPixmap::fromImage(image),
                                       QStringLiteral("focus-%1-%2").arg(theme, focused->metaObject()->className()),
                                       OB::Test::plainLook));
            // The middle of the left edge: the outline, then the inside past its glow.
            const QRect area = focused->geometry();
            const int middle = area.center().y();
            const QColor line = image.pixelColor(area.left(), middle);
            const QColor inside = image.pixelColor(area.left() + 3, middle);
            const double least =
                std::min(OB::GuiUtils::contrastRatio(line, window), OB::GuiUtils::contrastRatio(line, inside));
            QVERIFY2(least >= 3.0, qPrintable(QStringLiteral("%1: outline %2 between %3 and %4, contrast %5")
                                                  .arg(focused->metaObject()->className(), line.name(), window.name(),
                                                       inside.name())
                                                  .arg(least, 0, 'f', 2)));
        }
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
