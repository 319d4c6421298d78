/*
 * Checks the single-line widgets in four respects: the height they share, their width hints, the
 * width equalizer that joins buttons, and the Down key in the combo box. Expected sizes are
 * computed while the test runs, from Preferences, font metrics or a plain Qt widget, so the checks
 * do not depend on one font or style. Preferences and the application font are shared by the whole
 * process, so a test that changes one reads the expected value again before it compares. Most
 * widgets are children of a parent or form on the stack, which deletes them at the end of the
 * test.
 */
#include "gui/foundation/checkbox.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/linetoolbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"

#include "guitestmain.h"
#include "looktest.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPointer>

#include <memory>

using OB::Preferences;

namespace {

// The line widgets by name, so that one table covers them all.
QWidget* makeLineWidget(const QString& kind, QWidget* parent)
{
    // The names must match the rows of heights_data() letter for letter. A name without a branch
    // ends at nullptr, and heights() fails on that before it uses the pointer.
    if (kind == QLatin1String("LineEdit"))
        return new OB::LineEdit(parent);
    if (kind == QLatin1String("LineLabel"))
        return new OB::LineLabel(QStringLiteral("Name:"), parent);
    if (kind == QLatin1String("LineComboBox")) {
        auto* combo = new OB::LineComboBox(parent);
        combo->addItems({QStringLiteral("alpha"), QStringLiteral("beta")});
        return combo;
    }
    if (kind == QLatin1String("LinePushButton"))
        return new OB::LinePushButton(QStringLiteral("Browse"), parent);
    if (kind == QLatin1String("AlignedLinePushButton")) {
        // Made without a parent and given one right after, so that the caller's parent owns it
        // like the other kinds.
        auto* button = new OB::AlignedLinePushButton();
        button->setParent(parent);
        button->setText(QStringLiteral("DejaVu Sans, 10"));
        return button;
    }
    if (kind == QLatin1String("LineToolButton"))
        return new OB::LineToolButton(parent);
    if (kind == QLatin1String("CheckBox"))
        return new OB::CheckBox(QStringLiteral("Hidden items"), parent);
    return nullptr;
}

// Only has to give an icon that is not null. The width test adds Preferences::actionIconSize() for
// it, not the 16 pixels of this pixmap.
QIcon someIcon()
{
    QPixmap pixmap(16, 16);
    // A new QPixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

}

// A slot whose name ends in _data fills the table for the slot of the same name, which Qt Test
// then runs once for each row. Column names and types are matched at run time, so a column and its
// QFETCH must be changed together.
class TestLineWidgets : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    // --- Heights ---

    void heights_data()
    {
        QTest::addColumn<QString>("kind");
        // The kind is both the row name shown in a failure and the value that makeLineWidget()
        // compares.
        for (const char* kind : {"LineEdit", "LineLabel", "LineComboBox", "LinePushButton", "AlignedLinePushButton",
                                 "LineToolButton", "CheckBox"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // The height is read at every size hint, so a margin or font change
    // reaches widgets that exist already.
    void heights()
    {
        QFETCH(QString, kind);
        QWidget parent;
        // One widget lives through both changes below. Making a new one after each change would
        // not show that existing widgets follow.
        QWidget* widget = makeLineWidget(kind, &parent);
        QVERIFY(widget);

        const int before = Preferences::baseWidgetHeight();
        QCOMPARE(widget->sizeHint().height(), before);
        QCOMPARE(widget->minimumSizeHint().height(), before);

        // The spacing counts twice in the base height, so 7 more makes the widget 14 higher.
        Preferences::textSpacing.setValue(Preferences::textSpacing.value() + 7);
        const int widerMargins = Preferences::baseWidgetHeight();
        QCOMPARE(widerMargins, before + 14);
        QCOMPARE(widget->sizeHint().height(), widerMargins);
        QCOMPARE(widget->minimumSizeHint().height(), widerMargins);

        QFont font = QApplication::font();
        // The doubling needs an application font sized in points, as pointSize() gives -1 for a
        // font sized in pixels.
        font.setPointSize(font.pointSize() * 2);
        Preferences::setApplicationFont(font);
        const int largerFont = Preferences::baseWidgetHeight();
        // How much a font grows depends on its metrics, so only the direction is checked here. The
        // exact height then comes from Preferences.
        QVERIFY(largerFont > widerMargins);
        QCOMPARE(widget->sizeHint().height(), largerFont);
        QCOMPARE(widget->minimumSizeHint().height(), largerFont);
    }

    // The rows of a form built from line widgets are all one height, also
    // after a margin change and a new layout pass.
    void formRowsShareOneHeight()
    {
        QWidget form;
        QFormLayout* layout = OB::WidgetUtils::createFormLayout();
        form.setLayout(layout);
        layout->addRow(new OB::LineLabel(QStringLiteral("Name:"), &form), new OB::LineEdit(&form));
        auto* combo = new OB::LineComboBox(&form);
        combo->addItem(QStringLiteral("Mode"));
        layout->addRow(new OB::LineLabel(QStringLiteral("Mode:"), &form), combo);
        layout->addRow(new OB::LineLabel(QStringLiteral("Font:"), &form),
                       new OB::LinePushButton(QStringLiteral("Choose"), &form));
        // A row added with a single widget spans both columns and has no label.
        layout->addRow(new OB::CheckBox(QStringLiteral("Hidden items"), &form));

        // The second pass changes the spacing under a form that is already laid out, so it also
        // covers the change from 0 to 6.
        for (const int spacing : {0, 6}) {
            Preferences::textSpacing.setValue(spacing);
            // As the preferences do after a spacing change.
            for (QWidget* widget : QApplication::allWidgets())
                widget->updateGeometry();
            // The form is never shown, so nothing lays it out by itself. It takes its new
            // preferred size first, then activate() places the rows, and only then can the heights
            // be read.
            form.resize(form.sizeHint());
            layout->activate();
            // Direct children only, because a widget may hold inner widgets that need not have the
            // base height.
            const QList<QWidget*> children = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            // Three rows of a label and a field make six, and the check box is the seventh. The
            // count keeps the loop below from passing on an empty list.
            QCOMPARE(children.size(), 7);
            for (QWidget* child : children)
                QVERIFY2(child->height() == Preferences::baseWidgetHeight(), child->metaObject()->className());
        }
    }

    // A form as windows build it, at a device pixel ratio and with a large
    // font: every control of a row is one base height, rows do not overlap
    // and no text is cut. OB_GRAB_DIR keeps a picture of it for a look.
    void formAtScaleAndFont_data()
    {
        // One row for each look, so the whole form is built and checked anew for the plain, scaled
        // and large font cases.
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::scaledLook, OB::Test::largeFontLook});
    }

    void formAtScaleAndFont()
    {
        OB_TAKE_LOOK();

        QWidget form;
        QFormLayout* layout = OB::WidgetUtils::createFormLayout();
        form.setLayout(layout);
        auto* name = new OB::LineEdit(&form);
        name->setText(QStringLiteral("holiday photos"));
        auto* mode = new OB::LineComboBox(&form);
        mode->addItems({QStringLiteral("Remember for folders"), QStringLiteral("Do not remember")});
        mode->setCurrentIndex(0);
        auto* fontRow = new QHBoxLayout();
        // Has no parent yet. It becomes a child of the form when fontRow is added to the form's
        // layout, so the loop over the form's children checks it too.
        auto* chosen = new OB::AlignedLinePushButton();
        chosen->setText(QStringLiteral("DejaVu Sans, 10"));
        auto* pick = new OB::LineToolButton(&form);
        pick->setText(QStringLiteral("..."));
        // The stretch of 1 gives the spare width of the row to this button, while the tool button
        // keeps its preferred width.
        fontRow->addWidget(chosen, 1);
        fontRow->addWidget(pick);
        layout->addRow(new OB::LineLabel(QStringLiteral("Name:"), &form), name);
        layout->addRow(new OB::LineLabel(QStringLiteral("Sorting:"), &form), mode);
        layout->addRow(new OB::LineLabel(QStringLiteral("Font:"), &form), fontRow);
        layout->addRow(new OB::CheckBox(QStringLiteral("Show hidden items"), &form));
        auto* buttons = new QHBoxLayout();
        // Declared after the form, so it is destroyed first and the buttons outlive it for a
        // moment. buttonsOutliveTheirEqualizer() covers that order.
        OB::WidthEqualizer equalizer(&form);
        for (const QString& text : {QStringLiteral("OK"), QStringLiteral("Cancel")}) {
            auto* button = new OB::LinePushButton(text, &form);
            button->setWidthEqualizer(&equalizer);
            buttons->addWidget(button);
        }
        // The stretch goes in front of both buttons and takes the spare width, which moves them to
        // the end of the row.
        buttons->insertStretch(0);
        layout->addRow(buttons);
        form.resize(form.sizeHint());
        layout->activate();

        const QPixmap picture = form.grab();
        // grab() renders at the form's own device pixel ratio, so this shows that the scale of the
        // look is in effect.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("form"), look));

        const int height = Preferences::baseWidgetHeight();
        // Starts as a null rectangle, which intersects nothing, so the first row passes without a
        // case of its own.
        QRect previousRow;
        for (QWidget* child : form.findChildren<QWidget*>()) {
            // findChildren() also goes into the children, for example to the label inside the
            // aligned button. Widgets in the nested row layouts are still direct children of the
            // form, since a layout does not become the parent of its widgets.
            if (child->parentWidget() != &form)
                continue;
            const QByteArray what = child->metaObject()->className();
            QVERIFY2(child->height() == height, what.constData());
            // A control narrower than its minimum hint would have its content squeezed.
            QVERIFY2(child->width() >= child->minimumSizeHint().width(), what.constData());
            QVERIFY2(form.rect().contains(child->geometry()), what.constData());
        }
        for (int row = 0; row < layout->rowCount(); ++row) {
            QLayoutItem* field = layout->itemAt(row, QFormLayout::FieldRole);
            // The check box and the row of buttons span both columns, so the spanning role is
            // asked when the field role gives nothing.
            if (!field)
                field = layout->itemAt(row, QFormLayout::SpanningRole);
            const QRect rect = field->geometry();
            QVERIFY(!rect.intersects(previousRow));
            previousRow = rect;
        }
        auto* label = chosen->findChild<QLabel*>();
        // The aligned button shows its text in an inner label, so its own hints say nothing about
        // that text. The label needs at least its preferred width to show all of it.
        QVERIFY(label->width() >= label->sizeHint().width());

    }

    void pushButtonKeepsToolkitHeight()
    {
        QWidget parent;
        OB::PushButton button(QStringLiteral("Cancel"), &parent);
        // The reference has the same text and parent, so both buttons are measured under the same
        // style and font.
        QPushButton plain(QStringLiteral("Cancel"), &parent);
        QCOMPARE(button.sizeHint(), plain.sizeHint());
        // The line widgets follow this spacing, as heights() checks. This button must still match
        // a plain one after the change.
        Preferences::textSpacing.setValue(10);
        QCOMPARE(button.sizeHint().height(), plain.sizeHint().height());
        QCOMPARE(button.minimumSizeHint(), button.sizeHint());
    }

    // --- Widths ---

    void textFieldsAreTenCharactersWide()
    {
        QWidget parent;
        OB::LineEdit edit(&parent);
        // Ten times the average width, so with an average of 7 pixels the minimum is 70.
        const int tenCharacters = 10 * edit.fontMetrics().averageCharWidth();
        // Makes sure that the toolkit's own minimum is smaller. Otherwise the next check could
        // pass without the widget doing anything.
        QVERIFY(QLineEdit(&parent).minimumSizeHint().width() < tenCharacters);
        QCOMPARE(edit.minimumSizeHint().width(), tenCharacters);
        // The preferred width stays the toolkit's.
        QCOMPARE(edit.sizeHint().width(), QLineEdit(&parent).sizeHint().width());

        // The combo box's frame and arrow are wider than ten characters of the
        // application font, but not of a large font of its own.
        OB::LineComboBox combo(&parent);
        QComboBox plain(&parent);
        plain.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The larger of the two wins: the toolkit's minimum, which has room for frame and arrow,
        // or ten characters.
        QCOMPARE(combo.minimumSizeHint().width(), std::max(plain.minimumSizeHint().width(), tenCharacters));
        QFont large = combo.font();
        // At four times the size the characters outgrow the frame and arrow, so the other side of
        // the maximum is tested. Both boxes get the same font to stay comparable.
        large.setPointSize(large.pointSize() * 4);
        combo.setFont(large);
        plain.setFont(large);
        const int tenLargeCharacters = 10 * combo.fontMetrics().averageCharWidth();
        QVERIFY(plain.minimumSizeHint().width() < tenLargeCharacters);
        QCOMPARE(combo.minimumSizeHint().width(), tenLargeCharacters);
    }

    void pushButtonWidthHint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("icon");
        // Holds the text whose width counts: the mnemonic's ampersand is gone, a doubled one has
        // become one, and three spaces stand on each side. So "&Open" is measured as "   Open   ".
        QTest::addColumn<QString>("measured");
        // Without text there is no padding either, so the width is 0 and not that of six spaces.
        QTest::newRow("nothing") << QString() << false << QString();
        QTest::newRow("icon only") << QString() << true << QString();
        QTest::newRow("text") << QStringLiteral("Browse") << false << QStringLiteral("   Browse   ");
        QTest::newRow("mnemonic") << QStringLiteral("&Open") << false << QStringLiteral("   Open   ");
        QTest::newRow("doubled ampersand") << QStringLiteral("A && B") << false << QStringLiteral("   A & B   ");
        QTest::newRow("text and icon") << QStringLiteral("&Open") << true << QStringLiteral("   Open   ");
    }

    void pushButtonWidthHint()
    {
        QFETCH(QString, text);
        QFETCH(bool, icon);
        QFETCH(QString, measured);
        QWidget parent;
        OB::LinePushButton button(text, &parent);
        if (icon)
            button.setIcon(someIcon());
        // With flags of 0 an ampersand is measured like any other character, which is why the
        // column holds the text already reduced.
        int expected = measured.isEmpty() ? 0 : button.fontMetrics().size(0, measured).width();
        // The icon adds just its size, with no gap. "text and icon" is therefore the width of "
        // Open   " plus the icon size, and "icon only" is the icon size alone.
        if (icon)
            expected += Preferences::actionIconSize();
        QCOMPARE(button.widthHint(), expected);
        QCOMPARE(button.sizeHint().width(), expected);
        // Equal hints mean that a layout has no reason to make the button narrower than its text.
        QCOMPARE(button.minimumSizeHint(), button.sizeHint());
    }

    // The text stands in the label; the button's own stays empty, so the
    // layout decides the width.
    void alignedButtonText()
    {
        OB::AlignedLinePushButton button;
        QVERIFY(!button.parent());
        button.setText(QStringLiteral("DejaVu Sans, 10"));
        QCOMPARE(button.text(), QStringLiteral("DejaVu Sans, 10"));
        // text() of the aligned button hides the one of QPushButton, so the cast is needed to
        // reach the button's own text.
        QVERIFY(static_cast<QPushButton&>(button).text().isEmpty());
        // Zero as in the "nothing" row of pushButtonWidthHint_data(), since the button's own text
        // is empty.
        QCOMPARE(button.widthHint(), 0);
        auto* label = button.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("DejaVu Sans, 10"));
        // The order is left, top, right, bottom: 10 pixels at the sides and none above or below.
        QCOMPARE(button.layout()->contentsMargins(), QMargins(10, 0, 10, 0));
    }

    // While it maintains its width a tool button is at least as wide as a
    // line is high.
    void toolButtonWidth()
    {
        QWidget parent;
        OB::LineToolButton button(&parent);
        QToolButton plain(&parent);
        // Makes a line higher than the plain tool button is wide. The check on own below confirms
        // it, as otherwise both rules would give the same width.
        Preferences::textSpacing.setValue(20);
        const int own = plain.sizeHint().width();
        QVERIFY(own < Preferences::baseLineHeight());
        QCOMPARE(button.sizeHint().width(), Preferences::baseLineHeight());
        QCOMPARE(button.minimumSizeHint(), button.sizeHint());
        button.setMaintainWidth(false);
        QCOMPARE(button.sizeHint().width(), own);
        // No layout pass runs here, so the actual width must already be right when
        // setMaintainWidth() returns, not only the hint.
        QCOMPARE(button.width(), own);
    }

    // --- Width equalizer ---

    void equalizedButtonsShareTheWidestWidth()
    {
        QWidget parent;
        OB::WidthEqualizer equalizer(&parent);
        auto* ok = new OB::LinePushButton(QStringLiteral("OK"), &parent);
        auto* cancel = new OB::LinePushButton(QStringLiteral("Cancel operation"), &parent);
        auto* push = new OB::PushButton(QStringLiteral("Help"), &parent);
        auto* tool = new OB::LineToolButton(&parent);
        // widthHint() stays the button's own width after it joins, while sizeHint() then gives the
        // shared one.
        const int okOwn = ok->widthHint();
        const int cancelOwn = cancel->widthHint();
        QVERIFY(cancelOwn > okOwn);
        for (auto* button : {ok, cancel})
            button->setWidthEqualizer(&equalizer);
        push->setWidthEqualizer(&equalizer);
        tool->setWidthEqualizer(&equalizer);

        QCOMPARE(equalizer.widthHint(), cancelOwn);
        // The list type is spelled out because the pointers have three different types, from which
        // none can be deduced.
        for (QWidget* button : std::initializer_list<QWidget*>{ok, cancel, push, tool}) {
            QCOMPARE(button->sizeHint().width(), cancelOwn);
            QCOMPARE(button->minimumSizeHint().width(), cancelOwn);
        }

        // The widest goes: the others ask again and get the next widest.
        delete cancel;
        // The remaining buttons now report the shared width, so their own widths are taken from
        // plain toolkit buttons with the same content.
        const int pushOwn = QPushButton(QStringLiteral("Help"), &parent).sizeHint().width();
        const int toolOwn = QToolButton(&parent).sizeHint().width();
        // cancel is no longer among the candidates. With own widths of 40, 60 and 25, say, the
        // shared width would drop to 60.
        const int next = std::max({okOwn, pushOwn, toolOwn});
        QCOMPARE(equalizer.widthHint(), next);
        QCOMPARE(ok->sizeHint().width(), next);
    }

    // A tool button joins with its toolkit width, not the squared one.
    void equalizedToolButtonGivesItsOwnWidth()
    {
        QWidget parent;
        OB::WidthEqualizer equalizer(&parent);
        OB::LineToolButton button(&parent);
        Preferences::textSpacing.setValue(20);
        button.setWidthEqualizer(&equalizer);
        const int own = QToolButton(&parent).sizeHint().width();
        QVERIFY(own < Preferences::baseLineHeight());
        QCOMPARE(equalizer.widthHint(), own);
        // The shared width wins even though it is less than the line height, so the minimum that
        // toolButtonWidth() checks does not apply to a joined button.
        QCOMPARE(button.sizeHint().width(), own);
    }

    // Destroyed members are skipped, never asked.
    void equalizerSkipsDestroyedWidgets()
    {
        QWidget parent;
        OB::WidthEqualizer equalizer(&parent);
        auto* gone = new QWidget(&parent);
        // The function holds a bare pointer, so calling it after the delete would read freed
        // memory. The equalizer has to notice the deletion first. The object name is empty, which
        // makes the width 0 + 500.
        equalizer.registerWidget(gone, [gone] { return gone->objectName().size() + 500; });
        auto* empty = new OB::LinePushButton(&parent);
        empty->setWidthEqualizer(&equalizer);
        QCOMPARE(empty->sizeHint().width(), 500);
        delete gone;
        // Only the button without text is left, and its own width is 0.
        QCOMPARE(equalizer.widthHint(), 0);
        QCOMPARE(empty->sizeHint().width(), 0);
        delete empty;
        // With no members left the shared width is 0 as well.
        QCOMPARE(equalizer.widthHint(), 0);
    }

    void buttonsOutliveTheirEqualizer()
    {
        QWidget parent;
        // On the heap, so that it can be deleted while its buttons are still alive.
        auto* equalizer = new OB::WidthEqualizer(&parent);
        OB::LinePushButton line(QStringLiteral("OK"), &parent);
        OB::PushButton push(QStringLiteral("OK"), &parent);
        OB::LineToolButton tool(&parent);
        auto* wide = new OB::LinePushButton(QStringLiteral("A much wider button"), &parent);
        for (auto* button : {&line, wide})
            button->setWidthEqualizer(equalizer);
        push.setWidthEqualizer(equalizer);
        tool.setWidthEqualizer(equalizer);
        QCOMPARE(line.sizeHint().width(), wide->widthHint());

        delete equalizer;
        // Each kind returns to its own rule: the line button to its text width, the push button to
        // the toolkit's hint, and the tool button to at least the line height.
        QCOMPARE(line.sizeHint().width(), line.widthHint());
        QCOMPARE(push.sizeHint().width(), QPushButton(QStringLiteral("OK"), &parent).sizeHint().width());
        QCOMPARE(tool.sizeHint().width(),
                 std::max(QToolButton(&parent).sizeHint().width(), Preferences::baseLineHeight()));
        // Destroys a former member after the equalizer, which must not be reached from there any
        // more.
        delete wide;
    }

    // --- Line combo box keys ---

    void comboBoxDownOverEditedText_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // The text and index after the first Down. After the second Down each row ends at "beta"
        // with index 1.
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<int>("firstIndex");
        // Typing "x" over "alpha" leaves the index at 0. The first Down brings "alpha" back, and
        // only the second moves on to "beta".
        QTest::newRow("edited") << true << QStringLiteral("x") << Qt::KeyboardModifiers() << QStringLiteral("alpha")
                                << 0;
        // Arrow keys on the keypad carry this modifier, so it must not count as one that hands the
        // key to the toolkit.
        QTest::newRow("edited, keypad") << true << QStringLiteral("x") << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                        << QStringLiteral("alpha") << 0;
        // With the text untouched the first Down moves at once. The second then finds "beta" as
        // the last entry and stays there.
        QTest::newRow("not edited") << true << QString() << Qt::KeyboardModifiers() << QStringLiteral("beta") << 1;
        QTest::newRow("not editable") << false << QString() << Qt::KeyboardModifiers() << QStringLiteral("beta")
                                      << 1;
    }

    void comboBoxDownOverEditedText()
    {
        QFETCH(bool, editable);
        QFETCH(QString, typed);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QWidget parent;
        OB::LineComboBox combo(&parent);
        // An empty combo box has no current entry.
        QCOMPARE(combo.currentIndex(), -1);
        combo.setEditable(editable);
        combo.addItems({QStringLiteral("alpha"), QStringLiteral("beta")});
        combo.setCurrentIndex(0);
        if (!typed.isEmpty())
            combo.setEditText(typed);

        QTest::keyClick(&combo, Qt::Key_Down, modifiers);
        // QTEST compares with the named column of the current row.
        QTEST(combo.currentText(), "firstText");
        QTEST(combo.currentIndex(), "firstIndex");

        QTest::keyClick(&combo, Qt::Key_Down, modifiers);
        QCOMPARE(combo.currentText(), QStringLiteral("beta"));
        QCOMPARE(combo.currentIndex(), 1);
    }

    // With a modifier the toolkit handles Down as always.
    void comboBoxShiftDownIsTheToolkits()
    {
        QWidget parent;
        OB::LineComboBox combo(&parent);
        combo.setEditable(true);
        combo.addItems({QStringLiteral("alpha"), QStringLiteral("beta")});
        combo.setCurrentIndex(0);
        combo.setEditText(QStringLiteral("x"));
        // Moves straight to the next entry, where Down alone would first bring back "alpha" as in
        // the "edited" row.
        QTest::keyClick(&combo, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(combo.currentText(), QStringLiteral("beta"));
    }
};

OB_GUI_TEST_MAIN(TestLineWidgets)

#include "tst_linewidgets.moc"
