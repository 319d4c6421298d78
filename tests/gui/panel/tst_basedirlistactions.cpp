/*
 * Tests the actions a result list offers: their texts, their keys, how the application's key table
 * feeds those keys, and how they react to focus, sorting and the current item. Each test starts
 * with a fresh temp tree listed by a panel that shares a window with a line edit, and the actions
 * are built on that panel's operations, view and model. The data tables name an action by its
 * position in allActions(), so the order of that list is checked too. Rows of table() expect the
 * shared key table at its defaults when they begin.
 */
#include "gui/panel/basedirlistactions.h"

#include "gui/app/application.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/panel/dirlistoperations.h"
#include "gui/panel/dirlistpanel.h"

#include "guitestmain.h"
#include "temptree.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

using OB::BaseDirListActions;
using OB::Path;

namespace {

using Keys = QList<QKeySequence>;

OB::ShortcutManager* keyTable()
{
    return OB::Application::shortcutManager();
}

// setShortcut() takes a position, so the id is looked up by walking the table. Gives -1 for an
// unknown id; callers must not index with that.
int entryIndex(const QString& id)
{
    const QList<OB::Shortcut*>& entries = keyTable()->shortcuts();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i]->id == id)
            return i;
    }
    return -1;
}

}

class TestBaseDirListActions : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->makeDir(QStringLiteral("folder")));
        QVERIFY(m_tree->makeFile(QStringLiteral("file.txt"), "x"));
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_other = new QLineEdit(m_window.get());
        m_panel = new OB::DirListPanel(nullptr, m_window.get());
        layout->addWidget(m_other);
        layout->addWidget(m_panel);
        QVERIFY(m_panel->listView()->goToDir(Path::fromString(m_tree->root(), true)));
        m_actions = new BaseDirListActions(m_panel->operations(), m_panel->listView(), m_panel->listModel());
        m_window->resize(500, 400);
        m_window->show();
        // Widgets get the keyboard focus only in an active window, and the key tests depend on it.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanupFunction() override
    {
        // Deletes the line edit and the panel too, as the window is their parent, and does so
        // while the folder the panel lists is still held by the tree. Both raw pointers dangle
        // until the next initFunction() sets them.
        m_window.reset();
        m_tree.reset();
    }

    // Makes the named item current. The name "folder" is the one taken as a directory, so another
    // directory added to the tree needs a change here. A failed check normally leaves just this
    // helper, and the calling test runs on.
    void goTo(const QString& name)
    {
        const Path path = Path::fromString(m_tree->path(name), name == QLatin1String("folder"));
        QVERIFY(m_panel->listView()->goToItem(path, OB::ListView::NoScrolling));
        QCOMPARE(m_panel->listView()->currentPath(), path);
    }

    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_other = nullptr;
    OB::DirListPanel* m_panel = nullptr;
    BaseDirListActions* m_actions = nullptr;

private slots:
    // Texts, keys and whether the user's key table reaches each action. An
    // entry's default keys are the ones listed.
    void table_data()
    {
        // Position in allActions(). The rows count it up with row++, so they must stand in the
        // order of that list; sortingActions_data() has the same positions written out as numbers.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        // The id in the key table, or empty for an action whose keys are fixed.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Keys>("keys");

        // Takes a bare key as well as one joined with modifiers, since both convert to
        // QKeyCombination.
        const auto seq = [](QKeyCombination key) { return QKeySequence(key); };
        // Qt tells the keypad's Enter from the main Return key, so both are listed. The order
        // counts: the lists are compared as they stand, and the first key is the one
        // QAction::shortcut() gives.
        const Keys enterReturn = {seq(Qt::Key_Enter), seq(Qt::Key_Return)};
        int row = 0;
        QTest::newRow("select by extension") << row++ << "Select by extension" << "SelectByExtension"
                                             << Keys{seq(Qt::CTRL | Qt::Key_E)};
        QTest::newRow("delete") << row++ << "Delete..." << "Delete"
                                << Keys{seq(Qt::SHIFT | Qt::Key_Delete), seq(Qt::SHIFT | Qt::CTRL | Qt::Key_Backspace)};
        QTest::newRow("trash") << row++ << "Move to Trash..." << "MoveToTrash"
                               << Keys{seq(Qt::Key_Delete), seq(Qt::CTRL | Qt::Key_Backspace)};
        // The platform's own key for cutting, not one spelled out here.
        QTest::newRow("cut") << row++ << "Cut" << "" << Keys{QKeySequence(QKeySequence::Cut)};
        QTest::newRow("copy") << row++ << "Copy" << "" << Keys{QKeySequence(QKeySequence::Copy)};
        QTest::newRow("copy path") << row++ << "Copy path..." << "CopyPath" << Keys{seq(Qt::Key_F8)};
        QTest::newRow("view") << row++ << "View file" << "ViewFile" << Keys{seq(Qt::Key_F3)};
        QTest::newRow("edit") << row++ << "Edit file" << "EditFile" << Keys{seq(Qt::Key_F4)};
        QTest::newRow("rename") << row++ << "Rename..." << "Rename" << Keys{seq(Qt::Key_F2)};
        QTest::newRow("copy to") << row++ << "Copy to..." << "CopyTo" << Keys{seq(Qt::Key_F5)};
        QTest::newRow("move to") << row++ << "Move to..." << "MoveTo" << Keys{seq(Qt::Key_F6)};
        QTest::newRow("properties") << row++ << "Properties" << "Properties"
                                    << Keys{seq(Qt::ALT | Qt::Key_Enter), seq(Qt::ALT | Qt::Key_Return)};
        QTest::newRow("open") << row++ << "Open" << "" << enterReturn;
        QTest::newRow("open with") << row++ << "Open with..." << "OpenWith"
                                   << Keys{seq(Qt::SHIFT | Qt::Key_Enter), seq(Qt::SHIFT | Qt::Key_Return)};
        QTest::newRow("go to") << row++ << "Go to" << "" << Keys{seq(Qt::Key_Space)};
        QTest::newRow("extract") << row++ << "Extract from archive..." << "ExtractFromArchive"
                                 << Keys{seq(Qt::SHIFT | Qt::Key_F6)};
        QTest::newRow("compress") << row++ << "Compress to archive..." << "CompressToArchive"
                                  << Keys{seq(Qt::SHIFT | Qt::Key_F5)};
        // Result lists sort their first column by path, under the name key.
        QTest::newRow("sort by path") << row++ << "Sort by path" << "SortByName" << Keys{seq(Qt::CTRL | Qt::Key_1)};
        QTest::newRow("sort by size") << row++ << "Sort by size" << "SortBySize" << Keys{seq(Qt::CTRL | Qt::Key_2)};
        QTest::newRow("sort by time") << row++ << "Sort by time" << "SortByTime" << Keys{seq(Qt::CTRL | Qt::Key_3)};
        QTest::newRow("previous column") << row++ << "Sort by previous column" << "SortByPreviousColumn"
                                         << Keys{seq(Qt::CTRL | Qt::Key_Left)};
        QTest::newRow("next column") << row++ << "Sort by next column" << "SortByNextColumn"
                                     << Keys{seq(Qt::CTRL | Qt::Key_Right)};
        QTest::newRow("ascending") << row++ << "Sort ascendingly" << "SortAscendingly"
                                   << Keys{seq(Qt::CTRL | Qt::Key_Up)};
        QTest::newRow("descending") << row++ << "Sort descendingly" << "SortDescendingly"
                                    << Keys{seq(Qt::CTRL | Qt::Key_Down)};
    }

    void table()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(QString, entry);
        QFETCH(Keys, keys);

        const QList<QAction*> actions = m_actions->allActions();
        // An action added without a row here fails every row, and the check also keeps at(row)
        // within the list.
        QCOMPARE(actions.size(), 24);
        QAction* action = actions.at(row);
        QCOMPARE(action->text(), text);
        QVERIFY(action->icon().isNull());
        QCOMPARE(action->shortcuts(), keys);
        // With this context a key fires just while a widget holding the action has the focus,
        // which is why the view must have the action in its own list, as checked below.
        QCOMPARE(action->shortcutContext(), Qt::WidgetShortcut);
        QVERIFY(action->isShortcutVisibleInContextMenu());
        QVERIFY(m_panel->listView()->actions().contains(action));

        // A user's key reaches the action at once; fixed keys stay whatever
        // the user does to the table.
        const QKeySequence userKey(Qt::CTRL | Qt::SHIFT | Qt::Key_F12);
        // For fixed keys each entry of the table gets the user's key, so a hidden tie to whichever
        // entry would show up as a changed shortcut.
        if (entry.isEmpty()) {
            for (int i = 0; i < keyTable()->shortcuts().size(); ++i)
                keyTable()->setShortcut(i, userKey);
            QCOMPARE(action->shortcuts(), keys);
        } else {
            const int index = entryIndex(entry);
            // Has to come before at(index), which must not be given -1.
            QVERIFY(index >= 0);
            // Together with the check of the action's keys above, this shows that the action
            // started with the defaults of its entry.
            QCOMPARE(keyTable()->shortcuts().at(index)->defaultShortcuts, keys);
            // One user key replaces the whole list: "Delete" goes from Shift+Del and
            // Ctrl+Shift+Backspace to Ctrl+Shift+F12 alone.
            keyTable()->setShortcut(index, userKey);
            QCOMPARE(action->shortcuts(), Keys{userKey});
        }
    }

    // The keys work only while the list has the focus, and a replaced key
    // works in place of the old one without reopening anything.
    void keysFollowFocusAndTable()
    {
        QAction* copyTo = m_actions->m_copyToAction;
        // Held back from the operation, which would open its dialog.
        disconnect(copyTo, &QAction::triggered, nullptr, nullptr);
        // Made after the disconnect, which drops every receiver of the signal and would have
        // dropped the spy as well.
        QSignalSpy triggered(copyTo, &QAction::triggered);

        // The line edit sits in the same active window, so the focus is all that differs between
        // this key press and the next one.
        m_other->setFocus();
        QTRY_VERIFY(m_other->hasFocus());
        QTest::keyClick(m_other, Qt::Key_F5);
        QCOMPARE(triggered.count(), 0);

        m_panel->listView()->setFocus();
        QTRY_VERIFY(m_panel->listView()->hasFocus());
        QTest::keyClick(m_panel->listView(), Qt::Key_F5);
        QCOMPARE(triggered.count(), 1);

        keyTable()->setShortcut(entryIndex(QStringLiteral("CopyTo")), QKeySequence(Qt::CTRL | Qt::Key_F11));
        // The count stays at 1, as the old key has to be dead once the table holds another.
        QTest::keyClick(m_panel->listView(), Qt::Key_F5);
        QCOMPARE(triggered.count(), 1);
        QTest::keyClick(m_panel->listView(), Qt::Key_F11, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 2);
    }

    // The sorting actions act on the view they belong to.
    void sortingActions_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        // Sizes and times start with the largest and newest.
        QTest::newRow("by size") << 18 << 1 << Qt::DescendingOrder;
        QTest::newRow("by time") << 19 << 2 << Qt::DescendingOrder;
        // From column 0 ascending the action moves to column 1, which brings its own starting
        // order, descending, instead of keeping the ascending one.
        QTest::newRow("next column") << 21 << 1 << Qt::DescendingOrder;
        QTest::newRow("descending") << 23 << 0 << Qt::DescendingOrder;
    }

    void sortingActions()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);

        // A known start that differs from the result of each row: "descending" must go from (0,
        // ascending) to (0, descending), the others to another column.
        m_panel->listView()->setSorting(0, Qt::AscendingOrder);
        m_actions->allActions().at(row)->trigger();
        QCOMPARE(m_panel->listModel()->sortColumn(), column);
        QCOMPARE(m_panel->listModel()->sortOrder(), order);
    }

    // View and Edit only for files; a list without a current row keeps the
    // states of the last one.
    void viewAndEditFollowCurrentItem()
    {
        goTo(QStringLiteral("folder"));
        QVERIFY(!m_actions->m_viewFileAction->isEnabled());
        QVERIFY(!m_actions->m_editFileAction->isEnabled());
        // Shows that a folder turns off viewing and editing in particular, not the whole set of
        // actions.
        QVERIFY(m_actions->m_propertiesAction->isEnabled());

        goTo(QStringLiteral("file.txt"));
        QVERIFY(m_actions->m_viewFileAction->isEnabled());
        QVERIFY(m_actions->m_editFileAction->isEnabled());

        // Filters out every row, which leaves the list without a current one.
        m_panel->listView()->setQuickFilter(QStringLiteral("nothing matches this"));
        QVERIFY(!m_panel->listView()->hasCurrentIndex());
        // Sent by hand so that whatever listens for a new selection runs while there is no current
        // item. The last one was file.txt, so both actions must still be enabled afterwards.
        emit m_panel->listModel()->selectionChanged();
        QVERIFY(m_actions->m_viewFileAction->isEnabled());
        QVERIFY(m_actions->m_editFileAction->isEnabled());
    }
};

OB_GUI_TEST_MAIN(TestBaseDirListActions)
#include "tst_basedirlistactions.moc"
