#include "gui/dirlist/dirlistview.h"

#include "core/paths/pathmapping.h"
#include "core/services/broadcast.h"
#include "core/services/corepreferences.h"
#include "core/services/filter.h"
#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/transferitemstask.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/driveinfowidget.h"
#include "gui/dirlist/listbodywidget.h"
#include "gui/dirlist/pathnavigationhistory.h"
#include "gui/dirlist/selectioninfowidget.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistoperations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/panelfooter.h"

#include "dirlisttesting.h"
#include "fakemainwindow.h"
#include "guitestmain.h"
#include "listviewtesting.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "timerclock.h"

#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrl>

#include <cmath>
#include <tuple>

using OB::DirListModel;
using OB::DirListView;
using OB::Path;

namespace {
// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    // The widget does not own the counter. Qt drops an event filter when the filter object is
    // destroyed, so a counter on the stack may go before the widget.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    // Returning false lets the event through, so the widget still paints while it is counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

// Stores each requested global position instead of showing a menu, so the length of the list is
// the number of menus opened and no popup blocks the test.
class RecordingMenuHandler : public OB::AbstractContextMenuHandler
{
public:
    using AbstractContextMenuHandler::AbstractContextMenuHandler;
    void openContextMenu(const QPoint& globalPos) override { positions.append(globalPos); }
    QList<QPoint> positions;
};

}

// Fixture with a model and view made in initFunction and torn down in cleanupFunction. Tests look
// rows up by name, because sorting, filters and refreshes change the row numbers.
class TestDirListView : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        TreeGuiTest::initFunction();
        // Two sibling folders are needed so that one can be dragged while the other is the target;
        // d/inner gives the link test something inside d.
        for (const char* dir : {"d", "e", "d/inner"})
            QVERIFY(m_tree->makeDir(QLatin1String(dir)));
        // The names are chosen for the tests: two share the txt extension, one has a space and a
        // second word, and pack.7z is an archive by name that is made as a plain file here.
        for (const char* file : {"apple.txt", "banana.txt", "cherry pie.md", "pack.7z"})
            QVERIFY(m_tree->makeFile(QLatin1String(file)));
        m_model = std::make_unique<DirListModel>(nullptr);
        m_view = std::make_unique<DirListView>(nullptr);
        m_view->setModel(m_model.get());
        // Opening, following links and drops are carried out as in a panel.
        new OB::DirListOperations(m_view.get());
        m_view->resize(600, 400);
        m_view->show();
        // The starting point the tests rely on: the tree's root is shown with the ".." row as row
        // 0, and the parent of this folder is outside the tree.
        QVERIFY(m_view->setCurrentDir(treeDir(QString())));
    }

    void cleanupFunction() override
    {
        // The runner is set on the class and not on one view, and the one installed by
        // dragContents captures a local list by reference. Clearing it keeps a later drag from
        // calling into a dead stack frame.
        OB::BaseDirListView::setDragRunner({});
        // The view was given a raw pointer to the model, so it has to go first. The base clean-up
        // runs after both.
        m_view.reset();
        m_model.reset();
        TreeGuiTest::cleanupFunction();
    }

    int row(const QString& name) const { return m_model->findItemByName(name); }
    // On the ".." row this gives the name of the folder shown, not "..", because that row's path
    // is the current folder itself.
    QString currentName() const { return m_view->currentPath().name(); }
    // The name must be in the list at the time of the call; a row hidden by a filter cannot be
    // looked up this way.
    Path item(const QString& name) const { return m_model->item(row(name)).pathInfo.path; }

    std::unique_ptr<DirListModel> m_model;
    std::unique_ptr<DirListView> m_view;

private slots:
    // Drops built by hand: where they go, that only a started operation
    // accepts the drop, and what the source is told was done.
    void drops_data()
    {
        // Empty means the blank area below the last row, and ".." the parent row; other values
        // name the item under the pointer.
        QTest::addColumn<QString>("onItem");
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("proposed");
        QTest::addColumn<QString>("answer");  // empty: no question
        // "." is the folder shown, ".." its parent, and a trailing "!" means the root inside that
        // archive.
        QTest::addColumn<QString>("target");  // empty: no task
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("reported");
        QTest::addColumn<bool>("accepted");

        // A source deletes its originals after a drop reported as a move, so
        // the move, which runs here, is reported as a copy: the source keeps
        // its items until the task has copied them and removes them itself.
        const int both = int(Qt::CopyAction | Qt::MoveAction);
        const int copy = int(Qt::CopyAction);
        const int move = int(Qt::MoveAction);
        const int ignore = int(Qt::IgnoreAction);
        QTest::newRow("empty space, copy") << "" << both << copy << "Copy" << "." << false << copy << true;
        QTest::newRow("folder item, move") << "d" << both << move << "Move" << "d" << true << copy << true;
        // The answer to the question decides between copy and move, not the action proposed by the
        // keys; this row and the next cross the two.
        QTest::newRow("move answered Copy") << "d" << both << move << "Copy" << "d" << false << copy << true;
        QTest::newRow("copy answered Move") << "d" << both << copy << "Move" << "d" << true << copy << true;
        QTest::newRow("parent row") << ".." << both << copy << "Copy" << ".." << false << copy << true;
        // An archive takes the items inside itself, so the target is its root and not the folder
        // that holds it.
        QTest::newRow("writable archive") << "pack.7z" << both << move << "Move" << "pack.7z!" << true << copy
                                          << true;
        // A plain file cannot hold items, so the drop counts as one on the folder shown.
        QTest::newRow("other file") << "apple.txt" << both << copy << "Copy" << "." << false << copy << true;
        // A copy cannot be reported here because the source never offered one. The drop is
        // accepted but reported as ignored, which still keeps the source from deleting its items.
        QTest::newRow("only a move offered") << "d" << move << move << "Move" << "d" << true << ignore << true;
        // With no task to look at, the move column is not checked in this row or the next.
        QTest::newRow("cancelled move") << "d" << both << move << "Cancel" << "" << true << ignore << false;
        QTest::newRow("link action does nothing") << "d" << int(Qt::LinkAction) << int(Qt::LinkAction) << ""
                                                  << "" << false << ignore << false;
    }

    void drops()
    {
        QFETCH(QString, onItem);
        QFETCH(int, offered);
        QFETCH(int, proposed);
        QFETCH(QString, answer);
        QFETCH(QString, target);
        QFETCH(bool, move);
        QFETCH(int, reported);
        QFETCH(bool, accepted);

        // The started task is kept by the test instead of running.
        std::vector<std::unique_ptr<OB::AbstractTask>> tasks;
        // The unique_ptr takes over the task, so no file is touched and its target and items can
        // be read after the drop.
        OB::Operations::setTaskStarter([&tasks](OB::AbstractTask* task, QWidget*) { tasks.emplace_back(task); });
        // The starter refers to the local vector, so it must be unset on each way out, including
        // the early return of a failed QCOMPARE. Declared after the vector, the guard runs before
        // the vector is destroyed.
        const auto restoreStarter = qScopeGuard([] { OB::Operations::setTaskStarter({}); });
        // Five line heights below the centre of the last row is past the end of the list, the
        // position for an empty onItem.
        QPoint pos = OB::Test::cellCenter(*m_view, m_model->itemCount() - 1) + QPoint(0, 5 * m_view->lineHeight());
        if (onItem == QLatin1String(".."))
            pos = OB::Test::cellCenter(*m_view, 0);
        else if (!onItem.isEmpty())
            pos = OB::Test::cellCenter(*m_view, row(onItem));
        // Guards the set-up: a named item scrolled or laid out away from the position would turn
        // the case into a drop on empty space.
        QVERIFY(onItem.isEmpty() || m_view->indexAt(pos) >= 0);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_tree->path(QStringLiteral("apple.txt")))});
        // Shift proposes a move, Control a copy, where both are offered.
        const Qt::KeyboardModifiers keys = proposed == int(Qt::MoveAction) ? Qt::ShiftModifier : Qt::ControlModifier;
        QDropEvent drop(QPointF(pos), Qt::DropActions(offered), &data, Qt::LeftButton, keys);
        // Qt works out the proposed action from the keys and the offered actions. With only a link
        // offered, Control cannot give a copy and the proposal falls back to the link, as the last
        // data row expects.
        QCOMPARE(int(drop.proposedAction()), proposed);
        // A real drop is preceded by a drag enter, so the view gets one first with the same data,
        // actions and keys.
        QDragEnterEvent enter(pos, Qt::DropActions(offered), &data, Qt::LeftButton, keys);
        QApplication::sendEvent(m_view.get(), &enter);
        // The enter is accepted in each data row, even with only a link offered; a refusal shows
        // up at the drop.
        QVERIFY(enter.isAccepted());
        OB::Test::ModalAnswerer answerer;
        // The answer is registered before the drop is sent, so that a question opened while the
        // drop is being handled finds it waiting.
        if (!answer.isEmpty())
            answerer.answer(OB::Test::ModalAnswer::button(answer));
        QApplication::sendEvent(m_view.get(), &drop);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // Catches a question that should not have been asked as well as a missing one.
        QCOMPARE(answerer.seen().size(), answer.isEmpty() ? 0 : 1);

        if (target.isEmpty()) {
            QVERIFY(tasks.empty());
        } else {
            QCOMPARE(tasks.size(), size_t(1));
            // The cast fails for a task of another kind, so the check after it also proves that
            // the drop started a transfer.
            const auto* task = dynamic_cast<OB::TransferItemsTask*>(tasks.front().get());
            QVERIFY(task);
            // Starts at the folder shown, which is the result for ".". For "pack.7z!" the last
            // character is cut off, the item pack.7z is looked up and its archive root is taken.
            Path expected = treeDir(QString());
            if (target == QLatin1String(".."))
                expected = expected.parent();
            else if (target.endsWith(QLatin1Char('!')))
                expected = Path::archiveRoot(item(target.chopped(1)));
            else if (target != QLatin1String("."))
                expected = item(target);
            QCOMPARE(task->target(), expected);
            // The task knows it is a move even in the cases where the drop is reported to the
            // source as a copy.
            QCOMPARE(task->isMove(), move);
            QCOMPARE(task->items().size(), 1);
            QCOMPARE(task->items().first().path, item(QStringLiteral("apple.txt")));
        }
        QCOMPARE(drop.isAccepted(), accepted);
        QCOMPARE(int(drop.dropAction()), reported);
    }

    // The view's own items may land on another folder or a writable archive,
    // never on what is dragged.
    void ownDropTargets()
    {
        // With a selection, the selected items are what is dragged, so d may not receive itself
        // while e and the archive may.
        m_model->selectItems(row(QStringLiteral("d")), row(QStringLiteral("d")), true);
        QVERIFY(!m_view->acceptsOwnDrop(row(QStringLiteral("d"))));
        QVERIFY(m_view->acceptsOwnDrop(row(QStringLiteral("e"))));
        QVERIFY(m_view->acceptsOwnDrop(row(QStringLiteral("pack.7z"))));
        QVERIFY(!m_view->acceptsOwnDrop(row(QStringLiteral("apple.txt"))));
        // Row -1 is empty space, meaning the folder the items are already in.
        QVERIFY(!m_view->acceptsOwnDrop(-1));
        m_model->clearSelection();
        // With nothing selected the current item is what is dragged, so now e is refused and d
        // allowed.
        m_view->setCurrentIndex(row(QStringLiteral("e")));
        QVERIFY(!m_view->acceptsOwnDrop(row(QStringLiteral("e"))));
        QVERIFY(m_view->acceptsOwnDrop(row(QStringLiteral("d"))));
    }

    // Typed keys: the quick filter's text after each key, and the current item.
    void quickFilterKeys_data()
    {
        // The keys column is split at spaces, one key per part, so "b a" types b and then a. The
        // current column is ".." when the cursor is on the parent row.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("current");

        QTest::newRow("mode 1, letters append") << 1 << "b a" << "ba" << "banana.txt";
        // In this mode the star stays at the end and new letters go in front of it: b gives "b*",
        // then a gives "ba*".
        QTest::newRow("mode 0, letters before the star") << 0 << "b a" << "ba*" << "banana.txt";
        QTest::newRow("star on empty does nothing") << 1 << "*" << "" << "..";
        // The star toggles: the text goes from "a" to "a*" and back to "a".
        QTest::newRow("star appends and removes") << 1 << "a * *" << "a" << "apple.txt";
        QTest::newRow("star appended") << 1 << "a *" << "a*" << "apple.txt";
        QTest::newRow("question mark is swallowed") << 1 << "a ?" << "a" << "apple.txt";
        // "pi" matches at the second word of "cherry pie.md"; pack.7z also has a p but drops out
        // at the i.
        QTest::newRow("word start matches") << 1 << "p i" << "pi" << "cherry pie.md";
        QTest::newRow("backspace removes a letter") << 1 << "b a Backspace" << "b" << "banana.txt";
        // Clearing the filter does not send the cursor back to the first row; it stays on the item
        // the filter had found.
        QTest::newRow("escape clears the filter") << 1 << "a Escape" << "" << "apple.txt";
        QTest::newRow("shift letters are typed") << 1 << "Shift+a" << "a" << "apple.txt";
    }

    void quickFilterKeys()
    {
        QFETCH(int, mode);
        QFETCH(QString, keys);
        QFETCH(QString, filter);
        QFETCH(QString, current);

        OB::CorePreferences::quickFilterMode.setValue(mode);
        for (const QString& k : keys.split(QLatin1Char(' '))) {
            if (k == QLatin1String("Backspace"))
                QTest::keyClick(m_view.get(), Qt::Key_Backspace);
            else if (k == QLatin1String("Escape"))
                QTest::keyClick(m_view.get(), Qt::Key_Escape);
            else if (k.startsWith(QLatin1String("Shift+")))
                QTest::keyClick(m_view.get(), k.at(6).toLatin1(), Qt::ShiftModifier);
            else
                QTest::keyClick(m_view.get(), k.at(0).toLatin1());
        }
        QCOMPARE(m_model->quickFilter(), filter);
        // The parent row's path equals the folder shown, which is how it is told from an ordinary
        // item.
        const QString name = m_view->currentPath() == m_view->currentDir() ? QStringLiteral("..") : currentName();
        QCOMPARE(name, current);
    }

    // Holding Backspace to delete the typed text stays in the folder for a
    // second; after it, Backspace goes to the parent.
    void backspaceBlock()
    {
        QTest::keyClick(m_view.get(), 'a');
        // This Backspace empties the filter and starts the block, so the next one must not leave
        // the folder.
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        QVERIFY(m_model->quickFilter().isEmpty());
        QVERIFY(m_view->isBackspaceBlocked());
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        QCOMPARE(m_view->currentDir(), treeDir(QString()));
        // QTRY_VERIFY keeps the event loop running and polls for up to five seconds by default,
        // enough for the one-second block to run out.
        QTRY_VERIFY(!m_view->isBackspaceBlocked());
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        QCOMPARE(m_view->currentDir(), treeDir(QString()).parent());
    }

    // Escape undoes one thing at a time: selection mode, quick filter, filter, selection.
    void escapeChain()
    {
        QTest::keyClick(m_view.get(), 'a');
        // The selection is made after the filter letter is typed, so the range covers the filtered
        // rows only; firstSelectableRow leaves out the parent row.
        m_model->selectItems(m_model->firstSelectableRow(), m_model->itemCount() - 1, true);
        m_view->setSelectionMode(true);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(!m_view->hasSelectionMode());
        // The first Escape took only the selection mode; the text typed before is still there for
        // the second one, and the selection for the third.
        QCOMPARE(m_model->quickFilter(), QStringLiteral("a"));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(m_model->quickFilter().isEmpty());
        QVERIFY(m_model->hasSelection());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(!m_model->hasSelection());
    }

    // Left goes up in list mode; Right opens folders, does nothing on "..".
    // A folder opens in the main window's active panel.
    void leftAndRight()
    {
        OB::MainWindow window;
        // A second list, separate from m_view, so that a folder opened in the active panel can be
        // told from one opened in the view that got the key.
        OB::DirListPanel panel(nullptr, nullptr);
        // Runs before the panel is destroyed, because it is declared after it, so the fake window
        // never holds a dangling panel.
        const auto unhook = qScopeGuard([] { OB::Test::FakeMainWindow::setPanels(nullptr, nullptr); });
        OB::Test::FakeMainWindow::setPanels(&panel, nullptr);
        // Both lists start in the same folder, so a change in either one shows.
        QVERIFY(panel.listView()->goToDir(treeDir(QString())));

        m_view->setCurrentIndex(0);
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QCOMPARE(m_view->currentDir(), treeDir(QString()));
        QCOMPARE(panel.currentDir(), treeDir(QString()));
        m_view->setCurrentIndex(row(QStringLiteral("d")));
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QCOMPARE(panel.currentDir(), treeDir(QStringLiteral("d")));
        // m_view itself never entered d. Left therefore goes from the tree's root to its parent,
        // with the folder just left as the current item; from inside d it would have ended at the
        // root.
        QTest::keyClick(m_view.get(), Qt::Key_Left);
        QCOMPARE(m_view->currentDir(), treeDir(QString()).parent());
        QCOMPARE(m_view->currentPath(), treeDir(QString()));
    }

    // Right on a link to a file shows the target in its folder.
    void rightFollowsLink()
    {
        QVERIFY(m_tree->makeSymlink(QStringLiteral("link"), m_tree->path(QStringLiteral("d/inner"))));
        // The link is newer than the listing, so the model has to reread the folder before row can
        // find it.
        m_model->refresh();
        m_view->setCurrentIndex(row(QStringLiteral("link")));
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QCOMPARE(m_view->currentDir(), treeDir(QStringLiteral("d")));
        QCOMPARE(currentName(), QStringLiteral("inner"));
    }

    // A folder that cannot be opened warns and leaves the view where it was.
    void failedFolderChangeWarns()
    {
        OB::Test::ModalAnswerer answerer;
        // Must be set before goToDir, which shows the warning and would otherwise wait for someone
        // to close it.
        answerer.answer(OB::Test::ModalAnswer::reject());
        QVERIFY(!m_view->goToDir(treeDir(QStringLiteral("missing"))));
        // Uses isDone and not waitUntilDone: the warning has to be shown and closed within the
        // goToDir call.
        QVERIFY2(answerer.isDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().at(0).className, QStringLiteral("OB::WarningMessageBox"));
        QVERIFY(!answerer.seen().at(0).text.isEmpty());
        QCOMPARE(m_view->currentDir(), treeDir(QString()));
    }

    // Back and forward land on the item that was current; a deleted one leaves row 0.
    void backAndForwardSelectTheItem()
    {
        // The item to come back to is the one current when the folder is left, so it is set before
        // goToDir.
        m_view->setCurrentIndex(row(QStringLiteral("banana.txt")));
        QVERIFY(m_view->goToDir(treeDir(QStringLiteral("d"))));
        QVERIFY(m_view->goBackward());
        QCOMPARE(currentName(), QStringLiteral("banana.txt"));
        QVERIFY(m_view->goForward());
        QCOMPARE(m_view->currentDir(), treeDir(QStringLiteral("d")));
        // Deleted while the view is in d: the history still remembers banana.txt, but the folder
        // read on the way back no longer has it.
        QVERIFY(QFile::remove(m_tree->path(QStringLiteral("banana.txt"))));
        QVERIFY(m_view->goBackward());
        QCOMPARE(m_view->currentIndex(), 0);
    }

    // The parent of an archive's root shows the archive file selected.
    void parentOfArchiveRootSelectsTheArchive()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("work/inside.txt"), "x"));
        // The view has to enter this archive, so a real one is packed here instead of using
        // pack.7z from the set-up.
        QVERIFY(OB::Test::makeArchive(m_tree->path(QStringLiteral("real.7z")), m_tree->path(QStringLiteral("work")),
                                      {QStringLiteral("inside.txt")}, 1700000000));
        const Path archive = Path::fromString(m_tree->path(QStringLiteral("real.7z")), false);
        QVERIFY(m_view->goToDir(Path::archiveRoot(archive)));
        QVERIFY(m_view->goToParentDir());
        QCOMPARE(m_view->currentDir(), treeDir(QString()));
        QCOMPARE(m_view->currentPath(), archive);
    }

    // The current item survives a re-sort, a quick filter, a filter and a rename.
    void currentItemIsKept()
    {
        // The cursor follows the item and not the row number: reversing the sort order moves
        // banana.txt to another row, and it must still be current.
        m_view->setCurrentIndex(row(QStringLiteral("banana.txt")));
        m_model->setSorting(0, Qt::DescendingOrder);
        QCOMPARE(currentName(), QStringLiteral("banana.txt"));
        // Among the names made in the set-up only banana.txt contains "an", so the current row has
        // to be found again in a much shorter list.
        m_view->setQuickFilter(QStringLiteral("an"));
        QCOMPARE(currentName(), QStringLiteral("banana.txt"));
        m_view->setQuickFilter(QString());
        m_view->setFilter(OB::Filter({QStringLiteral("txt")}, {}, {}));
        QCOMPARE(currentName(), QStringLiteral("banana.txt"));
        m_view->setFilter(OB::Filter());
        OB::PathMapping mapping;
        const Path renamed = treeDir(QString()).childFile(QStringLiteral("zucchini.txt"));
        QVERIFY(QFile::rename(m_tree->path(QStringLiteral("banana.txt")), m_tree->path(QStringLiteral("zucchini.txt"))));
        // The file already has its new name on disk, but the model has not reread the folder, so
        // the old item can still be looked up for the mapping. The broadcast then moves the cursor
        // to the new path without a refresh.
        mapping.append(item(QStringLiteral("banana.txt")), renamed);
        emit OB::CoreObjects::broadcast()->itemsRenamed(mapping);
        QCOMPARE(m_view->currentPath(), renamed);
    }

    // A vanished current item gives way to the row where it would sort.
    void vanishedItemGivesWayToItsPlace()
    {
        m_view->setCurrentIndex(row(QStringLiteral("banana.txt")));
        QVERIFY(QFile::remove(m_tree->path(QStringLiteral("banana.txt"))));
        // The spy is connected before the refresh, so the signal is caught whether it comes during
        // the call or later from the event loop.
        QSignalSpy changed(m_model.get(), &DirListModel::dirContentChanged);
        m_model->refresh();
        QTRY_VERIFY(!changed.isEmpty());
        // Between apple.txt and cherry pie.md the place of banana.txt is empty, and the item that
        // moved up into it becomes current.
        QCOMPARE(currentName(), QStringLiteral("cherry pie.md"));
    }

    // The menu acts on the clicked item alone unless it is selected; the
    // keyboard menu uses the current item and needs one.
    void contextMenu()
    {
        RecordingMenuHandler handler(nullptr);
        m_view->setContextMenuHandler(&handler);
        // The two names are neighbours in the default order, so this range selects exactly two
        // items.
        m_model->selectItems(row(QStringLiteral("apple.txt")), row(QStringLiteral("banana.txt")), true);

        // The second argument is true when a mouse position is passed and false for the keyboard,
        // where the position is not used.
        m_view->openContextMenu(false, true, OB::Test::cellCenter(*m_view, row(QStringLiteral("apple.txt"))));
        QCOMPARE(handler.positions.size(), 1);
        QCOMPARE(m_model->selectedItemCount(), 2);

        // A click outside the selection drops it, so activePaths falls back to the clicked item
        // alone.
        m_view->openContextMenu(false, true, OB::Test::cellCenter(*m_view, row(QStringLiteral("e"))));
        QCOMPARE(handler.positions.size(), 2);
        QVERIFY(!m_model->hasSelection());
        QCOMPARE(m_view->activePaths(), OB::Paths({item(QStringLiteral("e"))}));

        // A point near the lower edge is below the last row; no menu is asked for there and the
        // count stays at 2.
        m_view->openContextMenu(false, true, QPoint(5, m_view->height() - 5));
        QCOMPARE(handler.positions.size(), 2);

        m_view->openContextMenu(false, false, QPoint());
        QCOMPARE(handler.positions.size(), 3);
        // The keyboard menu opens at the centre of the current cell, in global coordinates.
        QCOMPARE(handler.positions.last(),
                 m_view->mapToGlobal(m_view->cellRect(m_view->currentIndex()).center()));
        m_model->setQuickFilter(QStringLiteral("nothing matches"));
        // Set after the filter, because a filter change can itself pick a new current item.
        m_view->setCurrentIndex(-1);
        m_view->openContextMenu(false, false, QPoint());
        QCOMPARE(handler.positions.size(), 3);
    }

    // What a drag carries: a selection whole, nothing for an unselected
    // press while a selection exists.
    void dragContents()
    {
        QList<QList<QUrl>> dragged;
        // Takes the place of a real drag, which would block in its own loop. The runner owns the
        // data it is handed and has to delete it.
        OB::BaseDirListView::setDragRunner([&](QMimeData* data, OB::BaseDirListView*) {
            dragged.append(data->urls());
            // Only a list of URLs is offered, with no format of the program's own, so other
            // programs can read the whole drag.
            QCOMPARE(data->formats(), QStringList({QStringLiteral("text/uri-list")}));
            delete data;
        });
        const auto dragFrom = [&](int index) {
            const QPoint pos = OB::Test::cellCenter(*m_view, index);
            OB::Test::sendMouse(*m_view, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
            // The pointer moves 40 pixels, well past Qt's default drag distance of 10. A move
            // event carries no changed button, only the held one.
            OB::Test::sendMouse(*m_view, QEvent::MouseMove, pos + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
            OB::Test::sendMouse(*m_view, QEvent::MouseButtonRelease, pos + QPoint(40, 0), Qt::LeftButton,
                                Qt::NoButton);
        };
        const QUrl apple = QUrl::fromLocalFile(m_tree->path(QStringLiteral("apple.txt")));
        const QUrl banana = QUrl::fromLocalFile(m_tree->path(QStringLiteral("banana.txt")));

        dragFrom(row(QStringLiteral("apple.txt")));
        QCOMPARE(dragged, QList<QList<QUrl>>({{apple}}));

        m_model->selectItems(row(QStringLiteral("apple.txt")), row(QStringLiteral("banana.txt")), true);
        dragFrom(row(QStringLiteral("banana.txt")));
        QCOMPARE(dragged.size(), 2);
        // The drag starts on banana.txt but carries both selected files, in row order and not
        // starting with the pressed one.
        QCOMPARE(dragged.last(), QList<QUrl>({apple, banana}));

        dragFrom(row(QStringLiteral("d")));
        // The runner was not called, so the count stays where the last drag left it.
        QCOMPARE(dragged.size(), 2);

        // The ".." row stands for the folder shown, never an item to take away.
        m_model->clearSelection();
        QCOMPARE(m_view->model()->item(0).pathInfo.path, m_view->currentDir());
        dragFrom(0);
        QCOMPARE(dragged.size(), 2);
    }

    void selectByExtension_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QStringList>("selected");

        QTest::newRow("files of the extension") << "apple.txt" << 1 << QStringList{"apple.txt", "banana.txt"};
        // The call is a toggle: the first one selects both txt files and the second one takes both
        // away.
        QTest::newRow("second call deselects") << "banana.txt" << 2 << QStringList();
        QTest::newRow("name with a space") << "cherry pie.md" << 1 << QStringList{"cherry pie.md"};
        QTest::newRow("folders, not ..") << "e" << 1 << QStringList{"d", "e"};
        // An empty name becomes row -1 below, and the call then selects nothing.
        QTest::newRow("no current item") << "" << 1 << QStringList();
    }

    void selectByExtension()
    {
        QFETCH(QString, current);
        QFETCH(int, calls);
        QFETCH(QStringList, selected);

        // Folders go by the predefined filter of that name, as the program loads them.
        OB::CoreObjects::predefinedFilters()->load();
        m_view->setCurrentIndex(current.isEmpty() ? -1 : row(current));
        for (int i = 0; i < calls; ++i)
            m_view->selectByExtension();
        // Collected in row order, so the expected lists have to follow the sort order too.
        QStringList marked;
        for (int r = 0; r < m_model->itemCount(); ++r) {
            if (m_model->isItemSelected(r))
                marked.append(m_model->item(r).pathInfo.path.name());
        }
        QCOMPARE(marked, selected);
    }

    // "Today" and "yesterday" go stale at midnight: the list repaints twice
    // a minute while it shows them.
    void repaintForDayLabels_data()
    {
        QTest::addColumn<bool>("dayLabels");
        QTest::addColumn<bool>("thumbnails");
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("repaints");

        // This row and the next enclose the limit: nothing may happen at 29999 ms, and a repaint
        // has to follow at 30000 ms.
        QTest::newRow("after 30 s") << true << false << 30000 << true;
        QTest::newRow("before 30 s") << true << false << 29999 << false;
        QTest::newRow("without day labels") << false << false << 30000 << false;
        QTest::newRow("thumbnails show no dates") << true << true << 30000 << false;
    }

    void repaintForDayLabels()
    {
        QFETCH(bool, dayLabels);
        QFETCH(bool, thumbnails);
        QFETCH(int, ms);
        QFETCH(bool, repaints);

        OB::CorePreferences::useSpecialTimeDateLabels.setValue(dayLabels);
        m_view->setViewMode(thumbnails ? OB::ViewMode::Thumbnails : OB::ViewMode::List);
        // Paints left over from showing the view and changing its mode are handled before the
        // counter exists; otherwise they would count as repaints by the timer.
        QApplication::processEvents();
        PaintCounter counter(m_view->body());
        // Moves the view's timers forward by the given time, so the test does not have to last
        // half a minute.
        OB::Test::TimerClock::advance(m_view.get(), ms);
        // A requested repaint arrives as an event, so the loop has to run before the count is
        // read. Whether there was one matters, not how many.
        QApplication::processEvents();
        QCOMPARE(counter.paints > 0, repaints);
    }

    // Holding the right button opens the menu as a right click does; the
    // left button opens none.
    void longPressOpensTheMenu_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("menus");
        QTest::addColumn<int>("selectedAfter");

        // Two items are selected beforehand, so 2 means the selection was left alone and 0 that it
        // was cleared.
        QTest::newRow("selected item keeps the selection") << "banana.txt" << int(Qt::RightButton) << 1 << 2;
        QTest::newRow("unselected item clears it") << "e" << int(Qt::RightButton) << 1 << 0;
        QTest::newRow("left button") << "e" << int(Qt::LeftButton) << 0 << 2;
    }

    void longPressOpensTheMenu()
    {
        QFETCH(QString, pressed);
        QFETCH(int, button);
        QFETCH(int, menus);
        QFETCH(int, selectedAfter);

        RecordingMenuHandler handler(nullptr);
        m_view->setContextMenuHandler(&handler);
        m_model->selectItems(row(QStringLiteral("apple.txt")), row(QStringLiteral("banana.txt")), true);
        const QPoint pos = OB::Test::cellCenter(*m_view, row(pressed));
        const auto mouseButton = Qt::MouseButton(button);
        // The menu opens where the pointer rests when the time is up.
        QCursor::setPos(m_view->mapToGlobal(pos));
        OB::Test::sendMouse(*m_view, QEvent::MouseButtonPress, pos, mouseButton, mouseButton);
        // The button is still down here: the menu has to come from the elapsed time, not from the
        // release.
        OB::Test::TimerClock::advance(m_view.get(), 1000);
        QCOMPARE(handler.positions.size(), menus);
        if (menus > 0) {
            QCOMPARE(handler.positions.first(), m_view->mapToGlobal(pos));
            QCOMPARE(currentName(), pressed);
        }
        // Read before the release, which could change the selection on its own as the end of a
        // click.
        QCOMPARE(m_model->selectedItemCount(), selectedAfter);
        OB::Test::sendMouse(*m_view, QEvent::MouseButtonRelease, pos, mouseButton, Qt::NoButton);
    }

    void markedRowsReadable_data()
    {
        OB::Test::addThemeRows();
    }

    // Marked rows can be read in each shipped theme, and told from the
    // others: the name and the icon of every marked row stand out from the
    // row's background, plain or alternate, with the cursor on it or not, in
    // the active panel (cursor row highlighted) and in the inactive one; the
    // name's colour is not that of an unmarked row, under the cursor as well.
    void markedRowsReadable()
    {
        QFETCH(QString, theme);
        QVERIFY(OB::Preferences::applyTheme(theme));
        // The theme and the alternate rows are set before the view is built, so it starts out with
        // the colours under test.
        OB::Preferences::setAlternatingBackground(true);
        DirListModel model(nullptr);
        DirListView view(nullptr);
        view.setModel(&model);
        QVERIFY(view.setCurrentDir(treeDir(QString())));
        model.selectAll();
        const int unmarked = model.findItemByName(QStringLiteral("cherry pie.md"));
        // One item is left unmarked as the sample that the marked names are compared with.
        model.selectItems(unmarked, unmarked, false);
        const int cursor = model.findItemByName(QStringLiteral("banana.txt"));
        view.setCurrentIndex(cursor);
        // The size follows the font, so that the rows of this small tree fit and can all be
        // grabbed without scrolling.
        view.resize(view.fontMetrics().averageCharWidth() * 70, view.lineHeight() * 12);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const int line = view.lineHeight();
        // The name's part of a row: the first column without the square at its left, one line
        // high, that holds the icon. With a line height of 20 and a column of 200 it starts 20 in
        // and is 180 wide.
        const auto nameArea = [&](int row) {
            const QRect cell = view.cellRect(row);
            return QRect(cell.left() + line, cell.top(), view.columnWidth(0) - line, line);
        };
        int checked = 0;
        for (const bool activePanel : {true, false}) {
            view.setCurrentRowHighlighted(activePanel);
            QApplication::processEvents();
            const QPixmap picture = view.grab();
            const QString name = QStringLiteral("marked-%1-%2").arg(theme, activePanel ? "active" : "inactive");
            QVERIFY(OB::Test::keepGrab(picture, name, OB::Test::plainLook));
            const QImage image = picture.toImage();
            // Taken anew for each panel state and from the same picture as the marked rows, so
            // both sides of the comparison share one look.
            const QColor plain = OB::Test::regionContrast(image, nameArea(unmarked)).foreground;
            for (int row = 0; row < model.itemCount(); ++row) {
                if (!model.item(row).isSelected())
                    continue;
                const QString where =
                    QStringLiteral("%1, row %2%3").arg(name).arg(row).arg(row == cursor ? " (cursor)" : "");
                const QRect icon(view.cellRect(row).topLeft(), QSize(line, line));
                // The name has to reach a contrast of 4.5 against its background, the icon 3.0.
                for (const auto& [part, rect, least] :
                     {std::tuple{"name", nameArea(row), 4.5}, std::tuple{"icon", icon, 3.0}}) {
                    const OB::Test::RegionContrast seen = OB::Test::regionContrast(image, rect);
                    QVERIFY2(seen.ratio >= least,
                             qPrintable(QStringLiteral("%1: %2 %3 on %4, contrast %5")
                                            .arg(where, QLatin1String(part), seen.foreground.name(),
                                                 seen.background.name())
                                            .arg(seen.ratio, 0, 'f', 2)));
                }
                // Off the cursor, the colour alone tells a marked row.
                const QColor marked = OB::Test::regionContrast(image, nameArea(row)).foreground;
                // Straight-line distance between the two colours in red, green and blue. Black
                // against (60, 60, 60) gives about 104 and passes the limit of 100; against (50,
                // 50, 50) it gives about 87 and fails.
                const double distance = std::hypot(marked.red() - plain.red(), marked.green() - plain.green(),
                                                   marked.blue() - plain.blue());
                // The cursor row is let off here because the cursor may change its text colour; it
                // is compared below with an unmarked name that is also under the cursor.
                QVERIFY2(row == cursor || distance >= 100,
                         qPrintable(QStringLiteral("%1: marked %2 like unmarked %3")
                                        .arg(where, marked.name(), plain.name())));
                ++checked;
            }
            // On the cursor row the colour tells a marked row too: its name
            // differs from the name of an unmarked row under the cursor.
            const QColor markedCursor = OB::Test::regionContrast(image, nameArea(cursor)).foreground;
            // Puts the cursor on the unmarked row and grabs again, so that both names are seen
            // under the cursor and only the mark differs.
            view.setCurrentIndex(unmarked);
            QApplication::processEvents();
            const QPixmap moved = view.grab();
            QVERIFY(OB::Test::keepGrab(moved, name + QStringLiteral("-cursor-unmarked"), OB::Test::plainLook));
            const QColor plainCursor = OB::Test::regionContrast(moved.toImage(), nameArea(unmarked)).foreground;
            const double distance = std::hypot(markedCursor.red() - plainCursor.red(),
                                               markedCursor.green() - plainCursor.green(),
                                               markedCursor.blue() - plainCursor.blue());
            QVERIFY2(distance >= 100, qPrintable(QStringLiteral("%1: marked %2 under the cursor like unmarked %3")
                                                     .arg(name, markedCursor.name(), plainCursor.name())));
            // The next pass expects the cursor on banana.txt again, since it picks out the cursor
            // row by the index stored before the loop.
            view.setCurrentIndex(cursor);
        }
        // Proves that the loop did not skip rows. With d, e, apple.txt, banana.txt and pack.7z
        // marked, two passes make 10 checks.
        QCOMPARE(checked, 2 * model.selectedItemCount());
    }

    void look_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::largeFontLook, OB::Test::scaledLook});
    }

    // The footer shows the selection at the left and the free space at the
    // right, both whole, at every font and scale.
    void look()
    {
        // Supplies the local variable look used below and comes before the widgets are built, so
        // they are created under the font and scale of the row.
        OB_TAKE_LOOK();
        DirListModel model(nullptr);
        DirListView view(nullptr);
        view.setModel(&model);
        // Declared after the view it is attached to, so it is destroyed first, while the view
        // still exists.
        const OB::PanelFooter footer(&view);
        QVERIFY(view.setCurrentDir(treeDir(QString())));
        model.selectItems(model.findItemByName(QStringLiteral("apple.txt")),
                          model.findItemByName(QStringLiteral("banana.txt")), true);
        view.setCurrentIndex(model.findItemByName(QStringLiteral("banana.txt")));
        view.resize(view.fontMetrics().averageCharWidth() * 70, view.lineHeight() * 12);
        view.show();
        QApplication::processEvents();

        const QPixmap picture = view.grab();
        // Confirms that the scale of this row really took effect; without that the checks below
        // would repeat the plain case.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("dirlistview"), look));
        QVERIFY(!footer.selectionInfo()->isElided());
        QVERIFY(footer.selectionInfo()->text().startsWith(QStringLiteral("Selected ")));
        const QRect info = footer.selectionInfo()->geometry();
        const QRect drive = footer.driveInfo()->geometry();
        // QRect::right is the last column inside the rectangle, so this strict comparison means
        // the two texts share no pixel column.
        QVERIFY(info.right() < drive.left());
        // The drive text is measured with the widget's own font; a narrower widget would cut it
        // off.
        QVERIFY(footer.driveInfo()->width() >=
                footer.driveInfo()->fontMetrics().horizontalAdvance(footer.driveInfo()->text()));
    }
};

// Provides the program's entry point for this test class. The moc include after it is needed
// because a class with Q_OBJECT is defined in a source file and not in a header.
OB_GUI_TEST_MAIN(TestDirListView)
#include "tst_dirlistview.moc"
