/*
 * Checks the editor for predefined filters together with the list it edits. A change made through
 * the widgets or through the add, remove, move and reset methods must show in the shared list, in
 * the stored copy and in the rows of the list view. There is no step to apply changes, so the
 * stored copy is compared right after an edit. The shared list outlives the editor, which is why
 * initFunction puts it back to the eight defaults before building a new one; the row numbers in
 * the tests rely on that.
 */
#include "gui/operations/predefinedfilterspreferences.h"

#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/operations.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using OB::PredefinedFilter;
using OB::PredefinedFiltersPreferences;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestPredefinedFiltersPreferences : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        // The list is reset and saved before the editor is made, so that the live list, the stored
        // one and the rows all start from the defaults.
        filters()->reset();
        filters()->save();
        m_editor = std::make_unique<PredefinedFiltersPreferences>(nullptr);
    }

    void cleanupFunction() override
    {
        m_editor.reset();
    }

    static OB::PredefinedFilters* filters() { return OB::CoreObjects::predefinedFilters(); }

    // The list as it was stored, read back as the next start would.
    static QList<PredefinedFilter> stored()
    {
        // A separate object is loaded, so a change that reached only the live list does not show
        // here.
        OB::PredefinedFilters reread;
        reread.load();
        return reread.filters();
    }

    static QStringList names(const QList<PredefinedFilter>& list)
    {
        QStringList texts;
        for (const PredefinedFilter& filter : list)
            texts.append(filter.name());
        return texts;
    }

    // Selecting a row loads its filter into the edits, so the tests call this before they read or
    // change them.
    void select(int row)
    {
        m_editor->listView()->setCurrentIndex(row);
        QCOMPARE(m_editor->listView()->currentIndex(), row);
    }

    std::unique_ptr<PredefinedFiltersPreferences> m_editor;

private slots:
    void typingStoresEachCharacter()
    {
        m_editor->addFilter();
        // A new filter goes to the end and becomes the current row: with eight defaults that is
        // row 8.
        const int row = filters()->count() - 1;
        QCOMPARE(m_editor->listView()->currentIndex(), row);
        QCOMPARE(m_editor->listView()->model()->rowData(row).texts.value(0), QStringLiteral("(blank)"));
        // The spy starts after the filter was added, so the three characters of Doc must account
        // for exactly three changes.
        QSignalSpy changed(filters(), &OB::PredefinedFilters::changed);
        QTest::keyClicks(m_editor->nameEdit(), QStringLiteral("Doc"));
        QCOMPARE(changed.count(), 3);
        // If the row were not stored, value() would give a default filter and the comparison would
        // fail without reading past the end.
        QCOMPARE(stored().value(row).name(), QStringLiteral("Doc"));
        QCOMPARE(m_editor->listView()->model()->rowData(row).texts.value(0), QStringLiteral("Doc"));
    }

    void valuesAreSplit_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("shown");
        // The type is given as its row in the combo box. Blank, comma and semicolon all separate,
        // and a comma followed by a blank does not produce an empty value.
        QTest::newRow("separators") << 5 << "txt, md;log" << QStringList{"txt", "md", "log"} << "txt md log";
        // Blanks at the ends and doubled blanks yield no empty values, and the minus sign stays
        // part of its value.
        QTest::newRow("mime") << 4 << " text/  -text/x " << QStringList{"text/", "-text/x"} << "text/ -text/x";
    }

    void valuesAreSplit()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QStringList, values);
        QFETCH(QString, shown);
        m_editor->addFilter();
        m_editor->typeComboBox()->setCurrentIndex(type);
        QVERIFY(m_editor->valuesEdit()->isEnabled());
        QTest::keyClicks(m_editor->valuesEdit(), typed);
        const int row = filters()->count() - 1;
        QCOMPARE(filters()->filter(row).values(), values);
        QCOMPARE(stored().value(row).values(), values);
        // The list shows the values joined by single blanks, whatever separators were typed.
        QCOMPARE(m_editor->listView()->model()->rowData(row).texts.value(2), shown);
    }

    void typeWithoutValuesDropsThem()
    {
        // The filter is added to the shared list directly, not through the editor, which has to
        // pick up the new row by itself.
        filters()->addFilter(PredefinedFilter(QStringLiteral("M"), PredefinedFilter::ByMime, {"text/"}));
        select(filters()->count() - 1);
        QCOMPARE(m_editor->valuesEdit()->text(), QStringLiteral("text/"));
        // Between the two kinds with values the text stays.
        m_editor->typeComboBox()->setCurrentIndex(PredefinedFilter::ByExtension);
        QCOMPARE(filters()->filter(filters()->count() - 1).values(), QStringList{"text/"});
        // A folder filter takes no values, so the edit is emptied and disabled, and the values
        // must also be gone from the stored filter.
        m_editor->typeComboBox()->setCurrentIndex(PredefinedFilter::Folder);
        QVERIFY(!m_editor->valuesEdit()->isEnabled());
        QVERIFY(m_editor->valuesEdit()->text().isEmpty());
        const PredefinedFilter made = stored().value(filters()->count() - 1);
        QCOMPARE(made.type(), PredefinedFilter::Folder);
        QVERIFY(made.values().isEmpty());
    }

    void loadingAFilterStoresNothing()
    {
        // The filter has a name, values and a shortcut, so loading it changes several widgets at
        // once.
        PredefinedFilter keyed(QStringLiteral("K"), PredefinedFilter::ByExtension, {"a", "b"});
        keyed.shortcut = QKeySequence(QStringLiteral("Ctrl+K"));
        filters()->addFilter(keyed);
        // Loading fills the same widgets the user types into. If that were taken for an edit,
        // merely selecting a row would rewrite the filter and raise this count.
        QSignalSpy changed(filters(), &OB::PredefinedFilters::changed);
        // Goes to the filled filter and back to a default one, so that both filling and clearing
        // the edits are covered.
        select(filters()->count() - 1);
        select(0);
        QCOMPARE(changed.count(), 0);
        select(filters()->count() - 1);
        QCOMPARE(m_editor->shortcutEdit()->shortcut(), keyed.shortcut);
        QCOMPARE(m_editor->valuesEdit()->text(), QStringLiteral("a b"));
        QCOMPARE(m_editor->listView()->model()->rowData(filters()->count() - 1).texts.value(3),
                 QStringLiteral("Ctrl+K"));
    }

    void removeMovesToTheNextOrNone_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("currentName");
        // Removing row 1, Files, moves Text files up into row 1, which stays current.
        QTest::newRow("middle") << 1 << 1 << "Text files";
        // Removing row 7 of eight leaves no filter in that row. The selection then becomes empty
        // and does not fall back to row 6.
        QTest::newRow("last") << 7 << -1 << "";
    }

    void removeMovesToTheNextOrNone()
    {
        QFETCH(int, row);
        QFETCH(int, current);
        QFETCH(QString, currentName);
        select(row);
        m_editor->removeFilter();
        QCOMPARE(filters()->count(), 7);
        QCOMPARE(stored().size(), 7);
        QCOMPARE(m_editor->listView()->currentIndex(), current);
        QCOMPARE(m_editor->nameEdit()->text(), currentName);
        // The widgets that work on the current filter must be enabled exactly when there is one.
        const bool hasCurrent = current >= 0;
        for (QWidget* widget : std::initializer_list<QWidget*>{m_editor->removeButton(), m_editor->nameEdit(),
                                                               m_editor->typeComboBox(), m_editor->valuesEdit(),
                                                               m_editor->shortcutEdit()})
            QCOMPARE(widget->isEnabled(), hasCurrent);
        if (!hasCurrent) {
            // The type box also has to show no entry, or it would display a type that belongs to
            // no filter.
            QCOMPARE(m_editor->typeComboBox()->currentIndex(), -1);
            QVERIFY(!m_editor->upButton()->isEnabled() && !m_editor->downButton()->isEnabled());
        }
    }

    void moveKeepsTheOrder_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("order");
        // This must match the built-in default order, because the rows start from a reset list.
        const QStringList defaults{"Folders", "Files", "Text files", "Binary files", "Archives", "Images", "Audios",
                                   "Videos"};
        QStringList down = defaults;
        // Moving row 1 down swaps Files and Text files; the rest keep their places.
        down.swapItemsAt(1, 2);
        QTest::newRow("down") << 1 << false << down;
        QStringList up = defaults;
        up.swapItemsAt(6, 7);
        QTest::newRow("up") << 7 << true << up;
        // At either end there is nowhere to go, so the expected order equals the defaults. The
        // test reads that equality as a sign that the button must be disabled.
        QTest::newRow("first up") << 0 << true << defaults;
        QTest::newRow("last down") << 7 << false << defaults;
    }

    void moveKeepsTheOrder()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QStringList, order);
        select(row);
        QPushButton* button = up ? m_editor->upButton() : m_editor->downButton();
        // Worked out before the move, while the live list still has its starting order.
        const bool moves = order != names(filters()->filters());
        QCOMPARE(button->isEnabled(), moves);
        // The method is called even when its button is disabled, so it has to cope with the first
        // and last row by itself.
        up ? m_editor->moveUp() : m_editor->moveDown();
        QCOMPARE(names(stored()), order);
        // The selection follows the moved filter: row 7 moved up becomes 6, while row 0 moved up
        // stays 0.
        const int target = moves ? (up ? row - 1 : row + 1) : row;
        QCOMPARE(m_editor->listView()->currentIndex(), target);
        QCOMPARE(m_editor->nameEdit()->text(), order.at(target));
    }

    void reset_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void reset()
    {
        QFETCH(bool, yes);
        // Without Folders the list has seven entries and starts with Files, so a restored list can
        // be told from an untouched one.
        filters()->removeAt(0);
        // Saved as well, because the case answered with No expects these seven entries in the
        // stored list.
        filters()->save();
        select(0);
        ModalAnswerer answerer;
        // The answer is prepared before the call, because the question is modal and resetFilters
        // would otherwise wait for a user.
        answerer.answer(ModalAnswer::button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No));
        m_editor->resetFilters();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Do you want to restore default filters?"));
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Reset filters"));
        QCOMPARE(stored().size(), yes ? 8 : 7);
        QCOMPARE(stored().value(0).name(), yes ? QStringLiteral("Folders") : QStringLiteral("Files"));
        // Restoring replaces the filters, and no row is current afterwards; with No the selection
        // stays on row 0.
        QCOMPARE(m_editor->listView()->currentIndex(), yes ? -1 : 0);
    }

    void opensInItsOwnDialog()
    {
        QWidget parent;
        // A QPointer becomes null when its object is deleted, which is how the end of the test
        // sees that closing also deletes the dialog.
        const QPointer<OB::Dialog> dialog = OB::Operations::showPredefinedFilterPreferences(&parent);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Filters (experimental)"));
        QCOMPARE(dialog->parentWidget(), &parent);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->findChild<PredefinedFiltersPreferences*>());
        dialog->close();
        // The deletion may need the event loop, so this waits instead of checking once.
        QTRY_VERIFY(dialog.isNull());
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        // The dialog brings its own editor, so the one from initFunction is released first.
        m_editor.reset();
        const QPointer<OB::Dialog> dialog = OB::Operations::showPredefinedFilterPreferences(nullptr);
        auto* editor = dialog->findChild<PredefinedFiltersPreferences*>();
        // Row 2 is Text files, one of the defaults, so the picture shows the edits with a filter
        // loaded.
        editor->listView()->setCurrentIndex(2);
        // The size is measured in characters and lines of the dialog's font, so the picture holds
        // about the same content at each font size.
        dialog->resize(dialog->fontMetrics().averageCharWidth() * 80, dialog->fontMetrics().height() * 22);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Pending layout requests are delivered now; otherwise the picture could show the widgets
        // at their places from before the resize.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("predefinedfilters"), look));
        // No button may be narrower than its text, which a larger font could cause. The text is
        // the failure message, so the button can be identified.
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()),
                     qPrintable(button->text()));
        // The dialog was opened without a parent that would delete it, so the test does so itself.
        delete dialog;
    }
};

OB_GUI_TEST_MAIN(TestPredefinedFiltersPreferences)
#include "tst_predefinedfilterspreferences.moc"
