/*
 * Checks the dialog that turns comparison states into actions: which rows it shows for the states
 * present, what each combo box offers, and which action each entry carries after acceptance. The
 * helpers reduce the form and the entries to plain lists, so a test can compare them in one step.
 * Tests build entries, hand them to the dialog, move the combo boxes by position and read the
 * entries back after acceptance. Row order therefore matters as much as the texts.
 */
#include "gui/tools/synchronizefoldersdialog.h"

#include "gui/foundation/formlabel.h"
#include "gui/foundation/linecombobox.h"

#include "guitest.h"
#include "guitestmain.h"
#include "looktest.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using OB::CompareFilterFlag;
using OB::SynchronizeAction;
using OB::SynchronizeFoldersDialog;
using OB::SynchronizeFoldersEntry;

namespace {

SynchronizeFoldersEntry entry(int index, CompareFilterFlag state)
{
    SynchronizeFoldersEntry made;
    made.index = index;
    made.relativePath = QStringLiteral("file%1").arg(index);
    made.state = state;
    return made;
}

// The form's rows as label text and the combo box's item texts.
QList<QPair<QString, QStringList>> rows(const SynchronizeFoldersDialog& dialog)
{
    // Labels and combo boxes are found as two separate child lists and matched by position, so the
    // result is right only while the dialog creates both in row order.
    QList<QPair<QString, QStringList>> found;
    for (const OB::LineComboBox* comboBox : dialog.findChildren<OB::LineComboBox*>()) {
        QStringList items;
        for (int item = 0; item < comboBox->count(); ++item)
            items.append(comboBox->itemText(item));
        found.append({QString(), items});
    }
    const QList<OB::FormLabel*> labels = dialog.findChildren<OB::FormLabel*>();
    // Stops at the shorter list. With 7 combo boxes and 6 labels the last row would keep its empty
    // text, and the comparison with the expected rows would fail there instead of reading past the
    // end.
    for (qsizetype row = 0; row < found.size() && row < labels.size(); ++row)
        found[row].first = labels.at(row)->text();
    return found;
}

QList<int> actions(const QList<SynchronizeFoldersEntry>& entries)
{
    QList<int> found;
    for (const SynchronizeFoldersEntry& one : entries)
        found.append(int(one.action));
    return found;
}

QList<int> actions(std::initializer_list<SynchronizeAction> list)
{
    QList<int> found;
    for (SynchronizeAction action : list)
        found.append(int(action));
    return found;
}

}

class TestSynchronizeFoldersDialog : public OB::Test::GuiTest
{
    Q_OBJECT

    // Every state once, and an entry without a state.
    static QList<SynchronizeFoldersEntry> mixedEntries()
    {
        // The order differs from that of the dialog's rows, and Equal is there twice, at 3 and 7.
        // A choice must therefore be matched by state, not by position, and one choice must reach
        // two entries.
        return {entry(0, CompareFilterFlag::None),      entry(1, CompareFilterFlag::Different),
                entry(2, CompareFilterFlag::OnlyRight), entry(3, CompareFilterFlag::Equal),
                entry(4, CompareFilterFlag::OnlyLeft),  entry(5, CompareFilterFlag::NewerRight),
                entry(6, CompareFilterFlag::NewerLeft), entry(7, CompareFilterFlag::Equal),
                entry(8, CompareFilterFlag::DifferentKind)};
    }

private slots:
    void rowsFollowTheStatesPresent()
    {
        // The second argument selects the title: false gives "Synchronize items" here, true gives
        // "Synchronize selected items" in singleOrNoKnownState().
        SynchronizeFoldersDialog dialog(mixedEntries(), false, nullptr);
        // The counts add up to 8 for 9 entries, since the entry without a state gets no row.
        const QList<QPair<QString, QStringList>> expected{
            {"2 row(s) with equal files",
             {"Skip", "Delete items in the left folder", "Delete items in the right folder"}},
            {"1 row(s) with newer file in the left folder", {"Overwrite items in the right folder", "Skip"}},
            {"1 row(s) with newer file in the right folder", {"Overwite items in the left folder", "Skip"}},
            {"1 row(s) with file only in the left folder",
             {"Copy items to the right folder", "Delete items in the left folder", "Skip"}},
            {"1 row(s) with file in the right folder",
             {"Copy items to the left folder", "Delete items in the right folder", "Skip"}},
            {"1 row(s) with files having equal timestamp but different content",
             {"Overwrite items in the left folder", "Overwrite items in the right folder", "Skip"}},
            // A file facing a link is skipped unless the user chooses otherwise.
            {"1 row(s) with items of different kinds",
             {"Skip", "Overwrite items in the left folder", "Overwrite items in the right folder"}},
        };
        QCOMPARE(rows(dialog), expected);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Synchronize items"));
        QStringList buttons;
        for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            buttons.append(button->text());
        // The order counts: acceptanceWritesEachStatesChoice() clicks the button at position 0 and
        // needs it to be the accepting one.
        QCOMPARE(buttons, (QStringList{"Synchronize", "Cancel"}));
    }

    void acceptanceWritesEachStatesChoice_data()
    {
        // Choices are per row, expected actions per entry. In the defaults, entry 1 is Different
        // and belongs to row 5, whose item 0 overwrites the left side, so the second action is
        // CopyToLeft. Entries 3 and 7 share row 0 and end with the same action.
        QTest::addColumn<QList<int>>("choices");     // combo index per row, in row order
        QTest::addColumn<QList<int>>("expected");
        using A = SynchronizeAction;
        // Row order: equal, newer left, newer right, only left, only right,
        // different, different kinds.
        QTest::newRow("defaults") << QList<int>{0, 0, 0, 0, 0, 0, 0}
                                  << actions({A::None, A::CopyToLeft, A::CopyToLeft, A::None, A::CopyToRight,
                                              A::CopyToLeft, A::CopyToRight, A::None, A::None});
        QTest::newRow("second items") << QList<int>{1, 1, 1, 1, 1, 1, 1}
                                      << actions({A::None, A::CopyToRight, A::DeleteRight, A::DeleteLeft,
                                                  A::DeleteLeft, A::None, A::None, A::DeleteLeft, A::CopyToLeft});
        // The two rows for newer files offer two items, so their last index is 1 where the others
        // have 2. Rows of different kinds start with Skip, so their last item is an overwrite, not
        // a skip.
        QTest::newRow("last items") << QList<int>{2, 1, 1, 2, 2, 2, 2}
                                    << actions({A::None, A::None, A::None, A::DeleteRight, A::None, A::None,
                                                A::None, A::DeleteRight, A::CopyToRight});
    }

    void acceptanceWritesEachStatesChoice()
    {
        QFETCH(QList<int>, choices);
        QFETCH(QList<int>, expected);
        QList<SynchronizeFoldersEntry> given = mixedEntries();
        // An entry without a state keeps what it had.
        given[0].action = SynchronizeAction::None;
        SynchronizeFoldersDialog dialog(given, true, nullptr);
        const QList<OB::LineComboBox*> comboBoxes = dialog.findChildren<OB::LineComboBox*>();
        QCOMPARE(comboBoxes.size(), choices.size());
        for (qsizetype row = 0; row < choices.size(); ++row)
            comboBoxes.at(row)->setCurrentIndex(choices.at(row));
        // Nothing is written before acceptance.
        QCOMPARE(actions(dialog.entries()), QList<int>(given.size(), int(SynchronizeAction::None)));
        // The spy must exist before the click, because accepted() is emitted while the click is
        // handled.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.findChild<QDialogButtonBox*>()->buttons().at(0)->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(actions(dialog.entries()), expected);
    }

    void singleOrNoKnownState_data()
    {
        QTest::addColumn<QList<SynchronizeFoldersEntry>>("entries");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("one state") << QList<SynchronizeFoldersEntry>{entry(1, CompareFilterFlag::OnlyLeft),
                                                                     entry(2, CompareFilterFlag::OnlyLeft)}
                                   << 1;
        QTest::newRow("no state") << QList<SynchronizeFoldersEntry>{entry(0, CompareFilterFlag::None)} << 0;
        QTest::newRow("nothing") << QList<SynchronizeFoldersEntry>{} << 0;
    }

    void singleOrNoKnownState()
    {
        QFETCH(QList<SynchronizeFoldersEntry>, entries);
        QFETCH(int, rowCount);
        // MoveToLeft is not among the items the rows offer, so it marks an entry the dialog did
        // not touch. Without a row it must survive accept(); with the one OnlyLeft row the default
        // item replaces it by CopyToRight.
        for (SynchronizeFoldersEntry& one : entries)
            one.action = SynchronizeAction::MoveToLeft;
        SynchronizeFoldersDialog dialog(entries, true, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Synchronize selected items"));
        QCOMPARE(dialog.findChildren<OB::LineComboBox*>().size(), rowCount);
        dialog.accept();
        const SynchronizeAction expected = rowCount == 0 ? SynchronizeAction::MoveToLeft : SynchronizeAction::CopyToRight;
        QCOMPARE(actions(dialog.entries()), QList<int>(entries.size(), int(expected)));
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        SynchronizeFoldersDialog dialog(mixedEntries(), false, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Showing the dialog can leave layout requests in the event queue. They are delivered now
        // so that the picture has the final geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("synchronizefoldersdialog"), look));
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output must be included after it, as below, or
// its meta object would be missing at link time.
OB_GUI_TEST_MAIN(TestSynchronizeFoldersDialog)

#include "tst_synchronizefoldersdialog.moc"
