/*
 * Checks elided labels, icon labels, a multi-line edit and a form widget. The elision tests never
 * show their label: they resize it and then call updateElidedText() themselves before reading what
 * it displays. Expected sizes are computed from the font metrics at run time, so no pixel width of
 * a text is written down. Some tests change preferences, the palette or the font, which apply to
 * the whole application and not just to the widget under test.
 */
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/iconlabel.h"
#include "gui/foundation/multilineedit.h"
#include "gui/foundation/phantomstyle.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using OB::ElidedLabel;
using OB::Preferences;

namespace {

// Narrows the label until it shows exactly the wanted text.
bool narrowTo(ElidedLabel& label, const QString& shown)
{
    // The width that yields a given text depends on the font, so it is searched for pixel by pixel
    // from 400 down. The double height leaves room for the rows with two lines.
    for (int width = 400; width > 0; --width) {
        label.resize(width, label.sizeHint().height() * 2);
        // A hidden widget gets no resize event until it is shown, so the elision has to be brought
        // up to date by hand.
        label.updateElidedText();
        if (label.elidedText() == shown)
            return true;
    }
    // No width gave the wanted text. The label is left one pixel wide, and the caller reports the
    // text it shows then.
    return false;
}

}

class TestLabels : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void copyText_data();
    void copyText();
    void toolTipFollowsElision();
    void elideModeFixedAtConstruction();
    void minimumWidthShowsOnlyAnEllipsis();
    void sizeHintsFollowTextAndFont();
    void iconLabelClicks_data();
    void iconLabelClicks();
    void styledIconFollowsPaletteAndFont();
    void multilineEditPassesTab();
    void formWidgetRows();
};

// The selection is made in the shortened text, but the copy comes from the full one. In "abc…hij"
// the ellipsis stands for "defg", so selecting "c…h" copies "cdefgh".
void TestLabels::copyText_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("shown");
    // The selected part of the text shown; empty for no selection.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("copied");

    // The ellipsis is a single character here, so it counts as one position in the shown text.
    const QString e(QChar(0x2026));
    // Without a selection the whole text is copied, not the shortened one.
    QTest::newRow("no selection") << "abcdefghij" << "abc" + e + "hij" << "" << "abcdefghij";
    QTest::newRow("across the ellipsis") << "abcdefghij" << "abc" + e + "hij" << "c" + e + "h" << "cdefgh";
    QTest::newRow("before the ellipsis") << "abcdefghij" << "abc" + e + "hij" << "ab" << "ab";
    QTest::newRow("after the ellipsis") << "abcdefghij" << "abc" + e + "hij" << "ij" << "ij";
    QTest::newRow("the ellipsis alone") << "abcdefghij" << "abc" + e + "hij" << e << "defg";
    QTest::newRow("second line elided")
        << "abc\nabcdefghij" << "abc\nabc" + e + "hij" << "bc\nabc" + e + "h" << "bc\nabcdefgh";
    // Positions after an ellipsis are shifted: "j" is at 6 in the shown text but at 9 in the full
    // one, as four hidden characters take the place of one. The shift carries over into the next
    // line.
    QTest::newRow("after the ellipsis of the first line")
        << "abcdefghij\nxyz" << "abc" + e + "hij\nxyz" << "j\nx" << "j\nx";
    QTest::newRow("nothing elided") << "abc" << "abc" << "bc" << "bc";
}

void TestLabels::copyText()
{
    QFETCH(QString, full);
    QFETCH(QString, shown);
    QFETCH(QString, selected);
    QFETCH(QString, copied);

    ElidedLabel label(full, Qt::ElideMiddle, nullptr);
    // Has to come before the selection, whose positions refer to the shortened text.
    QVERIFY2(narrowTo(label, shown), qPrintable(label.elidedText()));
    if (!selected.isEmpty()) {
        // For "c…h" in "abc…hij" this gives start 2 and length 3.
        const int start = int(shown.indexOf(selected));
        QVERIFY(start >= 0);
        label.setSelection(start, int(selected.size()));
        QVERIFY(label.hasSelectedText());
    }
    // Keeps text copied by an earlier row from passing for this row's result.
    QApplication::clipboard()->clear();
    label.copyTextToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

void TestLabels::toolTipFollowsElision()
{
    ElidedLabel label(QStringLiteral("/home/user/a rather long folder name/file.txt"), Qt::ElideMiddle, nullptr);
    // Ten pixels more than the hint, so the full text fits with room to spare.
    label.resize(label.sizeHint().width() + 10, label.sizeHint().height());
    label.updateElidedText();
    QVERIFY(!label.isElided());
    QCOMPARE(label.toolTip(), QString());

    label.resize(60, label.height());
    label.updateElidedText();
    QVERIFY(label.isElided());
    QCOMPARE(label.toolTip(), label.text());

    // Switching the automatic tooltip off removes the one already set, although the label is still
    // elided.
    label.setAutomaticToolTip(false);
    QCOMPARE(label.toolTip(), QString());
}

// The constructor without a mode reads the preference once. A later change reaches new labels,
// while an existing one keeps the mode it started with.
void TestLabels::elideModeFixedAtConstruction()
{
    Preferences::textElideMode.setValue(Qt::ElideLeft);
    ElidedLabel label(QStringLiteral("text"), nullptr);
    Preferences::textElideMode.setValue(Qt::ElideRight);
    QCOMPARE(label.elideMode(), Qt::ElideLeft);
    QCOMPARE(ElidedLabel(QStringLiteral("text"), nullptr).elideMode(), Qt::ElideRight);
}

void TestLabels::minimumWidthShowsOnlyAnEllipsis()
{
    ElidedLabel label(QStringLiteral("a long text that is elided"), Qt::ElideRight, nullptr);
    // Measured with three dots rather than the ellipsis character, plus two pixels. The label's
    // own text has no part in it.
    QCOMPARE(label.minimumSizeHint().width(), label.fontMetrics().horizontalAdvance(QStringLiteral("...")) + 2);
    QCOMPARE(label.minimumSizeHint().height(), Preferences::baseWidgetHeight());
}

void TestLabels::sizeHintsFollowTextAndFont()
{
    ElidedLabel label(QStringLiteral("name"), Qt::ElideRight, nullptr);
    // Captures the label by reference and reads its metrics at each call, so after setFont() the
    // same helper expects the larger width. The height comes from Preferences, not from the label.
    const auto expected = [&label](const QString& text) {
        return QSize(label.fontMetrics().horizontalAdvance(text) + 2, Preferences::baseWidgetHeight());
    };
    QCOMPARE(label.sizeHint(), expected(QStringLiteral("name")));
    label.setText(QStringLiteral("a longer name"));
    QCOMPARE(label.sizeHint(), expected(QStringLiteral("a longer name")));

    QFont big = label.font();
    // Relies on a font sized in points, as pointSizeF() is -1 for one sized in pixels.
    big.setPointSizeF(big.pointSizeF() * 3);
    label.setFont(big);
    QCOMPARE(label.sizeHint(), expected(QStringLiteral("a longer name")));
    QCOMPARE(label.minimumSizeHint(), expected(QStringLiteral("...")));
}

// Only the left button makes a click signal; the other buttons are expected to give none.
void TestLabels::iconLabelClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left") << Qt::LeftButton << 1;
    QTest::newRow("right") << Qt::RightButton << 0;
    QTest::newRow("middle") << Qt::MiddleButton << 0;
}

void TestLabels::iconLabelClicks()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, clicks);
    OB::IconLabel label(nullptr);
    label.setIcon(QStyle::SP_MessageBoxWarning, 2);
    QSignalSpy clicked(&label, &OB::IconLabel::clicked);
    QTest::mouseClick(&label, button);
    QCOMPARE(clicked.size(), clicks);
}

// The icon is drawn in the palette's text colour and sized by the font height, so it has to be
// made again when either changes.
void TestLabels::styledIconFollowsPaletteAndFont()
{
    OB::IconLabel label(nullptr);
    label.setStyledIcon(QStringLiteral("help.svg"), 1);
    const QImage before = label.pixmap().toImage();
    // A null image would make the comparison after the palette change pass without proving
    // anything.
    QVERIFY(!before.isNull());
    QCOMPARE(label.pixmap().width(), Preferences::fontHeight());

    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Text, Qt::red);
    QApplication::setPalette(palette);
    // Lets change events still in the queue reach the label before its pixmap is read.
    QCoreApplication::processEvents();
    QVERIFY(label.pixmap().toImage() != before);

    // The width before the font grows, kept to show that the pixmap really got larger.
    const int smaller = label.pixmap().width();
    Preferences::setFontPointSize(QApplication::font().pointSize() * 2);
    QCoreApplication::processEvents();
    QVERIFY(label.pixmap().width() > smaller);
    QCOMPARE(label.pixmap().width(), Preferences::fontHeight());
}

void TestLabels::multilineEditPassesTab()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new OB::MultilineEdit(&window);
    // Created after the edit, which makes it the next widget in the tab order.
    auto* next = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    edit->setPlainText(QStringLiteral("text"));
    // A text edit normally inserts a tab character here. The unchanged text and the moved focus
    // together show that the key went to focus navigation.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->toPlainText(), QStringLiteral("text"));
    QVERIFY(next->hasFocus());
    // A property that was never set converts to false, so this passes only if the edit carries it.
    QCOMPARE(edit->property(OB::PhantomStyle::focusFrameProperty()).toBool(), true);
}

void TestLabels::formWidgetRows()
{
    OB::FormWidget form(nullptr);
    auto* field = new QLineEdit(&form);
    form.addRow(QStringLiteral("Name:"), field);
    // The label is made by the form from a plain string. The cast gives null for any other label
    // class, so the check below also proves the type.
    auto* label = qobject_cast<OB::FormLabel*>(form.layout()->labelForField(field));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Name:"));
    QCOMPARE(form.focusPolicy(), Qt::NoFocus);
}

OB_GUI_TEST_MAIN(TestLabels)
#include "tst_labels.moc"
