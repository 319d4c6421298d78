/*
 * Drives the file operations of a two-panel window against a scratch folder on disk and judges
 * them by what is left there, by where the panel stands, by the boxes shown and by what the text
 * editor was asked to open. Boxes that block are answered by a ModalAnswerer, so a test queues its
 * answers first, then calls the operation, then waits for the answerer and reads what it saw.
 * Copy, move and make-folder dialogs opened from the panel return at once instead, and are looked
 * up among the top-level widgets and accepted by hand. Deletions run as real tasks and are polled
 * for, while copy and move tasks are caught before they start.
 */
#include "gui/panel/dirlistoperations.h"

#include "core/paths/dirlock.h"
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/nameutils.h"
#include "core/services/corepreferences.h"
#include "core/services/history.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/buttongroup.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/searchablebuttongroup.h"
#include "gui/operations/copymovedialog.h"
#include "gui/operations/newpathdialog.h"
#include "gui/operations/openwithdialog.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/filterdialog.h"
#include "gui/panel/filtermodel.h"
#include "gui/tasks/archiveupdater.h"
#include "gui/tasks/taskmanager.h"
#include "gui/viewers/fileviewerwindow.h"
#include "gui/viewers/imageviewerwindow.h"

#include "archivertesthelpers.h"
#include "fakemainwindow.h"
#include "fakeprogram.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "pathcompletiontesting.h"
#include "smallvolume.h"
#include "temptree.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QFile>

#include <memory>
#include <thread>

using OB::DirListOperations;
using OB::DirListPanel;
using OB::Path;
using OB::Test::dirPath;
using OB::Paths;
using OB::Operations;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// A file that cannot be opened gives a marker text rather than an empty array, so a missing file
// never compares equal to an empty one and the failure message shows which it was.
QByteArray contentOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The names the make-folder dialog offers as it opens, while the object lives.
class OfferedNames : public QObject
{
public:
    // The filter sits on the application, so it sees the events of every widget in this thread.
    // That is how a dialog created deep inside an operation is noticed without anyone handing over
    // a pointer to it.
    OfferedNames() { qApp->installEventFilter(this); }
    ~OfferedNames() override { qApp->removeEventFilter(this); }

    QStringList names;

protected:
    // Only watches: the event is passed on to the base class, which does not swallow it, so the
    // dialog opens as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The text is read at the moment of showing, before a queued answer can close the dialog.
        // Each showing adds one entry, so the length of the list also tells how often the dialog
        // came up.
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<OB::MakeDirDialog*>(watched)) {
                if (auto* box = dialog->findChild<OB::EditableComboBox*>())
                    names.append(box->currentText());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}

// The fixture behind all tests: a left panel on the root of the scratch tree and a right panel on
// its "right" folder. Tests act through the left panel unless they build a view of their own, and
// name files relative to the tree.
class TestDirListOperations : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        // The tree comes first because the archive and both panels point into it.
        m_tree = std::make_unique<OB::Test::TempTree>();
        for (const char* dir : {"d", "left", "right", "images"})
            QVERIFY(m_tree->makeDir(QLatin1String(dir)));
        QVERIFY(m_tree->makeFile(QStringLiteral("apple.txt"), "apple"));
        // "work" is not among the folders made above; it comes into being along with its file.
        // Tests delete it, or pack from it.
        QVERIFY(m_tree->makeFile(QStringLiteral("work/inside.txt"), "inside"));
        // Gives 0.png to 9.png without contents. One-digit names keep alphabetical and numerical
        // order the same, which the viewer test relies on.
        for (int i = 0; i < 10; ++i)
            QVERIFY(m_tree->makeFile(QStringLiteral("images/%1.png").arg(i)));
        // The archiver runs inside "work", so the member is stored as "inside.txt" at the
        // archive's root and not as "work/inside.txt".
        QCOMPARE(OB::Test::runArchiver({QStringLiteral("a"), QStringLiteral("-bd"), m_tree->path("pack.zip"),
                                        QStringLiteral("inside.txt")},
                                       m_tree->path("work")),
                 0);
        // The editor records what it is asked to open.
        m_editor = std::make_unique<OB::Test::FakeProgram>(QStringLiteral("editor"));
        QVERIFY(m_editor->isValid());
        // From here on, opening a file for editing starts the recording program, not an editor of
        // the machine the test runs on.
        OB::Preferences::textEditor.setValue(m_editor->name());
        m_window = std::make_unique<OB::MainWindow>();
        m_left = std::make_unique<DirListPanel>(nullptr, nullptr);
        m_right = std::make_unique<DirListPanel>(nullptr, nullptr);
        // Operations look up the other panel through the main window, so the panels have to be
        // registered there before a target folder can be suggested.
        OB::Test::FakeMainWindow::setPanels(m_left.get(), m_right.get());
        QVERIFY(m_left->listView()->goToDir(treeDir()));
        // The two panels show different folders on purpose: with equal ones, a suggestion taken
        // from the wrong panel would go unnoticed.
        QVERIFY(m_right->listView()->goToDir(treeDir(QStringLiteral("right"))));
    }

    void cleanupFunction() override
    {
        // The hook is static and outlives the panels. The racing test's hook captures the fixture
        // and writes into its tree, so it must be gone before the tree is.
        DirListOperations::setBeforeCreatingHook({});
        // Panels go before the window they are registered with, and the tree goes only when no
        // panel shows it any more.
        m_left.reset();
        m_right.reset();
        m_window.reset();
        m_tree.reset();
        m_editor.reset();
    }

    // Files handed to the text editor so far.
    int editedCount() const
    {
        // Counts entries in the history, not started processes, so the number can be read right
        // after an operation without waiting for the program to run.
        return int(OB::CoreObjects::history()->items(OB::History::FilesEdited).size());
    }

    Path treeDir(const QString& relative = QString()) const
    {
        // An empty name means the root of the tree; the data rows of makeDir use that for "the
        // panel did not move".
        return dirPath(relative.isEmpty() ? m_tree->root() : m_tree->path(relative));
    }
    Path treeFile(const QString& relative) const { return Path(m_tree->path(relative)); }
    Path archiveRoot() const { return Path::archiveRoot(treeFile(QStringLiteral("pack.zip"))); }
    DirListOperations* operations() const { return m_left->operations(); }
    // The form in which the dialog shows a folder. It serves both ways: as the expected offer and
    // as the text typed in for the answer.
    static QString offeredText(const Path& dir) { return OB::NameUtils::denormalizedUnicode(dir.toFormattedPath()); }
    // Answers the open copy or move dialog with a target folder; returns the folder it offered.
    static QString answerCopyMoveDialog(const Path& target)
    {
        OB::CopyMoveDialog* dialog = nullptr;
        // Top-level widgets include hidden ones, and a dialog accepted earlier in the same test
        // may still be among them. The visibility check picks the one that is open now.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<OB::CopyMoveDialog*>(widget); candidate && candidate->isVisible())
                dialog = candidate;
        }
        // No dialog yields a text that matches no folder, so the caller's comparison fails with a
        // readable reason instead of a null pointer being used.
        if (!dialog)
            return QStringLiteral("<no dialog>");
        auto* edit = dialog->findChild<OB::PathLineEdit*>();
        // The offer has to be read before the next line overwrites it.
        const QString offered = edit->text();
        edit->setText(offeredText(target));
        dialog->accept();
        return offered;
    }
    // Used for files only: the child is built with false as its second argument, and the deletion
    // test selects its folder through treeDir instead. A failed comparison returns from this
    // helper, not from the calling test, which then runs on though it is already marked as failed.
    void makeCurrent(const QString& name) const
    {
        const Path dir = m_left->currentDir();
        m_left->listView()->setCurrentItem(dir.child(name, false), OB::ListView::NoScrolling);
        QCOMPARE(m_left->currentPath().name(), name);
    }

    // The fixture owns all of these. The main window is handed only raw pointers to the panels,
    // and cleanupFunction sets the order in which they go.
    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<OB::Test::FakeProgram> m_editor;
    std::unique_ptr<OB::MainWindow> m_window;
    std::unique_ptr<DirListPanel> m_left;
    std::unique_ptr<DirListPanel> m_right;

private slots:
    // Tells apart two kinds of operations: those of a panel, which while active suggest the folder
    // of the opposite panel, and those of a free-standing result list, which prefer the folder
    // their own last copy went to.
    void suggestedTarget()
    {
        // The copy and move dialogs are answered here; the tasks they start are dropped.
        std::vector<std::unique_ptr<OB::AbstractTask>> started;
        // The starter receives a bare pointer and takes it over. The vector deletes the tasks
        // unrun, so nothing is copied or moved on disk, yet their number still shows that both
        // dialogs led to a task.
        Operations::setTaskStarter([&started](OB::AbstractTask* task, QWidget*) { started.emplace_back(task); });
        // The starter refers to the local vector, so it must be taken out before the vector dies.
        // The guard is declared later and is therefore destroyed first, also when a check fails
        // midway.
        const auto restore = qScopeGuard([] { Operations::setTaskStarter({}); });

        // Declared before the view, so the model outlives the view that uses it.
        OB::DirListModel model(nullptr);
        OB::DirListView toolView(nullptr);
        toolView.setModel(&model);
        auto* tool = new OB::BaseDirListOperations(&toolView);
        // Creating the operations with the view as argument is what attaches them; no separate
        // setter is called.
        QCOMPARE(toolView.operations(), tool);
        QVERIFY(toolView.goToDir(treeDir()));
        toolView.setCurrentItem(treeFile(QStringLiteral("apple.txt")), OB::ListView::NoScrolling);
        makeCurrent(QStringLiteral("apple.txt"));
        const Path right = treeDir(QStringLiteral("right"));
        // With the left panel active, the right one's folder is the target for both, as the result
        // list has made no copy yet.
        QCOMPARE(operations()->suggestedTargetDir(), right);
        QCOMPARE(tool->suggestedTargetDir(), right);

        // A result list offers what its last copy chose; the active panel never does.
        const Path chosen = treeDir(QStringLiteral("d"));
        tool->copyItemsTo();
        QCOMPARE(answerCopyMoveDialog(chosen), offeredText(right));
        QCOMPARE(tool->suggestedTargetDir(), chosen);
        operations()->moveItemsTo();
        QCOMPARE(answerCopyMoveDialog(chosen), offeredText(right));
        // The panel does remember the folder chosen for the move, but the next line shows that it
        // does not use it while it is the active panel.
        QCOMPARE(operations()->lastTargetDir(), chosen);
        QCOMPARE(operations()->suggestedTargetDir(), right);
        QCOMPARE(started.size(), size_t(2));

        // Now the roles swap: the left panel is no longer active and falls back on its remembered
        // "d", while the active right panel suggests the left one's folder, the root of the tree.
        OB::Test::FakeMainWindow::setActivePanel(m_right.get());
        QCOMPARE(operations()->suggestedTargetDir(), chosen);
        QCOMPARE(m_right->operations()->suggestedTargetDir(), treeDir());
    }

    // Three pictures are selected in both rows. If the current one is among them, the viewer
    // browses just those 3; if it is 4.png, outside the selection, the selection is ignored and
    // all 10 are browsed.
    void viewImages_data()
    {
        QTest::addColumn<bool>("currentSelected");
        QTest::addColumn<int>("images");
        QTest::newRow("current among the selected") << true << 3;
        QTest::newRow("current not selected") << false << 10;
    }

    void viewImages()
    {
        QFETCH(bool, currentSelected);
        QFETCH(int, images);
        QVERIFY(m_left->listView()->goToDir(treeDir(QStringLiteral("images"))));
        OB::DirListModel* model = m_left->listModel();
        // Selection and current item are separate: this marks three items in the model, and
        // makeCurrent then moves the current one.
        for (const char* name : {"2.png", "5.png", "7.png"})
            model->setItemSelected(model->findItemByName(QLatin1String(name)), true);
        makeCurrent(currentSelected ? QStringLiteral("5.png") : QStringLiteral("4.png"));
        // The pictures are empty files: the viewer says so and still browses them.
        ModalAnswerer answerer;
        // Queued before viewFile, because the message about the unreadable picture comes up while
        // the viewer is opening.
        answerer.answer(ModalAnswer::reject());
        operations()->viewFile();
        QVERIFY(answerer.waitUntilDone());
        OB::ImageViewerWindow* viewer = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<OB::ImageViewerWindow*>(widget))
                viewer = found;
        }
        QVERIFY(viewer);
        // The viewer is left open by viewFile, so the test takes it over. It is deleted on every
        // way out, failed checks included, and cannot turn up in viewTextFile, which insists that
        // no image viewer exists.
        const std::unique_ptr<OB::ImageViewerWindow> closer(viewer);
        // The viewer starts at the current item wherever that stands in the list: at 5.png, the
        // second of three, in the first row.
        QCOMPARE(viewer->currentPath().name(), m_left->currentPath().name());
        const Paths list = viewer->imageList();
        QCOMPARE(list.size(), images);
        QVERIFY(std::is_sorted(list.begin(), list.end(),
                               [](const Path& a, const Path& b) { return a.name() < b.name(); }));
    }

    void viewTextFile()
    {
        makeCurrent(QStringLiteral("apple.txt"));
        operations()->viewFile();
        OB::FileViewerWindow* viewer = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The kind of viewer follows from the file: a text file must not end up in the image
            // viewer, even as an extra window.
            QVERIFY(!qobject_cast<OB::ImageViewerWindow*>(window));
            if (auto* candidate = qobject_cast<OB::FileViewerWindow*>(window))
                viewer = candidate;
        }
        QVERIFY(viewer);
        QCOMPARE(viewer->filePath(), treeFile(QStringLiteral("apple.txt")));
        viewer->close();
    }

    // A member of an archive cannot be given to an editor directly. It is extracted to the
    // temporary folder, the copy is opened, and the pair of member and copy is registered with the
    // archive updater.
    void editArchivedFile()
    {
        QVERIFY(m_left->listView()->goToDir(archiveRoot()));
        makeCurrent(QStringLiteral("inside.txt"));
        const Path archived = m_left->currentPath();
        operations()->editFile();

        const QList<std::pair<Path, Path>> registered = OB::Application::archiveUpdater()->registeredFiles();
        QCOMPARE(registered.size(), 1);
        // The first of the pair is the member inside the archive, the second the extracted copy.
        QCOMPARE(registered.first().first, archived);
        const Path extracted = registered.first().second;
        // The copy keeps the member's name, so the editor shows a familiar title and sees the same
        // extension.
        QCOMPARE(extracted.name(), QStringLiteral("inside.txt"));
        QVERIFY(extracted.isChildOf(OB::CorePreferences::temporaryDir()));
        // The editor is a separate process, so its call has to be waited for before the record is
        // read.
        QVERIFY(m_editor->waitForCalls(1));
        QCOMPARE(m_editor->calls().first().arguments, QStringList{extracted.toString()});
        QCOMPARE(m_editor->calls().first().workingDir, extracted.parent().toString());
    }

    // The view is never sent to a folder, so it has neither a path nor a current item. Deleting
    // says so in a box, while viewing, editing and opening with a program just return.
    void emptyListDeleteSaysPathIsEmpty()
    {
        OB::DirListModel model(nullptr);
        OB::DirListView view(nullptr);
        view.setModel(&model);
        auto* tool = new OB::BaseDirListOperations(&view);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QDialogButtonBox::Ok));
        tool->moveItemsToTrash();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Path is empty."));
        // Checked before the silent operations are tried, so the count covers the deletion alone.
        QCOMPARE(answerer.seen().size(), 1);
        tool->viewFile();
        tool->editFile();
        tool->openWith();
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<OB::OpenWithDialog*>(window));
        QCOMPARE(editedCount(), 0);
    }

    // The title depends on where the item goes and speaks of one "item", since only the current
    // one is affected. The canceled row checks that asking alone changes nothing.
    void deleteAfterConfirmation_data()
    {
        QTest::addColumn<bool>("toTrash");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::newRow("delete") << false << QStringLiteral("OK") << QStringLiteral("Delete item");
        QTest::newRow("trash") << true << QStringLiteral("OK") << QStringLiteral("Move item to Trash");
        QTest::newRow("trash, canceled") << true << QStringLiteral("Cancel") << QStringLiteral("Move item to Trash");
    }

    // From the panel's request through the confirmation to the real task.
    void deleteAfterConfirmation()
    {
        QFETCH(bool, toTrash);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        // The user's Trash as desktops on Linux lay it out: the files themselves lie under
        // "files", with their own names.
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
        // The tasks run in the window's task monitor.
        m_left->listView()->setCurrentItem(treeDir(QStringLiteral("work")), OB::ListView::NoScrolling);
        QCOMPARE(m_left->currentPath().name(), QStringLiteral("work"));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(answer));
        if (toTrash)
            operations()->moveItemsToTrash();
        else
            operations()->deleteItems();
        // On failure the answerer's own notes are printed, which tell more than a plain false
        // would.
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().value(0).className, QStringLiteral("OB::DeleteItemsDialog"));
        QCOMPARE(answerer.seen().value(0).title, title);
        // After a cancel no task may have been made, so the count is compared at once, without
        // polling.
        if (answer == QStringLiteral("Cancel")) {
            QCOMPARE(OB::TaskManager::taskCount(), 0);
            QVERIFY(m_tree->exists(QStringLiteral("work/inside.txt")));
            return;
        }
        // The task works in the background. The folder's disappearance is awaited first and the
        // end of the task after it, so the look into the Trash below happens only when all is
        // finished.
        QTRY_VERIFY(!m_tree->exists(QStringLiteral("work")));
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);
        // Holds for both rows: a trashed folder arrives there with its contents, and a permanently
        // deleted one must leave no trace there.
        QCOMPARE(QFile::exists(trash + QStringLiteral("/work/inside.txt")), toTrash);
        QVERIFY(m_tree->exists(QStringLiteral("apple.txt")));
    }

    // Two archived members and one ordinary file share a single question. Answering No gives up
    // the whole deletion, the ordinary file included, though that one could have gone to the
    // Trash.
    void trashQuestionForArchivedItemsAskedOnce()
    {
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
        // The archive holds no "other.txt". That does not matter here, as the question comes
        // before anything is deleted.
        const Paths paths{archiveRoot().childFile(QStringLiteral("inside.txt")),
                          archiveRoot().childFile(QStringLiteral("other.txt")), treeFile(QStringLiteral("apple.txt"))};
        operations()->doDeleteItems(paths, true);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Move items to Trash"));
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("Archived items cannot be moved to Trash. They will be permanently deleted. "
                                "Do you want to continue?"));
        QCOMPARE(OB::TaskManager::taskCount(), 0);
        QVERIFY(m_tree->exists(QStringLiteral("apple.txt")));
    }

    // Stepping through the sort columns stops at both ends and does not wrap: from column 0 back
    // stays at 0, and from the last one forward stays at the last.
    void sorting()
    {
        OB::DirListModel* model = m_left->listModel();
        model->setSorting(0, Qt::AscendingOrder);
        operations()->sortPreviousColumn();
        QCOMPARE(model->sortColumn(), 0);
        operations()->sortNextColumn();
        QCOMPARE(model->sortColumn(), 1);
        model->setSorting(model->columnCount() - 1, Qt::AscendingOrder);
        operations()->sortNextColumn();
        QCOMPARE(model->sortColumn(), model->columnCount() - 1);
        operations()->sortDescending();
        QCOMPARE(model->sortOrder(), Qt::DescendingOrder);
        operations()->sortAscending();
        QCOMPARE(model->sortOrder(), Qt::AscendingOrder);
    }

    void createLink()
    {
        const Path link = treeFile(QStringLiteral("link"));
        // The target is given as a bare name and is taken relative to the link's own folder, which
        // is why reading the link back gives the full path of apple.txt in the tree.
        operations()->doCreateLink(link, QStringLiteral("apple.txt"));
        QCOMPARE(QFile::symLinkTarget(link.toString()), m_tree->path(QStringLiteral("apple.txt")));

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QDialogButtonBox::Ok));
        // The name is taken by the link made above. The second attempt has to fail with a message
        // and leave the first link pointing where it did, not replace it.
        operations()->doCreateLink(link, QStringLiteral("d"));
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Creating of shortcut failed."));
        QCOMPARE(QFile::symLinkTarget(link.toString()), m_tree->path(QStringLiteral("apple.txt")));
    }

    // Accepting the dialog unchanged puts the link into the other panel's folder under the current
    // item's name, so right/apple.txt points to apple.txt.
    void createLinkThroughDialog()
    {
        makeCurrent(QStringLiteral("apple.txt"));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("Create")));
        operations()->createLink();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Create link"));
        QCOMPARE(QFile::symLinkTarget(m_tree->path(QStringLiteral("right/apple.txt"))),
                 m_tree->path(QStringLiteral("apple.txt")));
    }

    // An empty "dir" stands for the root of the tree and an empty "current" for a current item
    // that is not checked.
    void makeDir_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");   // empty: none
        QTest::addColumn<QString>("dir");       // the folder shown afterwards, below the tree
        QTest::addColumn<QString>("current");
        // Missing parents are made as well. The panel then shows the parent of the last folder,
        // with that folder current: for n1/n2/ it stands in n1, on n2.
        QTest::newRow("new, nested") << QStringLiteral("n1/n2/") << QString() << QStringLiteral("n1")
                                     << QStringLiteral("n2");
        // A name already taken, by a folder or by a file, gives a message, and the panel still
        // moves to the item that holds it.
        QTest::newRow("existing folder") << QStringLiteral("d/") << QStringLiteral("Folder already exists.")
                                         << QString() << QStringLiteral("d");
        QTest::newRow("over a file") << QStringLiteral("apple.txt/")
                                     << QStringLiteral("File with the same name already exists.") << QString()
                                     << QStringLiteral("apple.txt");
        // Here the obstacle is a parent of the wanted folder: apple.txt is a file, so nothing can
        // be made below it.
        QTest::newRow("below a file") << QStringLiteral("apple.txt/b/c/")
                                      << QStringLiteral("Failed to make folder. A file with the same name exists.")
                                      << QString() << QString();
    }

    void makeDir()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(QString, dir);
        QFETCH(QString, current);
        ModalAnswerer answerer;
        // An answer is queued only for the rows that expect a box.
        if (!message.isEmpty())
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        operations()->doMakeDir(Path(m_tree->path(path)));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        if (!message.isEmpty()) {
            QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Make folder"));
            QCOMPARE(answerer.seen().value(0).text, message);
        }
        QCOMPARE(m_left->currentDir(), treeDir(dir));
        if (!current.isEmpty())
            QCOMPARE(m_left->currentPath().name(), current);
        // True of each row, but it matters for the last one: the failed attempt must leave nothing
        // behind.
        QVERIFY(!m_tree->exists(QStringLiteral("apple.txt/b")));
    }

    void makeDirThroughDialog()
    {
        // This returns with the dialog still open, unlike the boxes of doMakeDir, so the test can
        // fill it in itself.
        operations()->makeDir();
        OB::MakeDirDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<OB::MakeDirDialog*>(widget); candidate && candidate->isVisible())
                dialog = candidate;
        }
        QVERIFY(dialog);
        // A bare name is enough: it is taken relative to the folder the panel shows.
        dialog->findChild<OB::EditableComboBox*>()->setEditText(QStringLiteral("fresh"));
        dialog->accept();
        QTRY_VERIFY(QFileInfo(m_tree->path(QStringLiteral("fresh"))).isDir());
        QCOMPARE(m_left->currentPath().name(), QStringLiteral("fresh"));
    }

    // Making a folder inside an archive means changing the archive file. Besides the new entry,
    // this checks that the panel stays inside the archive and that the work leaves no stray files.
    void makeDirInsideArchive()
    {
        QVERIFY(m_left->listView()->goToDir(archiveRoot()));
        operations()->doMakeDir(archiveRoot().childDir(QStringLiteral("x")));
        QCOMPARE(m_left->currentDir(), archiveRoot());
        QCOMPARE(m_left->currentPath().name(), QStringLiteral("x"));
        QByteArray listing;
        QCOMPARE(OB::Test::runArchiver({QStringLiteral("l"), m_tree->path(QStringLiteral("pack.zip"))}, m_tree->root(),
                                       &listing),
                 0);
        // Listings differ in how they show a folder: as a bare name at the end of a line or with a
        // slash after it. Either counts.
        QVERIFY(listing.contains(" x\n") || listing.contains("x/"));
        const QString temporary = OB::CorePreferences::temporaryDir().toString();
        // Only the instance's own lock stays in its temporary folder, and the
        // journal of work beside the user's files, empty.
        QStringList left = QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // The journal folder may be absent, which is fine. Where it exists, it is taken off the
        // list and has to be empty.
        if (left.removeAll(OB::LeftoverJournal::dirName()) > 0)
            QCOMPARE(OB::Test::TempTree::entryNames(temporary + QLatin1Char('/') + OB::LeftoverJournal::dirName()),
                     QStringList());
        QCOMPARE(left, QStringList{OB::DirLock::fileName()});
        // Looks beside the archive too, in the user's own folder, for files that carry the prefix
        // of unfinished work.
        QCOMPARE(OB::Test::TempTree::entryNames(m_tree->root()).filter(QStringLiteral(".ombrix-")), QStringList());
    }

    // A folder that cannot be made inside an archive says why, as one made
    // outside does, and the archive stays as it was.
    void makeDirInsideArchiveFails_data()
    {
        QTest::addColumn<QString>("why");
        // The cells are plain literals though the column is a QString; Qt Test converts them.
        QTest::newRow("no room on the volume") << "full";
        QTest::newRow("a task changes the archive") << "busy";
    }

    void makeDirInsideArchiveFails()
    {
        QFETCH(QString, why);
        // Declared outside the branch so that the volume stays mounted until the end of the test,
        // when the archive is read once more.
        std::unique_ptr<OB::Test::SmallVolume> volume;
        QString archive = m_tree->path(QStringLiteral("pack.zip"));
        if (why == u"full") {
            // The sums behind "no room": the volume has 1024 KiB and the archive takes about 700
            // KiB of it. A changed copy beside the original would need some 1400 KiB together.
            volume = std::make_unique<OB::Test::SmallVolume>(1024 * 1024);
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            // A run of one repeated byte would shrink to almost nothing if compressed; only
            // storing it keeps the archive large.
            QVERIFY(m_tree->makeFile(QStringLiteral("work/noise.bin"), QByteArray(700 * 1024, 'x')));
            archive = volume->path(QStringLiteral("pack.zip"));
            // Stored, so that its copy fits no more.
            QCOMPARE(OB::Test::runArchiver({QStringLiteral("a"), QStringLiteral("-mx0"), archive,
                                            QStringLiteral("inside.txt"), QStringLiteral("noise.bin")},
                                           m_tree->path(QStringLiteral("work"))),
                     0);
        }
        // The whole archive is kept in memory, so that any changed byte shows up at the end.
        const QByteArray before = contentOf(archive);
        const Path root = Path::archiveRoot(Path(archive));
        QVERIFY(m_left->listView()->goToDir(root));

        // The task's change holds the archive until the folder was asked for.
        QSemaphore begun;
        QSemaphore finish;
        std::thread task;
        if (why == u"busy") {
            task = std::thread([&] {
                OB::SevenZipArchiver archiver(nullptr);
                // The change lives on the thread's stack, so the archive stays held for as long as
                // the thread waits below.
                OB::ArchiveChange change(archiver, Path(archive), OB::ArchiveChange::Kind::Update);
                change.begin();
                begun.release();
                finish.acquire();
            });
            // Without this wait the folder might be asked for before the thread holds the archive,
            // and would then simply be made.
            QVERIFY(begun.tryAcquire(1, OB::Test::waitTimeoutMs));
        }
        // Lets the thread finish and joins it even when a check below fails, as destroying a
        // running std::thread ends the program. In the "full" row there is no thread, and the
        // extra release has no effect.
        const auto release = qScopeGuard([&] {
            finish.release();
            if (task.joinable())
                task.join();
        });

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // Where nothing was tried, the name typed is offered again.
        OfferedNames offered;
        if (why == u"busy")
            answerer.answer(ModalAnswer::reject());
        operations()->doMakeDir(root.childDir(QStringLiteral("x")));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        // Busy gives the message and then the dialog again; a failed archiver gives the message
        // alone.
        QCOMPARE(answerer.seen().size(), why == u"busy" ? 2 : 1);
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Make folder"));
        const QString text = answerer.seen().value(0).text;
        if (why == u"busy") {
            // The archiver never ran: no word of it failing.
            QVERIFY2(text.startsWith(QStringLiteral("Failed to make folder. The archive is being changed by a task")),
                     qPrintable(text));
            QCOMPARE(answerer.seen().value(1).className, QStringLiteral("OB::MakeDirDialog"));
            // Exactly one showing: doMakeDir is called directly with a path, so the only dialog is
            // the one reopened after the message, filled with the "x" asked for.
            QCOMPARE(offered.names, QStringList{"x"});
        } else {
            QVERIFY2(text.startsWith(QStringLiteral("Failed to make folder. Archiver failed. ")), qPrintable(text));
            QCOMPARE(offered.names, QStringList());
        }
        // The heart of both rows: whether the change was refused or broke off halfway, the archive
        // is the same byte for byte and the panel has not left it.
        QCOMPARE(contentOf(archive), before);
        QCOMPARE(m_left->currentDir(), root);
    }

    // Del on a member of an archive asks once: the member cannot go to the
    // Trash, and the one question says that it is deleted for good. Beside
    // items that go to the Trash, it is said once, and the task asks no more.
    void archivedMemberDeletionAsksOnce_data()
    {
        // The two rows take different ways in: a lone member goes through the panel's confirmation
        // dialog, while the mixed list is handed to doDeleteItems directly and meets only the
        // question about the Trash.
        QTest::addColumn<bool>("withLocalFile");
        QTest::newRow("a member") << false;
        QTest::newRow("a member and a file") << true;
    }

    void archivedMemberDeletionAsksOnce()
    {
        QFETCH(bool, withLocalFile);
        ModalAnswerer answerer;
        if (withLocalFile) {
            answerer.answer(ModalAnswer::button(QDialogButtonBox::Yes));
            operations()->doDeleteItems({archiveRoot().childFile(QStringLiteral("inside.txt")),
                                         treeFile(QStringLiteral("apple.txt"))},
                                        true);
        } else {
            QVERIFY(m_left->listView()->goToDir(archiveRoot()));
            makeCurrent(QStringLiteral("inside.txt"));
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            operations()->moveItemsToTrash();
        }
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        // Waiting for the task to end comes before counting the boxes, so a further question from
        // the task itself would be counted as well.
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);
        QCOMPARE(answerer.seen().size(), 1);
        if (withLocalFile) {
            QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Move items to Trash"));
            QVERIFY(!m_tree->exists(QStringLiteral("apple.txt")));
        } else {
            QCOMPARE(answerer.seen().value(0).className, QStringLiteral("OB::DeleteItemsDialog"));
            // Although the Trash was asked for, the title is that of a permanent deletion, the
            // same as in the "delete" row of deleteAfterConfirmation.
            QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Delete item"));
            QVERIFY2(answerer.seen().value(0).text.contains(QStringLiteral("Permanently delete")),
                     qPrintable(answerer.seen().value(0).text));
        }
        QByteArray listing;
        // Listing must succeed: the archive stays a valid file even after its only member is gone.
        QCOMPARE(OB::Test::runArchiver({QStringLiteral("l"), m_tree->path(QStringLiteral("pack.zip"))}, m_tree->root(),
                                       &listing),
                 0);
        QVERIFY2(!listing.contains("inside.txt"), listing.constData());
    }

    // The refusal comes before any name is asked for, so the single box seen is the message and no
    // dialog follows it.
    void createFileInsideArchiveIsRefused()
    {
        QVERIFY(m_left->listView()->goToDir(archiveRoot()));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QDialogButtonBox::Ok));
        operations()->createFile();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("File cannot be created inside archive."));
        QCOMPARE(answerer.seen().size(), 1);
    }

    // Accepting the proposed name of an existing file never touches it.
    void createFileProposesTheCurrentFile()
    {
        makeCurrent(QStringLiteral("apple.txt"));
        ModalAnswerer answerer;
        // Two answers in the order the boxes appear: OK accepts the name in the dialog, No
        // declines to open the file that has it.
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
        operations()->createFile();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().value(0).className, QStringLiteral("OB::CreateFileDialog"));
        // The dialog itself already points out that the name is taken, yet lets it be accepted;
        // the question afterwards decides.
        QVERIFY(answerer.seen().value(0).text.contains(QStringLiteral("Path already exists.")));
        QCOMPARE(answerer.seen().value(1).text,
                 QStringLiteral("File \"apple.txt\" already exists. Do you want to open it?"));
        QCOMPARE(contentOf(m_tree->path(QStringLiteral("apple.txt"))), QByteArray("apple"));
    }

    // A name taken by a file can lead to opening that file, one taken by a folder can only be
    // refused. "edited" tells whether the editor is expected to get the file.
    void createFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");    // the button of the one box; empty: no box
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("edited");
        QTest::newRow("new") << QStringLiteral("new.txt") << QString() << QString() << true;
        // "sub" does not exist beforehand, so the missing folder has to be made along with the
        // file.
        QTest::newRow("new, in a new folder") << QStringLiteral("sub/new.txt") << QString() << QString() << true;
        QTest::newRow("a file, open it") << QStringLiteral("apple.txt") << QStringLiteral("Yes")
                                         << QStringLiteral("File \"apple.txt\" already exists. Do you want to open it?")
                                         << true;
        QTest::newRow("a file, no") << QStringLiteral("apple.txt") << QStringLiteral("No")
                                    << QStringLiteral("File \"apple.txt\" already exists. Do you want to open it?")
                                    << false;
        QTest::newRow("a folder") << QStringLiteral("d") << QStringLiteral("OK")
                                  << QStringLiteral("Cannot create file \"d\" because a folder with the same name exists.")
                                  << false;
    }

    void createFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, edited);
        ModalAnswerer answerer;
        if (!answer.isEmpty())
            answerer.answer(ModalAnswer::button(answer));
        const Path file = treeFile(name);
        operations()->doCreateFile(file);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        if (!message.isEmpty()) {
            QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Create file"));
            QCOMPARE(answerer.seen().value(0).text, message);
        }
        // Checked for every row, since three of the file's fates hang on it: it may be opened,
        // left alone or not involved, but never emptied.
        QCOMPARE(contentOf(m_tree->path(QStringLiteral("apple.txt"))), QByteArray("apple"));
        QCOMPARE(editedCount(), edited ? 1 : 0);
        if (edited) {
            QVERIFY(m_editor->waitForCalls(1));
            QCOMPARE(m_editor->calls().first().arguments, QStringList{file.toString()});
            // The panel follows the file. For sub/new.txt this means that it has moved into the
            // new folder.
            QCOMPARE(m_left->currentPath(), file);
            QVERIFY(QFileInfo(file.toString()).isFile());
        }
    }

    // Whatever holds the name by the time the file is made, it is asked
    // about and left as it is.
    void createFileNeverTruncatesOrFollows_data()
    {
        // In the first row a test that follows links would call the name free; in the last one the
        // name is free when asked and taken a moment later. Only a creation that fails on an
        // existing name handles both.
        QTest::addColumn<QString>("kind");
        QTest::newRow("dangling link") << QStringLiteral("dangling");
        QTest::newRow("link to a file") << QStringLiteral("link");
        QTest::newRow("made by a racing thread") << QStringLiteral("race");
    }

    void createFileNeverTruncatesOrFollows()
    {
        QFETCH(QString, kind);
        const QString name = QStringLiteral("held.txt");
        const QString target = m_tree->path(QStringLiteral("target.txt"));
        if (kind == QLatin1String("dangling"))
            QVERIFY(m_tree->makeSymlink(name, target));
        if (kind == QLatin1String("link")) {
            QVERIFY(m_tree->makeFile(QStringLiteral("target.txt"), "target"));
            QVERIFY(m_tree->makeSymlink(name, target));
        }
        if (kind == QLatin1String("race")) {
            // The hook runs within doCreateFile just before the file is made. Joining the thread
            // there turns the race into a fixed order: the rival file is complete by the time the
            // creation is tried.
            DirListOperations::setBeforeCreatingHook([this, name](const Path&) {
                std::thread racer([this, name] { m_tree->makeFile(name, "racer"); });
                racer.join();
            });
        }
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
        operations()->doCreateFile(treeFile(name));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("File \"held.txt\" already exists. Do you want to open it?"));
        // Creating through the dangling link would have made target.txt, so its absence shows that
        // the link was not followed.
        if (kind == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(target));
        // Opening the name for writing would have emptied the file behind the link.
        if (kind == QLatin1String("link"))
            QCOMPARE(contentOf(target), QByteArray("target"));
        if (kind == QLatin1String("race"))
            QCOMPARE(contentOf(m_tree->path(name)), QByteArray("racer"));
        QCOMPARE(editedCount(), 0);
    }

    // An empty path is refused by both operations with the same text. The titles tell the two
    // boxes apart and show that they came in the order of the calls.
    void dialogWithoutPath()
    {
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QDialogButtonBox::Ok));
        answerer.answer(ModalAnswer::button(QDialogButtonBox::Ok));
        operations()->doMakeDir(Path());
        operations()->doCreateFile(Path());
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Make folder"));
        QCOMPARE(answerer.seen().value(1).title, QStringLiteral("Create file"));
        for (const OB::Test::SeenModal& seen : answerer.seen())
            QCOMPARE(seen.text, QStringLiteral("Path has invalid format."));
        QCOMPARE(editedCount(), 0);
    }

    void createFileWhereNotWritable()
    {
        OB::Test::SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        // A read-only mount refuses writing to every user, including root, whom permission bits on
        // a folder would not stop.
        QVERIFY(volume.remountReadOnly());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QDialogButtonBox::Ok));
        operations()->doCreateFile(Path(volume.path(QStringLiteral("x.txt"))));
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("Cannot create file \"x.txt\". Target location is not writable."));
    }

    void setFilterOpensTheDialog()
    {
        operations()->setFilter();
        const auto dialogs = m_left->listView()->window()->findChildren<OB::FilterDialog*>();
        QCOMPARE(dialogs.size(), 1);
        // A guarded pointer turns null when the dialog is deleted, which the last check of this
        // test waits for.
        const QPointer<OB::FilterDialog> dialog = dialogs.first();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        // The spy is attached after the dialog was opened. This works as long as the model reports
        // its loading later, from the event loop that wait() runs.
        QSignalSpy loaded(dialog->model(), &OB::FilterModel::loaded);
        QVERIFY(loaded.wait());

        // The candidates come from this panel's listing: the one text file ticks into the panel's filter.
        dialog->pageSelector()->buttonGroup()->setCurrentIndex(0);
        const int row = dialog->model()->findExtension(u"txt");
        QVERIFY(row >= 0);
        // Of the files in the root, only apple.txt has this extension. A count taken below
        // subfolders would also include work/inside.txt and give 2.
        QCOMPARE(dialog->model()->item(row).count, 1);
        // Ticking takes effect at once: the panel's filter is compared without the dialog being
        // accepted.
        dialog->model()->setChecked(row, true);
        QCOMPARE(m_left->listView()->model()->filter().extensions(), QStringList{QStringLiteral("txt")});
        dialog->close();
        // Deletion on close is deferred to the event loop, hence the polling.
        QTRY_VERIFY(dialog.isNull());
    }
};

// The class with Q_OBJECT is defined in a source file, not a header, so the code moc generates for
// it has to be included here, after the definition.
OB_GUI_TEST_MAIN(TestDirListOperations)
#include "tst_dirlistoperations.moc"
