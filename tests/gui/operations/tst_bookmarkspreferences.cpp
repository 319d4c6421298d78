/*
 * Tests the editor of the bookmark list, from its model and buttons to the edit dialog it opens. A
 * test fills the shared list first, then makeEditor() puts an editor into a shown window and picks
 * the current row, and the test clicks, types or double-clicks and compares the names in the list
 * with the row that is current afterwards. The editor works on the shared list directly, so each
 * action shows there at once, and nearly all the rules tested concern which row is current and has
 * the focus after a change.
 */
#include "core/services/bookmarks.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/bookmarkeditdialog.h"
#include "gui/operations/bookmarkspreferences.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"

#include "bookmarkstesting.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "openwindows.h"
#include "temptree.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using OB::Bookmark;
using OB::BookmarksPreferences;
using OB::Path;
using OB::Test::bookmarkNames;
using OB::Test::makeBookmark;
using OB::Test::ModalAnswer;

namespace {

OB::PushButton* button(const BookmarksPreferences& editor, const QString& text)
{
    // The first button whose text matches in full, or null when the editor has none.
    for (OB::PushButton* candidate : editor.findChildren<OB::PushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// The enabled buttons, in their order.
QStringList enabledButtons(const BookmarksPreferences& editor)
{
    QStringList texts;
    // The order of the result is the order of this array, so the expected lists in the test data
    // have to follow it: Up before Down, Reset last.
    for (const char* text : {"Add", "Edit", "Remove", "Up", "Down", "Sort", "Reset"}) {
        if (button(editor, QString::fromLatin1(text))->isEnabled())
            texts.append(QString::fromLatin1(text));
    }
    return texts;
}

int current(const BookmarksPreferences& editor)
{
    // Folds "no current row" into -1, so that the test data can give row and absence in one int.
    // hasCurrentIndex() has to be asked first.
    return editor.listView()->hasCurrentIndex() ? editor.listView()->currentIndex() : -1;
}

// Null when no edit dialog is open, so callers verify the result before using it.
OB::BookmarkEditDialog* openEditDialog()
{
    return qobject_cast<OB::BookmarkEditDialog*>(OB::Test::openWindowWith<OB::BookmarkEditDialog>());
}

}

class TestBookmarksPreferences : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child widget and valid only as long as that window lives.
    BookmarksPreferences* m_editor = nullptr;

    Bookmark bookmark(const QString& name, const QString& folder) const
    {
        return makeBookmark(name, m_tree->path(folder));
    }

    // The bookmarks named by the letters, each on its own folder.
    void setBookmarks(const QStringList& names)
    {
        // The name in lower case is the folder, so "A" points to "a". Equal names would therefore
        // share a path; tests that need a shared name on different folders build their list
        // themselves.
        QList<Bookmark> bookmarks;
        for (const QString& name : names)
            bookmarks.append(bookmark(name, name.toLower()));
        OB::Test::replaceBookmarks(bookmarks);
    }

    // The bookmarks have to be set before, as currentRow refers to them; -1 leaves the view
    // without a current row. The wait makes sure that the window is on screen before a test sends
    // it keys or checks the focus.
    void makeEditor(int currentRow)
    {
        m_window = std::make_unique<QWidget>();
        m_editor = new BookmarksPreferences(m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(m_editor);
        m_window->resize(600, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_editor->listView()->setCurrentIndex(currentRow);
    }

protected:
    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->isValid());
        for (const char* folder : {"a", "b", "c", "d", "new"})
            QVERIFY(m_tree->makeDir(QString::fromLatin1(folder)));
    }

    void cleanupFunction() override
    {
        // Deletes the editor along with the window, so the plain pointer is cleared right after,
        // and the folders go last.
        m_window.reset();
        m_editor = nullptr;
        m_tree.reset();
    }

private slots:
    void rowsShowTheList()
    {
        OB::Test::replaceBookmarks({makeBookmark(QStringLiteral("A"), m_tree->path(QStringLiteral("a")),
                                                 QKeySequence(QStringLiteral("Ctrl+Alt+A"))),
                                    bookmark(QStringLiteral("B"), QStringLiteral("b"))});
        OB::BookmarksModel model(nullptr);
        QCOMPARE(model.itemCount(), 2);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE((QStringList{model.columnName(0), model.columnName(1), model.columnName(2)}),
                 (QStringList{"Name", "Path", "Key shortcut"}));
        // The path is shown with a trailing slash, although the bookmark was made without one.
        QCOMPARE(model.rowData(0).texts, (QStringList{"A", m_tree->path(QStringLiteral("a/")), "Ctrl+Alt+A"}));
        QCOMPARE(model.rowData(1).texts, (QStringList{"B", m_tree->path(QStringLiteral("b/")), ""}));
        QCOMPARE(model.columnWidthPolicy(1), 1);
        QCOMPARE(model.columnWidthPolicy(0), 0);
        // The name column is measured by the names themselves, while the path column has one fixed
        // text whatever the paths are.
        QCOMPARE(model.columnWidthPlaceholder(0), (QStringList{"A", "B"}));
        QCOMPARE(model.columnWidthPlaceholder(1), QStringList{"XXXXXXXXXX"});

        // The model follows every change of the list.
        QSignalSpy changed(&model, &OB::ListModel::modelChanged);
        // Removal goes by path, and one removal has to give exactly one signal.
        OB::CoreObjects::bookmarks()->remove(Path::fromString(m_tree->path(QStringLiteral("a")), true));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.itemCount(), 1);
    }

    void buttonsFollowTheCurrentRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("enabled");
        // Add and Reset need no bookmark and are enabled in each of these rows; Sort needs a list
        // that is not empty.
        QTest::newRow("empty list") << 0 << -1 << QStringList{"Add", "Reset"};
        // Edit, Remove, Up and Down act on the current row, so without one they are disabled even
        // though there are bookmarks.
        QTest::newRow("no current row") << 3 << -1 << QStringList{"Add", "Sort", "Reset"};
        QTest::newRow("first row") << 3 << 0 << QStringList{"Add", "Edit", "Remove", "Down", "Sort", "Reset"};
        QTest::newRow("middle row") << 3 << 1
                                    << QStringList{"Add", "Edit", "Remove", "Up", "Down", "Sort", "Reset"};
        QTest::newRow("last row") << 3 << 2 << QStringList{"Add", "Edit", "Remove", "Up", "Sort", "Reset"};
        // A single row is first and last at once, so neither Up nor Down has anywhere to go, while
        // Sort stays enabled.
        QTest::newRow("only row") << 1 << 0 << QStringList{"Add", "Edit", "Remove", "Sort", "Reset"};
    }

    void buttonsFollowTheCurrentRow()
    {
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(QStringList, enabled);
        // mid(0, 0) gives the empty list and mid(0, 1) just "A", so the count alone decides what
        // the editor shows.
        setBookmarks(QStringList{"A", "B", "C"}.mid(0, count));
        makeEditor(row);
        QCOMPARE(enabledButtons(*m_editor), enabled);
    }

    void removingKeepsARowCurrent_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("current");
        // The row number is kept: with B gone from row 1, C moves up into it and becomes current.
        QTest::newRow("middle of three") << QStringList{"A", "B", "C"} << 1 << QStringList{"A", "C"} << 1;
        // Row 2 no longer exists after the removal, so the current row falls back to 1, the new
        // last one.
        QTest::newRow("last of three") << QStringList{"A", "B", "C"} << 2 << QStringList{"A", "B"} << 1;
        QTest::newRow("only one") << QStringList{"A"} << 0 << QStringList{} << -1;
        QTest::newRow("no current row") << QStringList{"A", "B"} << -1 << QStringList{"A", "B"} << -1;
    }

    void removingKeepsARowCurrent()
    {
        QFETCH(QStringList, names);
        QFETCH(int, row);
        QFETCH(QStringList, left);
        QFETCH(int, current);
        setBookmarks(names);
        makeEditor(row);
        // Without a current row the button is disabled and click() does nothing, so that case
        // checks that the list stays whole.
        button(*m_editor, QStringLiteral("Remove"))->click();
        QCOMPARE(bookmarkNames(), left);
        // The local variable hides the helper of the same name, hence the leading colons.
        QCOMPARE(::current(*m_editor), current);
        // The focus has to be in the list after the click, so that the Delete key can go on
        // removing rows.
        QCOMPARE(QApplication::focusWidget(), m_editor->listView());
        QCOMPARE(button(*m_editor, QStringLiteral("Remove"))->isEnabled(), current >= 0);
    }

    void removingASharedPathTakesTheFirst()
    {
        OB::Test::replaceBookmarks({bookmark(QStringLiteral("A"), QStringLiteral("a")),
                                    bookmark(QStringLiteral("B"), QStringLiteral("b")),
                                    bookmark(QStringLiteral("A2"), QStringLiteral("a"))});
        // The current row is A2, but removal goes by path and takes the first bookmark on that
        // folder, so A disappears and B and A2 remain.
        makeEditor(2);
        button(*m_editor, QStringLiteral("Remove"))->click();
        QCOMPARE(bookmarkNames(), (QStringList{"B", "A2"}));
    }

    void deleteKeyRemovesOnlyWhileTheListHasTheFocus()
    {
        setBookmarks({"A", "B"});
        makeEditor(0);
        // With the focus on a button of the same editor the Delete key must do nothing; the key
        // belongs to the list view alone, not to the whole editor.
        button(*m_editor, QStringLiteral("Add"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(bookmarkNames(), (QStringList{"A", "B"}));
        m_editor->listView()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(bookmarkNames(), QStringList{"B"});
    }

    void movingKeepsTheRowCurrent_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("current");
        // B moves from row 1 to row 0 and the current row goes with it, so pressing Up again would
        // go on moving the same bookmark.
        QTest::newRow("up") << 1 << "Up" << QStringList{"B", "A", "C"} << 0;
        QTest::newRow("down") << 1 << "Down" << QStringList{"A", "C", "B"} << 2;
    }

    void movingKeepsTheRowCurrent()
    {
        QFETCH(int, row);
        // Hides the helper button(), as current hides current(), so both are called with leading
        // colons below.
        QFETCH(QString, button);
        QFETCH(QStringList, names);
        QFETCH(int, current);
        setBookmarks({"A", "B", "C"});
        makeEditor(row);
        ::button(*m_editor, button)->click();
        QCOMPARE(bookmarkNames(), names);
        QCOMPARE(::current(*m_editor), current);
        QCOMPARE(QApplication::focusWidget(), m_editor->listView());
    }

    void sortingKeepsTheBookmarkCurrent_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("current");
        // C is current in row 0 and lands in row 2 of A, B, C.
        QTest::newRow("single name") << QStringList{"C", "A", "B"} << 0 << 2;
        // The bookmark is found again by its name: the sorted list is A, B, B and the first B is
        // in row 1, even if the current one was the other B.
        QTest::newRow("shared name takes the first") << QStringList{"B", "A", "B"} << 2 << 1;
        QTest::newRow("no current row") << QStringList{"C", "A", "B"} << -1 << -1;
    }

    void sortingKeepsTheBookmarkCurrent()
    {
        QFETCH(QStringList, names);
        QFETCH(int, row);
        QFETCH(int, current);
        QList<Bookmark> bookmarks;
        // The folders go by position and not by name, so that two bookmarks called B still have
        // different paths.
        const QStringList folders{"a", "b", "c"};
        for (int i = 0; i < names.size(); ++i)
            bookmarks.append(bookmark(names.at(i), folders.at(i)));
        OB::Test::replaceBookmarks(bookmarks);
        makeEditor(row);
        button(*m_editor, QStringLiteral("Sort"))->click();
        QStringList sorted = names;
        // The names are single capital letters, so the default case-sensitive order is enough for
        // the expected list.
        sorted.sort();
        QCOMPARE(bookmarkNames(), sorted);
        QCOMPARE(::current(*m_editor), current);
    }

    void addAppendsAndMakesTheNewRowCurrent()
    {
        setBookmarks({"A", "B"});
        makeEditor(0);
        button(*m_editor, QStringLiteral("Add"))->click();
        OB::BookmarkEditDialog* dialog = openEditDialog();
        QVERIFY(dialog);
        // The dialog belongs to the window around the editor, not to the editor itself.
        QCOMPARE(dialog->parentWidget(), m_window.get());
        QVERIFY(!dialog->isEditMode());
        // The name field is taken to be the first line edit among the children. setText() is no
        // user edit and need not update the buttons, which does not matter here because accept()
        // is called directly.
        dialog->findChildren<QLineEdit*>().first()->setText(QStringLiteral("New"));
        // The folder was made in initFunction(); a path that does not exist would keep the dialog
        // from being accepted.
        dialog->findChild<OB::PathLineEdit*>()->setText(m_tree->path(QStringLiteral("new")));
        dialog->accept();
        QCOMPARE(bookmarkNames(), (QStringList{"A", "B", "New"}));
        QCOMPARE(current(*m_editor), 2);
    }

    void doubleClickEditsTheRow()
    {
        setBookmarks({"A", "B", "C"});
        makeEditor(0);
        OB::ListView* view = m_editor->listView();
        // Row 1 is clicked while row 0 is current, so the dialog must take the row under the
        // mouse. The name "b" of its path below shows that it did.
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, view->cellRect(1).center());
        OB::BookmarkEditDialog* dialog = openEditDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isEditMode());
        QCOMPARE(dialog->findChild<OB::PathLineEdit*>()->path().name(), QStringLiteral("b"));
        dialog->findChildren<QLineEdit*>().first()->setText(QStringLiteral("Bee"));
        dialog->accept();
        // The edited bookmark keeps its place between A and C, and its row is current afterwards.
        QCOMPARE(bookmarkNames(), (QStringList{"A", "Bee", "C"}));
        QCOMPARE(current(*m_editor), 1);
    }

    void resetAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void resetAsksFirst()
    {
        QFETCH(bool, yes);
        setBookmarks({"A", "B"});
        makeEditor(1);
        OB::Test::ModalAnswerer answerer;
        // Lined up before the click, because the click brings up the question that it answers.
        answerer.answer(ModalAnswer::button(yes ? QStringLiteral("Yes") : QStringLiteral("No")));
        button(*m_editor, QStringLiteral("Reset"))->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Reset bookmarks"));
        QVERIFY(answerer.seen().first().text.contains(
            QStringLiteral("Do you want to restore default bookmarks?")));
        // After No the list must be unchanged, after Yes it must differ; which defaults take its
        // place is not checked here.
        QCOMPARE(bookmarkNames() == (QStringList{"A", "B"}), !yes);
        // Asks the window for its own focus widget, which holds even while the window is not
        // active again after the question has closed.
        QCOMPARE(m_window->focusWidget(), m_editor->listView());
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        OB::Test::replaceBookmarks({makeBookmark(QStringLiteral("Music"), m_tree->path(QStringLiteral("a")),
                                                 QKeySequence(QStringLiteral("Ctrl+Alt+M"))),
                                    bookmark(QStringLiteral("Documents"), QStringLiteral("b")),
                                    bookmark(QStringLiteral("Projects"), QStringLiteral("c"))});
        QWidget owner;
        OB::Dialog* dialog = OB::Operations::showBookmarkPreferences(&owner);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Bookmarks"));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Pending layout requests are handled before the grab, or the picture could show sizes
        // from before the last layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("bookmarkspreferences"), look));
        // An empty list means that no widget sticks out, which is most likely to happen with the
        // larger font.
        QCOMPARE(OB::Test::widgetsOutside(*dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestBookmarksPreferences)

#include "tst_bookmarkspreferences.moc"
