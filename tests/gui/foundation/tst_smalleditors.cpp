/*
 * Tests the file size field, the colour field and the clearable line edit by driving their inner
 * widgets with keys, clicks and direct calls, then reading back what they report. A test with a
 * _data slot runs once per row of that slot, and QFETCH takes the columns by name and type, so
 * both sides have to be changed together. Widgets are built inside each test and share nothing,
 * but the size format is a static preference that outlives them. The last test puts all three
 * editors in one form and measures them under several looks.
 */
#include "core/services/corepreferences.h"
#include "gui/foundation/clearablelineedit.h"
#include "gui/foundation/coloredit.h"
#include "gui/foundation/filesizeedit.h"
#include "gui/foundation/iconlabel.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"
#include "looktest.h"
#include "scaledchild.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>

#include <limits>

using OB::CorePreferences;
using OB::SizeFormat;

namespace {

// Notes the keys that reach it, as a window notes an Escape its field left alone.
class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    // Qt offers a key event to the parent when the child ignores it, so a key in this list is one
    // that the field did not use up.
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

}

class TestSmallEditors : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    // --- File size ---

    void fileSize_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("unit");
        QTest::addColumn<qint64>("bytes");

        // A size that does not fit into qint64 has to come out as this value and not wrap round to
        // a negative one.
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        const int si = int(SizeFormat::Si);
        const int iec = int(SizeFormat::Iec);
        QTest::newRow("5 kB") << si << "5" << 1 << qint64(5000);
        // Unit index 2 is a factor of 1024 squared here: 5 * 1048576 = 5242880.
        QTest::newRow("5 MiB") << iec << "5" << 2 << qint64(5242880);
        QTest::newRow("1 B") << si << "1" << 0 << qint64(1);
        QTest::newRow("0 GB") << si << "0" << 3 << qint64(0);
        // An empty number gives -1, which keeps a missing size apart from the real 0 of the row
        // before.
        QTest::newRow("empty") << si << "" << 2 << qint64(-1);
        // 3000000000 is above 2147483647, so a 32-bit int anywhere on the way would lose it.
        QTest::newRow("beyond 32 bits in bytes") << si << "3000000000" << 0 << qint64(3000000000LL);
        QTest::newRow("11 digits in bytes") << si << "30000000000" << 0 << qint64(30000000000LL);
        // 9999999 * 10^12 is about 1.0e19, above the qint64 limit of about 9.22e18. The binary row
        // goes over it too, with 9999999 * 2^40 at about 1.1e19.
        QTest::newRow("largest unit overflows") << si << "9999999" << 4 << largest;
        QTest::newRow("binary largest unit overflows") << iec << "9999999" << 4 << largest;
        // The product stays 36854775807 below the limit, while 9223373 would already exceed it.
        // This is the last whole number of the unit that must come out exact and not capped.
        QTest::newRow("largest unit just fits") << si << "9223372" << 4 << qint64(9223372000000000000LL);
        // The 20 digits are too big for qint64 before any multiplication, so a number that cannot
        // be converted must also end at the cap, not at 0 or -1.
        QTest::newRow("number beyond 64 bits") << si << "99999999999999999999" << 0 << largest;
    }

    void fileSize()
    {
        QFETCH(int, format);
        QFETCH(QString, typed);
        QFETCH(int, unit);
        QFETCH(qint64, bytes);

        // Set before the edit is built, so that it starts with this row's format and not with the
        // one an earlier row left behind.
        CorePreferences::sizeMultiplierFormat.setValue(SizeFormat(format));
        OB::FileSizeEdit edit(nullptr);
        QTest::keyClicks(edit.numberField()->lineEdit(), typed);
        // Makes sure the field took every digit. A number cut short would otherwise show up below
        // as a wrong size.
        QCOMPARE(edit.numberField()->currentText(), typed);
        edit.unitField()->setCurrentIndex(unit);
        QCOMPARE(edit.getFileSize(), bytes);
    }

    void fileSizeUnits_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("decimal") << int(SizeFormat::Si) << QStringList{"B", "kB", "MB", "GB", "TB"};
        QTest::newRow("binary") << int(SizeFormat::Iec) << QStringList{"B", "kiB", "MiB", "GiB", "TiB"};
    }

    void fileSizeUnits()
    {
        QFETCH(int, format);
        QFETCH(QStringList, units);

        CorePreferences::sizeMultiplierFormat.setValue(SizeFormat(format));
        OB::FileSizeEdit edit(nullptr);
        QStringList shown;
        for (int i = 0; i < edit.unitField()->count(); ++i)
            shown.append(edit.unitField()->itemText(i));
        QCOMPARE(shown, units);
        // A new edit starts at the mega unit without a number, and therefore reports -1.
        QCOMPARE(edit.unitField()->currentIndex(), 2);
        QCOMPARE(edit.numberField()->currentText(), QString());
        QCOMPARE(edit.getFileSize(), qint64(-1));
    }

    void unitLetters_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("unit");
        QTest::newRow("b") << 'b' << 0;
        QTest::newRow("K") << 'K' << 1;
        QTest::newRow("k") << 'k' << 1;
        QTest::newRow("M") << 'M' << 2;
        QTest::newRow("g") << 'g' << 3;
        QTest::newRow("G") << 'G' << 3;
        QTest::newRow("t") << 't' << 4;
        QTest::newRow("T") << 'T' << 4;
    }

    // The letter picks the unit and never lands in the number.
    void unitLetters()
    {
        QFETCH(char, letter);
        QFETCH(int, unit);

        OB::FileSizeEdit edit(nullptr);
        // Start on a unit other than the expected one, so that the letter has to move it: from 4
        // for b, from 0 for the rest. Left at the initial index 2, the M row would pass even if
        // the key did nothing.
        edit.unitField()->setCurrentIndex(unit == 0 ? 4 : 0);
        QLineEdit* number = edit.numberField()->lineEdit();
        QTest::keyClicks(number, QStringLiteral("12"));
        QTest::keyClicks(number, QString(QLatin1Char(letter)));
        QCOMPARE(edit.unitField()->currentIndex(), unit);
        QCOMPARE(number->text(), QStringLiteral("12"));
        // Of these three characters only the 3 is kept, so 12 becomes 123.
        QTest::keyClicks(number, QStringLiteral("x-3"));
        QCOMPARE(number->text(), QStringLiteral("123"));
    }

    // --- Colour ---

    void colorEmissions()
    {
        OB::ColorEdit edit(nullptr);
        QCOMPARE(edit.color(), QColor(0, 0, 0, 0));
        QSignalSpy spy(&edit, &OB::ColorEdit::colorChanged);

        edit.setColor(QColor(0, 0, 0, 0));
        QCOMPARE(spy.count(), 0);

        // Transparent black and Qt::black differ only in alpha, 0 against 255. The one changed
        // component gives a signal and the call as a whole gives another, hence two with the same
        // colour.
        edit.setColor(Qt::black);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).value<QColor>(), QColor(Qt::black));
        QCOMPARE(spy.at(1).at(0).value<QColor>(), QColor(Qt::black));
        spy.clear();

        edit.setColor(Qt::black);
        QCOMPARE(spy.count(), 0);

        // Red, green and blue change one after the other, and each step is reported, so listeners
        // see red and yellow on the way to white. Alpha is already 255 and adds nothing: three
        // steps and the closing signal make four.
        edit.setColor(Qt::white);
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.at(0).at(0).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(spy.at(1).at(0).value<QColor>(), QColor(255, 255, 0));
        QCOMPARE(spy.at(2).at(0).value<QColor>(), QColor(Qt::white));
        QCOMPARE(spy.at(3).at(0).value<QColor>(), QColor(Qt::white));
        QCOMPARE(edit.color(), QColor(Qt::white));
        spy.clear();

        // A box edited by hand reports the colour with the new value.
        edit.component(3)->setValue(128);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QColor>(), QColor(255, 255, 255, 128));
    }

    void colorBoxes()
    {
        OB::ColorEdit edit(nullptr);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(edit.component(i)->minimum(), 0);
            QCOMPARE(edit.component(i)->maximum(), 255);
            QCOMPARE(edit.component(i)->sizeHint().height(), OB::Preferences::baseWidgetHeight());
        }
    }

    // --- Clearable line edit ---

    void clearIconFollowsText()
    {
        OB::ClearableLineEdit edit(nullptr);
        edit.resize(200, OB::Preferences::baseWidgetHeight());
        edit.show();
        QVERIFY(edit.clearIcon()->isHidden());
        edit.setText(QStringLiteral("report"));
        QVERIFY(!edit.clearIcon()->isHidden());
        // A square as high as the field, flush with its right edge. With a height of 24, for
        // example, it would start at x = 176.
        QCOMPARE(edit.clearIcon()->geometry(), QRect(200 - edit.height(), 0, edit.height(), edit.height()));
        // The margin is as wide as the icon, so that long text ends before it and does not run
        // underneath.
        QCOMPARE(edit.textMargins().right(), edit.height());

        QTest::mouseClick(edit.clearIcon(), Qt::LeftButton);
        QCOMPARE(edit.text(), QString());
        QVERIFY(edit.clearIcon()->isHidden());
    }

    void escape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("reachesWindow");

        // The field uses up a plain Escape as long as it has text or the focus to give up. Only
        // with neither does the key go on to the window.
        QTest::newRow("text, focused") << "report" << true << int(Qt::NoModifier) << false;
        QTest::newRow("text, unfocused") << "report" << false << int(Qt::NoModifier) << false;
        QTest::newRow("empty, focused") << "" << true << int(Qt::NoModifier) << false;
        QTest::newRow("empty, unfocused") << "" << false << int(Qt::NoModifier) << true;
        QTest::newRow("with Shift") << "report" << true << int(Qt::ShiftModifier) << true;
    }

    void escape()
    {
        QFETCH(QString, text);
        QFETCH(bool, focused);
        QFETCH(int, modifiers);
        QFETCH(bool, reachesWindow);

        KeyRecorder window;
        auto* edit = new OB::ClearableLineEdit(&window);
        // Holds the focus in the unfocused rows, so that the edit under test is sure not to have
        // it.
        auto* other = new OB::LineEdit(&window);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setText(text);
        window.show();
        QApplication::setActiveWindow(&window);
        // A widget gets the keyboard focus only in an active window, so the wait for the focus
        // below would time out without this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        (focused ? static_cast<QWidget*>(edit) : other)->setFocus();
        QTRY_COMPARE(edit->hasFocus(), focused);

        // The key is sent to the edit itself, whichever widget has the focus. That is what makes
        // the unfocused rows possible.
        QTest::keyClick(edit, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(window.keys.contains(Qt::Key_Escape), reachesWindow);
        if (!reachesWindow) {
            QCOMPARE(edit->text(), QString());
            QVERIFY(!edit->hasFocus());
        } else {
            QCOMPARE(edit->text(), text);
        }
    }

    // --- Look ---

    void look_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    // Every editor keeps the line height, also with a large font and at ratio 2.
    void look()
    {
        OB_TAKE_LOOK();

        QWidget form;
        auto* layout = new QFormLayout(&form);
        auto* filter = new OB::ClearableLineEdit(&form);
        filter->setText(QStringLiteral("holiday"));
        auto* size = new OB::FileSizeEdit(&form);
        QTest::keyClicks(size->numberField()->lineEdit(), QStringLiteral("250"));
        auto* color = new OB::ColorEdit(&form);
        color->setColor(QColor(30, 144, 255));
        layout->addRow(QStringLiteral("Filter:"), filter);
        layout->addRow(QStringLiteral("Larger than:"), size);
        layout->addRow(QStringLiteral("Colour:"), color);
        form.show();
        form.resize(form.sizeHint());
        // A pending layout is otherwise redone only when its posted event is handled. Doing it now
        // gives the widgets their final geometry before they are drawn and measured.
        layout->activate();

        const QPixmap picture = form.grab();
        // At ratio 2 the picture has twice the pixels in each direction, while the sizes compared
        // below are in logical pixels and do not depend on the ratio.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("editors"), look));

        const int height = OB::Preferences::baseWidgetHeight();
        QCOMPARE(filter->height(), height);
        QCOMPARE(size->numberField()->height(), height);
        // The clear icon stays a square inside the field.
        QCOMPARE(filter->clearIcon()->geometry(), QRect(filter->width() - height, 0, height, height));
        // Every component shows its widest value.
        const int widest = color->component(0)->fontMetrics().horizontalAdvance(QStringLiteral("255"));
        // Measured with the box's own font, so the check also holds in the look with large type.
        QVERIFY(color->component(0)->width() > widest);
    }
};

OB_GUI_TEST_MAIN(TestSmallEditors)
#include "tst_smalleditors.moc"
