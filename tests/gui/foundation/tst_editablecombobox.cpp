/*
 * Covers text fields with a drop-down history kept in the settings under a key given by the
 * caller, along with the variants for name filters and item names. Each history test stores a list
 * first, builds the field on it, and then compares the field's history, its items and the
 * settings. Newer texts stand first, at most 100 are kept, and a typed text enters the history
 * through saveHistory(), not by typing alone. Suggestions come from the same history and depend on
 * the text on both sides of the cursor.
 */
#include "core/tasks/coreobjects.h"
#include "gui/foundation/editablecombobox.h"

#include "comboboxtesting.h"
#include "guitestmain.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSettings>
#include <QStringListModel>

using OB::EditableComboBox;
using OB::ItemNameComboBox;
using OB::NameFilterComboBox;

namespace {

const QString historyKey = QStringLiteral("Test/History");

// Both ends are included. In a stored history the lowest number is the newest entry, as new texts
// go to the front.
QStringList numbered(int first, int last)
{
    QStringList texts;
    for (int i = first; i <= last; ++i)
        texts.append(QStringLiteral("entry %1").arg(i));
    return texts;
}


}

class TestEditableComboBox : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void saveHistory_data();
    void saveHistory();
    void loadCropsAndKeepsTheText();
    void suggestions_data();
    void suggestions();
    void typingSuggests();
    void selectionCycle_data();
    void selectionCycle();
};

void TestEditableComboBox::saveHistory_data()
{
    QTest::addColumn<bool>("nameFilter");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("text");
    // Null: the store stays as it was.
    QTest::addColumn<QStringList>("history");

    const QStringList abc{"a", "b", "c"};
    QTest::newRow("new text goes first") << false << abc << "d" << QStringList{"d", "a", "b", "c"};
    // The text is moved, not added twice, so the length stays at 3.
    QTest::newRow("known text moves to the front") << false << abc << "c" << QStringList{"c", "a", "b"};
    QTest::newRow("empty text ignored") << false << abc << "" << QStringList();
    // 100 entries are the limit: "new" goes first, entries 1 to 99 move down and entry 100 falls
    // out.
    QTest::newRow("101st drops the oldest") << false << numbered(1, 100) << "new"
                                            << QStringList{"new"} + numbered(1, 99);
    QTest::newRow("first save") << false << QStringList() << "x" << QStringList{"x"};
    // The star is what a name filter starts with, and saving it leaves the history alone.
    QTest::newRow("name filter left at star") << true << abc << "*" << QStringList();
    QTest::newRow("name filter pattern") << true << abc << "*.txt" << QStringList{"*.txt", "a", "b", "c"};
}

void TestEditableComboBox::saveHistory()
{
    QFETCH(bool, nameFilter);
    QFETCH(QStringList, stored);
    QFETCH(QString, text);
    QFETCH(QStringList, history);

    QSettings& settings = *OB::CoreObjects::settings();
    // For the "first save" row the key stays absent, so the save has to create it.
    if (!stored.isEmpty())
        settings.setValue(historyKey, stored);
    std::unique_ptr<EditableComboBox> combo;
    if (nameFilter) {
        combo = std::make_unique<NameFilterComboBox>(historyKey, nullptr);
        QCOMPARE(combo->currentText(), QStringLiteral("*"));
        // The star is selected from the start, so typing replaces it.
        QCOMPARE(combo->lineEdit()->selectedText(), QStringLiteral("*"));
    } else {
        combo = std::make_unique<EditableComboBox>(historyKey, nullptr);
    }
    combo->setEditText(text);
    combo->saveHistory();

    // An empty expectation means that saving changes nothing, so the stored list is what has to be
    // found.
    const QStringList expected = history.isEmpty() ? stored : history;
    QCOMPARE(combo->history(), expected);
    QCOMPARE(settings.contains(historyKey), !expected.isEmpty());
    QCOMPARE(settings.value(historyKey).toStringList(), expected);
    // The drop-down items have to follow the history at once, and rebuilding them must not touch
    // the text in the field, which the next check covers.
    QCOMPARE(OB::Test::comboItemTexts(*combo), expected);
    QCOMPARE(combo->currentText(), text);
}

void TestEditableComboBox::loadCropsAndKeepsTheText()
{
    OB::CoreObjects::settings()->setValue(historyKey, numbered(1, 150));
    // Built on another key first, so that the history is loaded into a field already in use.
    EditableComboBox combo(QStringLiteral("Other/History"), nullptr);
    combo.setEditText(QStringLiteral("typed"));
    // Two characters from position 1 of "typed" are "yp"; this selection has to outlast the
    // loading.
    combo.lineEdit()->setSelection(1, 2);
    combo.setHistorySettingsKey(historyKey);
    QCOMPARE(combo.historySettingKey(), historyKey);
    // Of 150 stored entries the first 100 stay, which are the newest.
    QCOMPARE(combo.history(), numbered(1, 100));
    QCOMPARE(combo.count(), 100);
    QCOMPARE(combo.currentText(), QStringLiteral("typed"));
    QCOMPARE(combo.lineEdit()->selectedText(), QStringLiteral("yp"));

    // A fresh field shows an empty text above its history.
    EditableComboBox fresh(historyKey, nullptr);
    QCOMPARE(fresh.currentText(), QString());
    QCOMPARE(fresh.count(), 100);
}

// The text before the cursor has to begin an entry and the text behind it has to end it.
// "rep|.txt" therefore suggests Report.txt, but not Rep. "Rep" is offered for "rep" because it
// differs in case.
void TestEditableComboBox::suggestions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("suggested");
    QTest::addColumn<bool>("shown");

    // Only an exactly equal entry is left out.
    QTest::newRow("prefix, case ignored") << "rep" << 3 << QStringList{"Report.txt", "report-old.log", "Rep"} << true;
    QTest::newRow("prefix and suffix") << "rep.txt" << 3 << QStringList{"Report.txt"} << true;
    QTest::newRow("suffix case ignored") << "r.TXT" << 1 << QStringList{"Report.txt"} << true;
    // Only this entry fits "report" and "-old.log", and it equals the text, so nothing is left to
    // suggest.
    QTest::newRow("equal text excluded") << "report-old.log" << 6 << QStringList{} << true;
    // Here the last column only says that the list of suggestions gets compared; it does not
    // promise a visible popup for an empty list.
    QTest::newRow("nothing matches") << "x" << 1 << QStringList{} << true;
    QTest::newRow("empty prefix hides") << "rep" << 0 << QStringList() << false;
}

void TestEditableComboBox::suggestions()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QStringList, suggested);
    QFETCH(bool, shown);

    OB::CoreObjects::settings()->setValue(historyKey, QStringList{"Report.txt", "report-old.log", "Rep"});
    EditableComboBox combo(historyKey, nullptr);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    // A list left open from earlier typing.
    combo.lineEdit()->setText(QStringLiteral("re"));
    combo.lineEdit()->setCursorPosition(2);
    // Called by hand once text and cursor are both in place, because the suggestions depend on the
    // two together. setText() moves the cursor to the end, so the cursor has to be set after it.
    combo.onCurrentTextChanged(QStringLiteral("re"));
    QVERIFY(combo.completer()->popup()->isVisible());

    combo.lineEdit()->setText(text);
    combo.lineEdit()->setCursorPosition(cursor);
    combo.onCurrentTextChanged(text);
    const auto* model = qobject_cast<QStringListModel*>(combo.completer()->model());
    QVERIFY(model);
    // A hidden popup is all that counts for this row; the suggestions left in the model are not
    // compared.
    if (!shown) {
        QVERIFY(!combo.completer()->popup()->isVisible());
        return;
    }
    QCOMPARE(model->stringList(), suggested);
    // The completer must show the list as it is, since its own filter would compare against the
    // whole typed text and drop matches such as Report.txt for "rep.txt".
    QCOMPARE(combo.completer()->completionMode(), QCompleter::UnfilteredPopupCompletion);
}

void TestEditableComboBox::typingSuggests()
{
    OB::CoreObjects::settings()->setValue(historyKey, QStringList{"Report.txt", "other"});
    EditableComboBox combo(historyKey, nullptr);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    // Real key presses test the connection from the field to the suggestions, which the test above
    // bypasses by calling the slot itself.
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("RE"));
    const auto* model = qobject_cast<QStringListModel*>(combo.completer()->model());
    QCOMPARE(model->stringList(), QStringList{"Report.txt"});
    // No suggestion is preselected, so Return keeps the typed text.
    QTRY_VERIFY(!combo.completer()->popup()->selectionModel()->currentIndex().isValid());
    // The combo box never adds a typed text by itself.
    QCOMPARE(combo.count(), 2);
}

// Each entry of the last column is the selection after one more F2.
void TestEditableComboBox::selectionCycle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<QStringList>("selections");

    // The steps are the name without its last extension, the whole name, the last extension alone,
    // and then the first step again.
    QTest::newRow("two extensions") << "archive.tar.gz" << false
                                    << QStringList{"archive.tar", "archive.tar.gz", "gz", "archive.tar"};
    QTest::newRow("no extension") << "README" << false << QStringList{"README", "README", "README"};
    // A dot at the start does not begin an extension, so the whole name is selected each time.
    QTest::newRow("leading dot") << ".profile" << false << QStringList{".profile", ".profile"};
    // In a folder's name the part after the dot is no extension; the same name as a file would
    // select "photos" first.
    QTest::newRow("folder") << "photos.2024" << true << QStringList{"photos.2024", "photos.2024"};
}

void TestEditableComboBox::selectionCycle()
{
    QFETCH(QString, name);
    QFETCH(bool, isDir);
    QFETCH(QStringList, selections);

    // The text alone does not tell a folder from a file, so the path is told which it is. Nothing
    // is created on disk.
    const OB::Path path = OB::Path::fromString(QDir::homePath() + QLatin1Char('/') + name, isDir);
    ItemNameComboBox combo({path}, false, historyKey, nullptr);
    QCOMPARE(combo.currentText(), name);
    for (const QString& selection : selections) {
        // The same field gets all the presses, since each step depends on the one before.
        QTest::keyClick(&combo, Qt::Key_F2);
        QCOMPARE(combo.lineEdit()->selectedText(), selection);
    }
}

OB_GUI_TEST_MAIN(TestEditableComboBox)

#include "tst_editablecombobox.moc"
