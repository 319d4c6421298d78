/*
 * Drives the folder comparison window as a user would, over real files in a temporary tree, and
 * holds disk, rows and messages against what is expected. SynchronizeFoldersWindowHook reaches the
 * window's widgets and model, while the test class owns both window and hook and builds the trees.
 * A typical test makes files, opens the window, compares, then synchronizes through the dialog or
 * the context menu and waits until the compare button is back. Questions of a running
 * synchronisation are answered by skipEveryQuestion(), modal messages and menus by a ModalAnswerer
 * prepared beforehand.
 */
#include "gui/tools/synchronizefolderswindow.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/services/history.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/selectablelistview.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/progressdialog.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/pathlineedit.h"
#include "gui/tasks/jobissuedialog.h"
#include "gui/tools/comparefilesdialog.h"
#include "gui/tools/synchronizefolderscontroller.h"
#include "gui/tools/synchronizefoldersdialog.h"
#include "gui/tools/synchronizefoldersmodel.h"

#include "archivertesthelpers.h"
#include "comparetesting.h"
#include "smallvolume.h"
#include "temptree.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "treeguitest.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using OB::CompareFilterFlag;
using OB::CompareFilterFlags;
using OB::Path;
using OB::PushButton;
using OB::SelectableListView;
using OB::SynchronizeFoldersEntry;
using OB::SynchronizeFoldersWindow;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace OB::Test {

// The parts of the window a user sees and presses.
class SynchronizeFoldersWindowHook
{
public:
    // Keeps a reference, not ownership, so the hook must not outlive the window. The methods can
    // be const and still press buttons, because constness does not reach through the reference.
    explicit SynchronizeFoldersWindowHook(SynchronizeFoldersWindow& window) : w(window) {}

    PathLineEdit* leftEdit() const { return w.m_leftDirEdit; }
    PathLineEdit* rightEdit() const { return w.m_rightDirEdit; }
    NameFilterComboBox* pattern() const { return w.m_namePatternComboBox; }
    QCheckBox* subfolders() const { return w.m_checkSubfoldersBox; }
    QCheckBox* filesOnly() const { return w.m_checkFilesOnlyBox; }
    PushButton* compare() const { return w.m_compareButton; }
    PushButton* abort() const { return w.m_abortButton; }
    PushButton* synchronize() const { return w.m_synchronizeButton; }
    PushButton* quickFilterButton() const { return w.m_quickFilterButton; }
    QWidget* filterButtons() const { return w.m_filterButtonsWidget; }
    SelectableListView* list() const { return w.m_listView; }
    SynchronizeFoldersModel* model() const { return w.m_model; }
    ElidedLabel* unreadLabel() const { return w.m_unreadLabel; }

    PushButton* filterButton(CompareFilterFlags mask) const
    {
        // One state bit selects one button. Any other value, such as 63 or the flags of all
        // states, falls through to the button that shows everything; callers use that on purpose.
        switch (mask.toInt()) {
        case 1: return w.m_equalButton;
        case 2: return w.m_differentButton;
        case 4: return w.m_leftNewerButton;
        case 8: return w.m_rightNewerButton;
        case 16: return w.m_rightOnlyButton;
        case 32: return w.m_leftOnlyButton;
        case 64: return w.m_differentKindButton;
        case 128: return w.m_notReadButton;
        default: return w.m_allButton;
        }
    }

    // The relative paths of the shown rows, in row order.
    QStringList rows() const
    {
        QStringList paths;
        for (int row = 0; row < w.m_model->itemCount(); ++row)
            paths.append(w.m_model->item(row).relativePath);
        return paths;
    }

    // Gives -1 when the path is not among the shown rows, for instance because a filter hides it.
    // The number holds only until the rows are filtered or compared again.
    int rowOf(const QString& relativePath) const { return int(rows().indexOf(relativePath)); }

    // Waits until the comparison or synchronisation has put the buttons back.
    bool waitUntilIdle() const
    {
        // Uses isHidden(), which tells whether the button itself was hidden and does not depend on
        // the window being visible. The condition is tested before any waiting, so the run must
        // have hidden the button by the time this is called; otherwise it would report idle at
        // once. After 20 seconds it gives up and returns false.
        return QTest::qWaitFor([this] { return !w.m_compareButton->isHidden(); }, 20000);
    }

    bool runCompare() const
    {
        // The click has to hide the compare button before it returns, because waitUntilIdle()
        // takes a shown button as the end of the run.
        w.m_compareButton->click();
        return waitUntilIdle();
    }

    void openContextMenu(int row) const
    {
        // The event goes straight to the list at the middle of the row's cell, with the same point
        // in global coordinates. It is handled within sendEvent(), so whatever is to answer the
        // menu must be set up before this call.
        const QPoint at = w.m_listView->cellRect(row).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.m_listView->mapToGlobal(at));
        QCoreApplication::sendEvent(w.m_listView, &event);
    }

private:
    SynchronizeFoldersWindow& w;
};

}

using Hook = OB::Test::SynchronizeFoldersWindowHook;

class TestSynchronizeFoldersWindow : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    static constexpr qint64 baseTime = 1700000000;

    // The window is declared before the hook, so it is destroyed after it even without
    // cleanupFunction(): the hook refers to the window.
    std::unique_ptr<SynchronizeFoldersWindow> m_window;
    std::unique_ptr<Hook> m_hook;

    void cleanupFunction() override
    {
        // The order is fixed: first the hook, which refers to the window, then the window, and
        // only then the base class, so no window is left when the base cleans up.
        m_hook.reset();
        m_window.reset();
        TreeGuiTest::cleanupFunction();
    }

    bool file(const QString& rel, const QByteArray& content, qint64 time = baseTime) const
    {
        // The time is set after the content, since writing the file would change it again. Callers
        // count on missing parent folders being made, as for "outside/f.txt". With the default
        // time, two files of the same name on both sides count as equally old.
        return m_tree->makeFile(rel, content) && m_tree->setTime(rel, time);
    }

    // One pair of every state below left/ and right/.
    void makeTrees() const
    {
        // The result is seven pairs: one each of equal, newer left, newer right, different and
        // only right, and two of only left, "onlyleft.txt" and "sub/deep.txt". Tests expect
        // exactly these counts. A QVERIFY that fails here leaves this helper but not its caller.
        QVERIFY(m_tree->makeDir(QStringLiteral("left/sub")));
        QVERIFY(m_tree->makeDir(QStringLiteral("right")));
        QVERIFY(file(QStringLiteral("left/same.txt"), "same"));
        QVERIFY(file(QStringLiteral("right/same.txt"), "same"));
        QVERIFY(file(QStringLiteral("left/newer.txt"), "new left", baseTime + 100));
        QVERIFY(file(QStringLiteral("right/newer.txt"), "old right"));
        QVERIFY(file(QStringLiteral("left/older.txt"), "old left"));
        QVERIFY(file(QStringLiteral("right/older.txt"), "new right", baseTime + 100));
        // Both get the same time, so neither is newer and the content has to decide: 3 bytes
        // against 4.
        QVERIFY(file(QStringLiteral("left/diff.txt"), "abc"));
        QVERIFY(file(QStringLiteral("right/diff.txt"), "abcd"));
        QVERIFY(file(QStringLiteral("left/onlyleft.txt"), "only left"));
        QVERIFY(file(QStringLiteral("left/sub/deep.txt"), "deep"));
        QVERIFY(file(QStringLiteral("right/onlyright.txt"), "only right"));
    }

    void openWindow(const Path& left, const Path& right)
    {
        // The hook is made from the new window right away, so both always belong together. Waiting
        // for exposure lets the callers that follow rely on focus and on the geometry of the rows.
        m_window = std::make_unique<SynchronizeFoldersWindow>();
        m_hook = std::make_unique<Hook>(*m_window);
        m_window->setup(left, right);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void openOnTrees()
    {
        makeTrees();
        openWindow(treeDir(QStringLiteral("left")), treeDir(QStringLiteral("right")));
    }

    // Answers Skip to every question of the synchronisation under way until
    // it ends; the messages asked, in order, and "did not end" when it did not.
    // `whileFirstWaits` runs while the first question is up, before its answer.
    QStringList skipEveryQuestion(const std::function<void()>& whileFirstWaits = {}) const
    {
        // The lambda below runs again and again while the event loop turns, so the messages and
        // the dialogs already handled are kept outside it.
        QStringList asked;
        QSet<QObject*> answered;
        const bool ended = QTest::qWaitFor(
            [&] {
                for (OB::JobIssueDialog* question : m_window->findChildren<OB::JobIssueDialog*>()) {
                    // A dialog can still be among the window's children after its answer. The set
                    // keeps it from being recorded and clicked a second time on the next turn.
                    if (question->isVisible() && !answered.contains(question)) {
                        answered.insert(question);
                        const auto* text = question->findChild<OB::MultilineLabel*>();
                        asked.append(text ? text->text() : QString());
                        // The text was appended just before, so a size of 1 means the first
                        // question. The callback runs before the click, while the synchronisation
                        // still waits for the answer.
                        if (asked.size() == 1 && whileFirstWaits)
                            whileFirstWaits();
                        question->skipButton()->click();
                    }
                }
                return !m_hook->compare()->isHidden();
            },
            20000);
        // The extra entry makes a run that hangs fail in the caller's comparison of messages, and
        // shows there what had been asked up to then.
        if (!ended)
            asked.append(QStringLiteral("did not end"));
        return asked;
    }

    // The features of a real tree (a copy of /usr/share/doc, say), the same
    // in both trees below `side`/tree: a link to a link to a file, an
    // absolute link out of the tree, two names of one file, a FIFO and a
    // name that is not UTF-8.
    void makeRealTree(const QString& side) const
    {
        const QString tree = side + QStringLiteral("/tree/");
        QVERIFY(file(tree + QStringLiteral("a.txt"), "alpha"));
        // The links are relative and form a chain: l1 leads to l2, which leads to a.txt in the
        // same folder.
        QVERIFY(m_tree->makeSymlink(tree + QStringLiteral("l2"), QStringLiteral("a.txt")));
        QVERIFY(m_tree->makeSymlink(tree + QStringLiteral("l1"), QStringLiteral("l2")));
        // The target is not made here. wholeRun() creates it before calling this;
        // mountsInsideATreeAreNotEntered() does not, so there the link leads nowhere.
        QVERIFY(m_tree->makeSymlink(tree + QStringLiteral("abs"), m_tree->path(QStringLiteral("outside/secret.txt"))));
        QVERIFY(file(tree + QStringLiteral("h1"), "one file, two names"));
        // A hard link, so h1 and h2 share one inode. Writing through one name would change what
        // the other shows, which the "hard links" case of wholeRun() depends on.
        QVERIFY(::link(QFile::encodeName(m_tree->path(tree + QStringLiteral("h1"))).constData(),
                       QFile::encodeName(m_tree->path(tree + QStringLiteral("h2"))).constData())
                == 0);
        QVERIFY(m_tree->makeFifo(tree + QStringLiteral("fifo")));
        // The name goes in as raw bytes, because converting it to a QString and back could not be
        // relied on to keep bytes that are no UTF-8.
        QVERIFY(m_tree->makeFileRaw(QFile::encodeName(tree) + OB::Test::TempTree::invalidUtf8Name(), "raw name"));
    }

    QMap<QString, QByteArray> contents(const QString& side) const
    {
        // The keys are relative to the given side, so a test looks up "older.txt" and not
        // "left/older.txt".
        return OB::Test::regularFileContents(m_tree->path(side));
    }

private slots:
    void comparisonListsEveryPairWithItsState()
    {
        openOnTrees();
        QVERIFY(m_hook->compare()->isEnabled());
        QVERIFY(m_hook->compare()->hasFocus());
        QVERIFY(m_hook->synchronize()->isHidden());
        QVERIFY(m_hook->filterButtons()->isHidden());

        QVERIFY(m_hook->runCompare());
        // The folder "sub/" has no row of its own: the window starts out listing files only, and
        // tests that need folder rows switch this off.
        QCOMPARE(m_hook->rows(), (QStringList{"diff.txt", "newer.txt", "older.txt", "onlyleft.txt",
                                              "onlyright.txt", "same.txt", "sub/deep.txt"}));
        QVERIFY(!m_hook->synchronize()->isHidden());
        QVERIFY(!m_hook->filterButtons()->isHidden());
        // The focus moves from the compare button to the list, so that typing narrows the rows at
        // once. refusalsStartNothing() also builds on this.
        QVERIFY(m_hook->list()->hasFocus());
        QCOMPARE(m_hook->list()->currentIndex(), 0);
        // Both folders went into the history of used folders.
        const QList<OB::HistoryItem> used = OB::CoreObjects::history()->items(OB::History::DirsUsed);
        QVERIFY(used.size() >= 2);
        // The left one first, so the right one is the most recent.
        QCOMPARE(used.at(0).path, treeDir(QStringLiteral("right")));
        QCOMPARE(used.at(1).path, treeDir(QStringLiteral("left")));
    }

    void filterButtonsCountAndNarrowTheList_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("equal") << 1 << QStringList{"same.txt"} << "1 row(s) with equal files";
        QTest::newRow("different") << 2 << QStringList{"diff.txt"}
                                   << "1 row(s) with files having equal timestamp but different content";
        QTest::newRow("newer left") << 4 << QStringList{"newer.txt"} << "1 row(s) with newer file in the left folder";
        QTest::newRow("newer right") << 8 << QStringList{"older.txt"}
                                     << "1 row(s) with newer file in the right folder";
        QTest::newRow("only right") << 16 << QStringList{"onlyright.txt"} << "1 row(s) with file in the right folder";
        // "sub/deep.txt" counts as well, since its folder exists only on the left; hence 2 rows in
        // the tool tip.
        QTest::newRow("only left") << 32 << QStringList{"onlyleft.txt", "sub/deep.txt"}
                                   << "2 row(s) with file only in the left folder";
    }

    void filterButtonsCountAndNarrowTheList()
    {
        QFETCH(int, mask);
        QFETCH(QStringList, rows);
        QFETCH(QString, toolTip);
        openOnTrees();
        QVERIFY(m_hook->runCompare());
        PushButton* button = m_hook->filterButton(CompareFilterFlags::fromInt(mask));
        QVERIFY(button->isEnabled());
        QCOMPARE(button->toolTip(), toolTip);
        // The button for all states carries no count, unlike the buttons for one state.
        QVERIFY(m_hook->filterButton(OB::allCompareFilterFlags())->toolTip().isEmpty());

        button->click();
        // The filter must equal the mask exactly: a click replaces what was shown instead of
        // adding a state to it.
        QCOMPARE(m_hook->model()->filter(), CompareFilterFlags::fromInt(mask));
        QCOMPARE(m_hook->rows(), rows);

        // The next result comes with every state shown again.
        QVERIFY(m_hook->runCompare());
        QVERIFY(m_hook->filterButton(OB::allCompareFilterFlags())->isChecked());
        QCOMPARE(m_hook->model()->filter(), OB::allCompareFilterFlags());
        // All seven pairs of makeTrees() are back, although the list was narrowed just before the
        // second run.
        QCOMPARE(m_hook->rows().size(), 7);
    }

    void stateWithoutEntriesHasItsButtonDisabled()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("left")));
        QVERIFY(m_tree->makeDir(QStringLiteral("right")));
        QVERIFY(file(QStringLiteral("left/a.txt"), "a"));
        openWindow(treeDir(QStringLiteral("left")), treeDir(QStringLiteral("right")));
        QVERIFY(m_hook->runCompare());
        QCOMPARE(m_hook->rows(), QStringList{"a.txt"});
        QVERIFY(m_hook->filterButton(CompareFilterFlag::OnlyLeft)->isEnabled());
        // Each of these states has a count of zero here; the single file exists only on the left.
        for (CompareFilterFlag state : {CompareFilterFlag::Equal, CompareFilterFlag::Different,
                                        CompareFilterFlag::NewerLeft, CompareFilterFlag::NewerRight,
                                        CompareFilterFlag::OnlyRight})
            QVERIFY(!m_hook->filterButton(state)->isEnabled());
    }

    void comparisonWithoutPairsOffersNothingToSynchronize()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("left")));
        QVERIFY(m_tree->makeDir(QStringLiteral("right")));
        openWindow(treeDir(QStringLiteral("left")), treeDir(QStringLiteral("right")));
        QVERIFY(m_hook->runCompare());
        // Only the pair of the roots came back, and it is never a row.
        QCOMPARE(m_hook->model()->itemCount(), 0);
        QVERIFY(!m_hook->synchronize()->isEnabled());
        // 63 is no single state, so filterButton() returns the button for all states; it too is
        // disabled when there is nothing to show.
        for (int mask : {63, 1, 2, 4, 8, 16, 32})
            QVERIFY(!m_hook->filterButton(CompareFilterFlags::fromInt(mask))->isEnabled());
    }

    void refusalsStartNothing_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focus");
        // The last column names the widget that must have the focus afterwards. For two equal
        // folders neither field is wrong on its own, so the focus stays on the list, where the
        // first comparison put it.
        QTest::newRow("left missing") << "missing" << "right" << "Invalid left folder." << "left";
        QTest::newRow("right a file") << "left" << "right/same.txt" << "Invalid right folder." << "right";
        QTest::newRow("same folder") << "left" << "left" << "The left folder is the same as the right folder."
                                     << "list";
        QTest::newRow("left in an archive") << "folders.zip/inner" << "right"
                                            << "Searching in archives is not yet supported." << "left";
        QTest::newRow("right in an archive") << "left" << "folders.zip/inner"
                                             << "Searching in archives is not yet supported." << "right";
    }

    void refusalsStartNothing()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        makeTrees();
        // The folder is packed so that "folders.zip/inner" names a folder that really exists
        // inside an archive. The refusal then comes from the archive and not from a missing path.
        QVERIFY(m_tree->makeFile(QStringLiteral("inner/x.txt"), "x"));
        QCOMPARE(OB::Test::runArchiver({QStringLiteral("a"), QStringLiteral("-bd"), m_tree->path("folders.zip"),
                                        QStringLiteral("inner")},
                                       m_tree->root()),
                 0);
        openWindow(treeDir(QStringLiteral("left")), treeDir(QStringLiteral("right")));
        // A valid comparison runs first, so that there are rows to lose. A refusal must leave them
        // as they are.
        QVERIFY(m_hook->runCompare());
        const QStringList before = m_hook->rows();
        QVERIFY(!before.isEmpty());

        m_hook->leftEdit()->setText(m_tree->path(left));
        m_hook->rightEdit()->setText(m_tree->path(right));
        // The spy is made after the first comparison and so counts only what the refused click
        // starts.
        QSignalSpy started(m_window.get(), &SynchronizeFoldersWindow::compareStartRequested);
        ModalAnswerer answerer;
        // The answer is prepared before the click, because a modal message can hold up the click
        // until it is closed.
        answerer.answer(ModalAnswer::button(QDialogButtonBox::Ok));
        m_hook->compare()->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().at(0).text, warning);
        QCOMPARE(started.count(), 0);
        QCOMPARE(m_hook->rows(), before);
        QVERIFY(!m_hook->compare()->isHidden());
        // Where the folder is wrong, else where the focus was.
        QWidget* focused = focus == QLatin1String("left")    ? static_cast<QWidget*>(m_hook->leftEdit())
                           : focus == QLatin1String("right") ? static_cast<QWidget*>(m_hook->rightEdit())
                                                             : static_cast<QWidget*>(m_hook->list());
        // The window may be inactive after the warning: ask it where its focus is.
        QTRY_COMPARE(m_window->focusWidget(), focused);
    }

    // One whole run over real trees per row: compare in the window,
    // synchronise with the dialog's defaults (or the choice the row makes),
    // answer every question with Skip, and hold the disk against what the
    // comparison showed. Both trees hold the features of a real tree. Nothing
    // outside the two trees ever changes, and a side changes only as the row
    // says; each question says why. A row with a refusal never compares.
    void wholeRun_data()
    {
        // "which" selects the set-up in wholeRun() and also the choice in the dialog and the
        // checks afterwards. A text in "refusal" ends the run before the comparison; otherwise
        // "questions" lists the expected messages in the order they are asked.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("questions");

        const QString same = QStringLiteral("The left folder is the same as the right folder.");
        const QString leftInside = QStringLiteral(
            "The left folder lies inside the right folder. A folder cannot be compared with a folder that holds it.");
        const QString rightInside = QStringLiteral(
            "The right folder lies inside the left folder. A folder cannot be compared with a folder that holds it.");
        const QString changed = QStringLiteral("Copying file failed. The item has changed since the comparison.");
        const QString otherKind = QStringLiteral("Copying file failed. An item of another kind is in the way.");
        QTest::newRow("file changed after the comparison") << "changed" << "" << QStringList{changed};
        QTest::newRow("same-size edit, time put back") << "edited, time put back" << "" << QStringList{changed};
        // No question is expected: replacing left/tree/h1 takes one name from the inode that h2
        // still uses, and this must not be taken for a change of h2 made from outside.
        QTest::newRow("two names of a file replaced one after the other") << "hard links" << "" << QStringList{};
        QTest::newRow("linked folder leading outside")
            << "linked folder" << ""
            << QStringList{"Copying file failed. A folder on the way is a link, which the synchronisation does not "
                           "follow."};
        QTest::newRow("root typed as a link") << "linked root" << "" << QStringList{};
        QTest::newRow("file and a link of its name") << "file and link" << "" << QStringList{};
        // Two questions, one per direction: the file "y.txt" meets a folder on the right, and
        // "y.txt/z.dat" would need a folder where the left has a file.
        QTest::newRow("file and a folder of its name") << "file and folder" << ""
                                                        << QStringList{otherKind, otherKind};
        QTest::newRow("one-sided FIFO")
            << "fifo" << ""
            << QStringList{"Copying file failed. The item is no file, folder or link, which the synchronisation does "
                           "not copy."};
        QTest::newRow("bind mount of a folder of the other tree")
            << "mount inside" << ""
            << QStringList{"Deleting file failed. The item lies inside the other compared folder, shown here "
                           "through a mount."};
        // The other way round: the right tree's own items that the left
        // one shows are the left tree's items too.
        QTest::newRow("bind mount of a folder of the other tree, the right like the left")
            << "mount inside, right like left" << ""
            << QStringList{"Deleting file failed. The item lies inside the other compared folder, shown here "
                           "through a mount."};
        QTest::newRow("one-sided folder deleted")
            << "folder deleted" << ""
            << QStringList{"Deleting file failed. The folder holds items that were not compared."};
        QTest::newRow("one-sided folder copied") << "folder copied" << "" << QStringList{};
        QTest::newRow("same folder through a link") << "same by link" << same << QStringList{};
        QTest::newRow("same folder through a bind mount") << "same by mount" << same << QStringList{};
        QTest::newRow("left root inside the right one") << "left inside" << leftInside << QStringList{};
        // Leaving subfolders out would keep the two lists apart, yet nested roots are refused in
        // the same way.
        QTest::newRow("nested roots without subfolders") << "left inside, flat" << leftInside << QStringList{};
        QTest::newRow("right root inside the left one through a link") << "right inside" << rightInside
                                                                       << QStringList{};
    }

    void wholeRun()
    {
        QFETCH(QString, which);
        QFETCH(QString, refusal);
        QFETCH(QStringList, questions);

        // The base for each case: one equal pair, an outside folder that must stay as it is, and
        // the same set of special items on both sides. The cases add their own files to it.
        QVERIFY(m_tree->makeDir(QStringLiteral("left/sub")));
        QVERIFY(m_tree->makeDir(QStringLiteral("right")));
        QVERIFY(file(QStringLiteral("left/same.txt"), "same"));
        QVERIFY(file(QStringLiteral("right/same.txt"), "same"));
        QVERIFY(file(QStringLiteral("outside/f.txt"), "outside, older", baseTime - 100));
        QVERIFY(file(QStringLiteral("outside/secret.txt"), "outside secret"));
        makeRealTree(QStringLiteral("left"));
        makeRealTree(QStringLiteral("right"));
        // The QVERIFYs in makeRealTree() leave only that helper, so a failure there has to be
        // looked for here, or the run would go on with half a tree.
        if (QTest::currentTestFailed())
            return;
        QString leftDir = QStringLiteral("left");
        QString rightDir = QStringLiteral("right");
        QString leftText = m_tree->path(leftDir);
        QString rightText = m_tree->path(rightDir);
        // Lives until the end of the test function, so the hashes taken before and after the run
        // both see what is mounted.
        std::unique_ptr<OB::Test::BindMount> mount;
        bool filesOnly = true;
        bool subfolders = true;
        if (which == QLatin1String("changed") || which == QLatin1String("edited, time put back")) {
            // The left file is newer by 100, so the default is to copy it over the right one. The
            // right file is then altered once the comparison is done.
            QVERIFY(file(QStringLiteral("left/a.txt"), "left, newer", baseTime + 100));
            QVERIFY(file(QStringLiteral("right/a.txt"), "right, older"));
        } else if (which == QLatin1String("hard links")) {
            // Each right name is removed first, so the new files are two separate ones and no
            // longer share an inode. Both are newer than the left pair, which still does share
            // one.
            for (const char* name : {"h1", "h2"}) {
                const QString rel = QStringLiteral("right/tree/") + QLatin1String(name);
                QVERIFY(QFile::remove(m_tree->path(rel)));
                QVERIFY(file(rel, QByteArray("newer ") + name, baseTime + 100));
            }
        } else if (which == QLatin1String("linked folder")) {
            // The default copies the newer right file to left/linked/f.txt, and that path leads
            // through the link into outside/. The hash of outside/ shows whether anything was
            // written there.
            QVERIFY(m_tree->makeSymlink(QStringLiteral("left/linked"), m_tree->path(QStringLiteral("outside"))));
            QVERIFY(file(QStringLiteral("right/linked/f.txt"), "right, newer", baseTime + 100));
        } else if (which == QLatin1String("linked root")) {
            QVERIFY(file(QStringLiteral("left/x.txt"), "left, newer", baseTime + 100));
            QVERIFY(file(QStringLiteral("left/y.txt"), "left only"));
            QVERIFY(file(QStringLiteral("right/x.txt"), "right, older"));
            // The left field gets the link, not the folder. A link as the root itself is followed,
            // in contrast to one met below the root.
            QVERIFY(m_tree->makeSymlink(QStringLiteral("linked-left"), m_tree->path(QStringLiteral("left"))));
            leftText = m_tree->path(QStringLiteral("linked-left"));
        } else if (which == QLatin1String("file and link")) {
            QVERIFY(file(QStringLiteral("left/x.txt"), "left data"));
            // File against link is a pair of different kinds, for which the dialog preselects
            // Skip, so neither side may change.
            QVERIFY(m_tree->makeSymlink(QStringLiteral("right/x.txt"), m_tree->path(QStringLiteral("outside/secret.txt"))));
        } else if (which == QLatin1String("file and folder")) {
            // The comparison pairs "y.txt" with nothing and "y.txt/z.dat"
            // with nothing: the folder and the file never meet.
            QVERIFY(file(QStringLiteral("left/y.txt"), "left file"));
            QVERIFY(file(QStringLiteral("right/y.txt/z.dat"), "right, in a folder"));
        } else if (which == QLatin1String("fifo")) {
            QVERIFY(m_tree->makeFifo(QStringLiteral("left/pipe")));
        } else if (which.startsWith(QLatin1String("mount inside"))) {
            // "Make the left like the right" with a folder of the right tree
            // mounted inside the left one, or the reverse.
            filesOnly = false;
            // This file exists only in the right tree, but the mount shows it in the left tree as
            // mnt/master.txt. Deleting it on the right would take it from the left as well.
            if (which.endsWith(QLatin1String("right like left")))
                QVERIFY(file(QStringLiteral("right/tree/master.txt"), "master copy"));
            QVERIFY(m_tree->makeDir(QStringLiteral("left/mnt")));
            // The folder right/tree now has two paths, its own and left/mnt. The mount is made
            // before the hashes are taken, so the left hash covers its content.
            mount = std::make_unique<OB::Test::BindMount>(m_tree->path(QStringLiteral("right/tree")),
                                                          m_tree->path(QStringLiteral("left/mnt")));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
        } else if (which == QLatin1String("folder deleted") || which == QLatin1String("folder copied")) {
            filesOnly = false;
            // Three files in a folder that only the left has. With the pattern "*.txt" only a.txt
            // takes part, so a deletion may remove a.txt alone and a copy may bring only a.txt
            // across.
            QVERIFY(file(QStringLiteral("left/only/a.txt"), "compared"));
            QVERIFY(file(QStringLiteral("left/only/.hidden"), "never compared"));
            QVERIFY(file(QStringLiteral("left/only/b.log"), "outside the pattern"));
        } else if (which == QLatin1String("same by link")) {
            QVERIFY(m_tree->makeSymlink(QStringLiteral("linked-left"), m_tree->path(QStringLiteral("left"))));
            rightText = m_tree->path(QStringLiteral("linked-left"));
        } else if (which == QLatin1String("same by mount")) {
            // Without a second argument the mount has a place of its own, which root() returns.
            // The path differs from left/ and no link is involved, so comparing names or resolving
            // links cannot tell that the folders are one.
            mount = std::make_unique<OB::Test::BindMount>(m_tree->path(QStringLiteral("left")));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
            rightText = mount->root();
        } else if (which.startsWith(QLatin1String("left inside"))) {
            // The right field gets left/, the left field its subfolder. For the flat case the box
            // for subfolders is switched off further down.
            subfolders = !which.endsWith(QLatin1String("flat"));
            leftText = m_tree->path(QStringLiteral("left/sub"));
            rightText = m_tree->path(QStringLiteral("left"));
        } else if (which == QLatin1String("right inside")) {
            // Only the resolved path shows that the right root lies in the left one; the typed
            // path is beside it.
            QVERIFY(m_tree->makeSymlink(QStringLiteral("linked-sub"), m_tree->path(QStringLiteral("left/sub"))));
            rightText = m_tree->path(QStringLiteral("linked-sub"));
        }

        openWindow(Path::fromString(leftText, true), Path::fromString(rightText, true));
        // Both boxes are set explicitly, so a case does not depend on the window's initial state.
        m_hook->filesOnly()->setChecked(filesOnly);
        m_hook->subfolders()->setChecked(subfolders);
        if (!filesOnly)
            m_hook->pattern()->setEditText(QStringLiteral("*.txt"));
        // The order is left, right, outside, and the checks after the run use these positions:
        // at(0), at(1) and at(2).
        const auto hashes = [this] {
            return QList<QByteArray>{OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("left"))),
                                     OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("right"))),
                                     OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("outside")))};
        };
        // Taken before the comparison, so that a comparison which itself altered something would
        // be noticed too. Cases that edit a file on purpose take it again.
        QList<QByteArray> before = hashes();

        if (!refusal.isEmpty()) {
            // A refused case ends in this block: one message with the expected text, no comparison
            // started and the disk as before.
            QSignalSpy started(m_window.get(), &SynchronizeFoldersWindow::compareStartRequested);
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QDialogButtonBox::Ok));
            m_hook->compare()->click();
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QCOMPARE(answerer.seen().at(0).text, refusal);
            QCOMPARE(started.count(), 0);
            QCOMPARE(hashes(), before);
            return;
        }

        QVERIFY(m_hook->runCompare());
        if (which == QLatin1String("changed")) {
            // Edited after the comparison: the older side that was shown is
            // no longer what is there.
            QVERIFY(file(QStringLiteral("right/a.txt"), "edited since", baseTime + 200));
            // The edit just made is wanted, so the hashes are renewed; from here on only the
            // synchronisation could make a difference.
            before = hashes();
        } else if (which == QLatin1String("edited, time put back")) {
            // The same size and, to the nanosecond, the same time as shown.
            QVERIFY(m_tree->rewriteKeepingTimes(QStringLiteral("right/a.txt"), "RIGHT, OLDER"));
            before = hashes();
        }
        m_hook->synchronize()->click();
        // The dialog is looked up directly after the click, which works because opening it does
        // not block until it is closed.
        auto* dialog = m_window->findChild<OB::SynchronizeFoldersDialog*>();
        QVERIFY(dialog);
        if (which == QLatin1String("folder deleted") || which == QLatin1String("mount inside")) {
            // The one-sided items' choice: copy first, delete second.
            for (OB::LineComboBox* choice : dialog->findChildren<OB::LineComboBox*>()) {
                // A row is recognised by the action of its first item: here that is CopyToRight,
                // the default for items only on the left. The wanted item is then found by its
                // action, not by a fixed index.
                if (choice->itemData(0).toInt() == int(OB::SynchronizeAction::CopyToRight))
                    choice->setCurrentIndex(choice->findData(int(OB::SynchronizeAction::DeleteLeft)));
            }
        } else if (which == QLatin1String("mount inside, right like left")) {
            for (OB::LineComboBox* choice : dialog->findChildren<OB::LineComboBox*>()) {
                // The mirror image: rows whose default is CopyToLeft are switched to deleting on
                // the right.
                if (choice->itemData(0).toInt() == int(OB::SynchronizeAction::CopyToLeft))
                    choice->setCurrentIndex(choice->findData(int(OB::SynchronizeAction::DeleteRight)));
            }
        }
        // Accepting starts the synchronisation, and the compare button is hidden by the time this
        // returns. skipEveryQuestion() needs that to recognise the end.
        dialog->accept();
        const QStringList asked = skipEveryQuestion();

        const QList<QByteArray> after = hashes();
        // Holds for every case that gets this far: the folder outside both trees is untouched,
        // whichever link or mount leads to it.
        QCOMPARE(after.at(2), before.at(2));
        if (which == QLatin1String("linked root")) {
            // The left tree was only read, through the link. The right tree is meant to change, so
            // its two new contents are checked instead of its hash.
            QCOMPARE(after.at(0), before.at(0));
            QCOMPARE(m_tree->read(QStringLiteral("right/x.txt")), QByteArray("left, newer"));
            QCOMPARE(m_tree->read(QStringLiteral("right/y.txt")), QByteArray("left only"));
        } else if (which == QLatin1String("hard links")) {
            QCOMPARE(after.at(1), before.at(1));
            // Two different texts show that the copies replaced the names. Had they been written
            // into the shared inode, h1 would show "newer h2" as well, the text written last.
            QCOMPARE(m_tree->read(QStringLiteral("left/tree/h1")), QByteArray("newer h1"));
            QCOMPARE(m_tree->read(QStringLiteral("left/tree/h2")), QByteArray("newer h2"));
        } else if (which == QLatin1String("mount inside")) {
            // The right tree's folder, shown in the left one, is whole.
            QCOMPARE(after.at(1), before.at(1));
            QCOMPARE(m_tree->read(QStringLiteral("left/mnt/a.txt")), QByteArray("alpha"));
        } else if (which == QLatin1String("mount inside, right like left")) {
            // What the left tree shows through the mount is whole.
            QCOMPARE(after.at(0), before.at(0));
            QCOMPARE(m_tree->read(QStringLiteral("left/mnt/master.txt")), QByteArray("master copy"));
        } else if (which == QLatin1String("folder deleted")) {
            QCOMPARE(after.at(1), before.at(1));
            // a.txt is gone. The folder remains because of the two files that were not compared,
            // and that is the one question asked.
            QCOMPARE(OB::Test::TempTree::entryNames(m_tree->path(QStringLiteral("left/only"))),
                     (QStringList{".hidden", "b.log"}));
        } else if (which == QLatin1String("folder copied")) {
            QCOMPARE(after.at(0), before.at(0));
            // The folder was made on the right and received the compared file only.
            QCOMPARE(OB::Test::TempTree::entryNames(m_tree->path(QStringLiteral("right/only"))),
                     QStringList{"a.txt"});
        } else {
            // The question's item and the default's Skip stay as they were;
            // a file is never replaced by a link to outside the trees.
            QCOMPARE(after, before);
        }
        if (which == QLatin1String("file and link"))
            QVERIFY(OB::Test::pathInfoOf(m_tree->path(QStringLiteral("left/x.txt")), false).isRealFile());
        // Each question says why the step was not taken.
        QVERIFY2(asked.size() == questions.size(), qPrintable(asked.join(QLatin1String(" | "))));
        for (qsizetype i = 0; i < asked.size(); ++i)
            QCOMPARE(asked.at(i), questions.at(i));
    }

    void mountsInsideATreeAreNotEntered_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("questions");

        // MOUNT stands for the folder another volume is mounted on.
        const QString onTheWay = QStringLiteral("Copying file failed. Another volume is mounted on \"MOUNT\" on "
                                                "the way, which the synchronisation does not enter.");
        const QString mountPoint = QStringLiteral("Deleting file failed. Another volume is mounted on it.");
        // Here the folder mnt exists on both sides, so it is no item to delete. What fails is
        // copying the right file into it, which would write to the mounted folder.
        QTest::newRow("bind mount of a sibling folder") << "sibling" << QStringList{onTheWay};
        // The mount point is found only on the left, so the chosen action is to delete it, and
        // this is what the message refuses.
        QTest::newRow("bind mount of the common parent") << "parent" << QStringList{mountPoint};
        QTest::newRow("another volume") << "volume" << QStringList{mountPoint};
        // Two questions in this order: a.txt, edited after the comparison, is asked about first.
        // The mount is made while that question is open and stops the later copy into left/d.
        QTest::newRow("mount made while a question waits")
            << "while asking"
            << QStringList{QStringLiteral("Copying file failed. The item has changed since the comparison."),
                           onTheWay};
    }

    // "Make the left like the right" over real trees, with another volume,
    // or a view of a folder outside the left tree, mounted inside it: at the
    // comparison (a sibling folder, the folder that holds both trees, a
    // volume of its own) or while a question waits. The mount point is
    // listed, never entered; nothing is deleted or written on it or below
    // it, and each such row says why. Nothing changes anywhere.
    void mountsInsideATreeAreNotEntered()
    {
        QFETCH(QString, which);
        QFETCH(QStringList, questions);

        QVERIFY(m_tree->makeDir(QStringLiteral("right")));
        QVERIFY(file(QStringLiteral("outside/f.txt"), "outside"));
        QVERIFY(file(QStringLiteral("outside/deep/g.txt"), "outside, deeper"));
        makeRealTree(QStringLiteral("left"));
        makeRealTree(QStringLiteral("right"));
        if (QTest::currentTestFailed())
            return;
        // Declared before the bind mount below, so on an early return the mount that shows the
        // volume is destroyed first and the volume after it.
        std::unique_ptr<OB::Test::SmallVolume> volume;
        QString mounted;
        QString mountPoint;
        if (which == QLatin1String("sibling")) {
            mounted = m_tree->path(QStringLiteral("outside"));
            mountPoint = QStringLiteral("left/mnt");
            // A file only on the right whose place on the left is on the mount.
            QVERIFY(file(QStringLiteral("right/mnt/new.txt"), "right only"));
        } else if (which == QLatin1String("parent")) {
            // The root of the temporary tree holds left/, so the tree contains itself once it is
            // mounted at left/up. Anything that enters the mount could go round without end.
            mounted = m_tree->root();
            mountPoint = QStringLiteral("left/up");
        } else if (which == QLatin1String("volume")) {
            volume = std::make_unique<OB::Test::SmallVolume>();
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            QFile onVolume(volume->path(QStringLiteral("v.txt")));
            QVERIFY(onVolume.open(QIODevice::WriteOnly));
            // The text is 13 bytes long, so this makes sure that all of it reached the volume.
            QCOMPARE(onVolume.write("on the volume"), 13);
            onVolume.close();
            mounted = volume->root();
            mountPoint = QStringLiteral("left/vol");
        } else {
            mounted = m_tree->path(QStringLiteral("outside"));
            mountPoint = QStringLiteral("left/d");
            QVERIFY(file(QStringLiteral("left/a.txt"), "left, older"));
            // The newer right file gives a copy to the left, which comes before "d/new.txt" in the
            // run and whose question is the moment for the mount.
            QVERIFY(file(QStringLiteral("right/a.txt"), "right, newer", baseTime + 100));
            QVERIFY(file(QStringLiteral("right/d/new.txt"), "right only"));
        }
        // The empty folder is made before the hashes are taken, so it is part of the state before
        // the mount and again after the mount is gone.
        QVERIFY(m_tree->makeDir(mountPoint));
        // Covers the volume as well if there is one. In the other cases its place holds an empty
        // array both times and compares equal.
        const auto hashes = [&] {
            return QList<QByteArray>{OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("left"))),
                                     OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("right"))),
                                     OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("outside"))),
                                     volume ? OB::Test::TempTree::treeHash(volume->root()) : QByteArray()};
        };
        // Taken before anything is mounted: a walk through the mount of the
        // common parent would never end.
        QList<QByteArray> before = hashes();
        std::unique_ptr<OB::Test::BindMount> mount;
        // Called in one of two places: before the window opens, or from the first question. The
        // result is held outside the lambda, so the mount stays until reset() below.
        const auto mountNow = [&] {
            mount = std::make_unique<OB::Test::BindMount>(mounted, m_tree->path(mountPoint));
            return mount->isMounted();
        };
        // The second half of the condition does the mounting. For "while asking" it is not
        // evaluated, and the comparison runs with nothing mounted.
        if (which != QLatin1String("while asking") && !mountNow())
            OB_SKIP_WITHOUT_MOUNT(mount->reason());

        openWindow(treeDir(QStringLiteral("left")), treeDir(QStringLiteral("right")));
        m_hook->filesOnly()->setChecked(false);
        m_hook->pattern()->setEditText(QStringLiteral("*.txt"));
        QVERIFY(m_hook->runCompare());
        // Listed, not entered.
        const Path mountPath = treeDir(mountPoint);
        // The mount point must have a row. In the loop that follows, no left item may lie below
        // it, even where the right side has files in the folder of the same name.
        QVERIFY2(m_hook->rows().contains(mountPath.relativePath(treeDir(QStringLiteral("left"))).asString()),
                 qPrintable(m_hook->rows().join(QLatin1String(", "))));
        for (int row = 0; row < m_hook->model()->itemCount(); ++row)
            QVERIFY2(!m_hook->model()->item(row).left.path.isChildOf(mountPath),
                     qPrintable(m_hook->model()->item(row).relativePath));
        if (which == QLatin1String("while asking")) {
            // Written after the comparison: its step asks.
            QVERIFY(file(QStringLiteral("right/a.txt"), "right, edited", baseTime + 200));
            // The edit of right/a.txt is intended and must not count as a change. In this case
            // nothing is mounted yet, so hashing the tree still ends.
            before = hashes();
        }

        m_hook->synchronize()->click();
        auto* dialog = m_window->findChild<OB::SynchronizeFoldersDialog*>();
        QVERIFY(dialog);
        // What is only on the left goes; a newer file on the left stays.
        for (OB::LineComboBox* choice : dialog->findChildren<OB::LineComboBox*>()) {
            if (choice->itemData(0).toInt() == int(OB::SynchronizeAction::CopyToRight)) {
                // The row for newer files on the left starts with CopyToRight as well but offers
                // no deletion. findData() returns -1 there, and Skip is chosen so that such files
                // stay.
                const int deleteLeft = choice->findData(int(OB::SynchronizeAction::DeleteLeft));
                choice->setCurrentIndex(deleteLeft >= 0 ? deleteLeft
                                                        : choice->findData(int(OB::SynchronizeAction::None)));
            }
        }
        dialog->accept();
        bool mountedWhileAsking = false;
        // The callback runs while the first question is up. In the other cases it does nothing,
        // since the mount is already there.
        QStringList asked = skipEveryQuestion([&] {
            if (which == QLatin1String("while asking"))
                mountedWhileAsking = mountNow();
        });
        if (which == QLatin1String("while asking") && !mountedWhileAsking)
            OB_SKIP_WITHOUT_MOUNT(mount->reason());
        // Unmounted before the hashes are taken again, for the same reason that the first ones
        // were taken before mounting.
        mount.reset();

        QCOMPARE(hashes(), before);
        // The messages show the path as text for display, so the placeholder is replaced by the
        // same form of it; the real path is known only at run time.
        const QString native = OB::FileNameCodec::displayText(mountPath.toNativePath());
        for (QString& question : questions)
            question.replace(QLatin1String("MOUNT"), native);
        QCOMPARE(asked, questions);
    }

    // Two selected rows narrow the dialog to 2 entries and change its title; without a selection
    // it gets all 7 shown rows.
    void synchronizeDialogGetsSelectedOrAllShownRows_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("offered");
        QTest::newRow("selection") << QStringList{"onlyleft.txt", "older.txt"} << "Synchronize selected items" << 2;
        QTest::newRow("none selected") << QStringList{} << "Synchronize items" << 7;
    }

    void synchronizeDialogGetsSelectedOrAllShownRows()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, title);
        QFETCH(int, offered);
        openOnTrees();
        QVERIFY(m_hook->runCompare());
        for (const QString& name : selected)
            m_hook->model()->setItemSelected(m_hook->rowOf(name), true);

        m_hook->synchronize()->click();
        auto* dialog = m_window->findChild<OB::SynchronizeFoldersDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->entries().size(), offered);
        // The guard turns null once the dialog is deleted. The deletion may come later from the
        // event loop, so the check after reject() waits for it.
        QPointer<QDialog> guard(dialog);
        dialog->reject();
        QTRY_VERIFY(guard.isNull());
    }

    void synchronizingSelectionChangesTheDiskAndTheRows()
    {
        openOnTrees();
        QVERIFY(m_hook->runCompare());
        // One pair for each direction and kind: only left, newer right and only right. Four other
        // pairs stay unselected.
        for (const char* name : {"onlyleft.txt", "older.txt", "onlyright.txt"})
            m_hook->model()->setItemSelected(m_hook->rowOf(QLatin1String(name)), true);

        m_hook->synchronize()->click();
        auto* dialog = m_window->findChild<OB::SynchronizeFoldersDialog*>();
        QVERIFY(dialog);
        // The defaults: copy one-sided items across, the newer file over the older.
        dialog->accept();
        // Right after acceptance the abort button takes the place of the compare button. This is
        // also the state waitUntilIdle() depends on.
        QVERIFY(m_hook->abort()->isVisibleTo(m_window.get()));
        QVERIFY(m_hook->compare()->isHidden());
        QVERIFY(m_hook->waitUntilIdle());

        const QMap<QString, QByteArray> left = contents(QStringLiteral("left"));
        const QMap<QString, QByteArray> right = contents(QStringLiteral("right"));
        QCOMPARE(left.value("older.txt"), QByteArray("new right"));
        QCOMPARE(left.value("onlyright.txt"), QByteArray("only right"));
        QCOMPARE(right.value("onlyleft.txt"), QByteArray("only left"));
        // Rows not selected were left alone.
        QCOMPARE(right.value("newer.txt"), QByteArray("old right"));
        QVERIFY(!right.contains("sub/deep.txt"));

        for (const char* name : {"onlyleft.txt", "older.txt", "onlyright.txt"}) {
            // The rows are found by name after the run: they keep their place in the list, now as
            // equal pairs and without selection.
            const SynchronizeFoldersEntry& entry = m_hook->model()->item(m_hook->rowOf(QLatin1String(name)));
            QCOMPARE(entry.state, CompareFilterFlag::Equal);
            QVERIFY(!entry.isSelected());
        }
        // The counts follow the synchronisation.
        QCOMPARE(m_hook->filterButton(CompareFilterFlag::Equal)->toolTip(), QStringLiteral("4 row(s) with equal files"));
        QVERIFY(!m_hook->filterButton(CompareFilterFlag::OnlyRight)->isEnabled());
        QVERIFY(!m_hook->synchronize()->isHidden());
    }

    // A left tree with a folder that cannot be listed (its path passes the
    // limit) beside a right tree that has it with content: the pairs there
    // are not read, and the window counts the folder and names it with the
    // system's reason.
    QString makeTreesWithAnUnreadFolder()
    {
        // The folder's path is 4080 characters plus a slash plus 20, that is 4101, which passes
        // the system's limit of 4096. Files directly in the 4080 folder, such as "/b.txt", still
        // fit.
        const QString name = QString(20, QLatin1Char('n'));
        // This helper returns a value, so QVERIFY cannot be used in it. Failures give an empty
        // string, which each caller has to check.
        if (!m_tree->makeDir(QStringLiteral("deep")))
            return QString();
        const QString left = OB::Test::makeFolderOfLength(m_tree->path(QStringLiteral("deep")), 4080);
        // file() wants a path relative to the tree's root, so the root and the slash after it are
        // cut off the long path.
        if (left.isEmpty() || !OB::Test::makeFolderIn(left, name)
            || !file(left.mid(m_tree->root().size() + 1) + QStringLiteral("/b.txt"), "b")
            || !file(QStringLiteral("right/b.txt"), "b") || !file(QStringLiteral("right/") + name + QStringLiteral("/a.txt"), "a")
            || !file(QStringLiteral("right/only.txt"), "o"))
            return QString();
        openWindow(Path::fromString(left, true), treeDir(QStringLiteral("right")));
        m_hook->filesOnly()->setChecked(false);
        return left;
    }

    void unreadFolderIsToldAndLeftAlone()
    {
        const QString name = QString(20, QLatin1Char('n'));
        const QString left = makeTreesWithAnUnreadFolder();
        QVERIFY(!left.isEmpty());
        QVERIFY(m_hook->runCompare());
        // Folder rows are shown too, and "b.txt" is an equal pair. The folder of n's is listed
        // with the file the right side has in it, although its left side could not be read.
        QCOMPARE(m_hook->rows(), (QStringList{"b.txt", name + "/", name + "/a.txt", "only.txt"}));
        QCOMPARE(m_hook->model()->item(m_hook->rowOf(name + "/a.txt")).state, CompareFilterFlag::NotRead);
        // Neither is called OnlyRight: the left folder was not read, so nothing is known about
        // what it holds. "only.txt" lies in a folder that was read and can be called that.
        QCOMPARE(m_hook->model()->item(m_hook->rowOf(name + "/")).state, CompareFilterFlag::NotRead);
        QCOMPARE(m_hook->model()->item(m_hook->rowOf("only.txt")).state, CompareFilterFlag::OnlyRight);
        QVERIFY(m_hook->unreadLabel()->isVisible());
        QCOMPARE(m_hook->unreadLabel()->text(), QStringLiteral("1 folder(s) not read"));
        QVERIFY(m_hook->unreadLabel()->toolTip().startsWith(QStringLiteral("1 folder(s) could not be read.\n\n")));
        // The message ends with the full path and the system's reason for this one folder.
        QVERIFY(m_hook->unreadLabel()->toolTip().endsWith(left + QLatin1Char('/') + name
                                                          + QStringLiteral(": File name too long.")));
        QCOMPARE(m_hook->filterButton(CompareFilterFlag::NotRead)->toolTip(),
                 QStringLiteral("2 row(s) in folders that could not be read"));

        // Nothing to do with such a row.
        {
            // The menu is rejected, since only its entries matter here. The block ends the
            // answerer's life before the synchronize dialog opens.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::reject());
            m_hook->openContextMenu(m_hook->rowOf(name + "/a.txt"));
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QCOMPARE(answerer.seen().at(0).buttons, QStringList{"Show details"});
        }
        // A synchronisation of all rows leaves them where they are: nothing
        // goes into the folder that was not read.
        m_hook->synchronize()->click();
        auto* dialog = m_window->findChild<OB::SynchronizeFoldersDialog*>();
        QVERIFY(dialog);
        dialog->accept();
        QVERIFY(m_hook->waitUntilIdle());
        QCOMPARE(m_tree->read(QStringLiteral("right/") + name + QStringLiteral("/a.txt")), QByteArray("a"));
        // The full path is too long for a system call, so the 4080 folder is opened by itself and
        // the file is looked up relative to it. O_PATH is enough, as nothing is read through the
        // descriptor.
        const int folder = ::open(QFile::encodeName(left).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        struct stat st;
        const bool copied = ::fstatat(folder, QFile::encodeName(name + "/a.txt").constData(), &st, 0) == 0;
        ::close(folder);
        QVERIFY(!copied);
        // The row that could be read was carried out as usual, so the run did take place and
        // passed over the unread rows only.
        QCOMPARE(m_tree->read(left.mid(m_tree->root().size() + 1) + QStringLiteral("/only.txt")), QByteArray("o"));
        QCOMPARE(m_hook->model()->item(m_hook->rowOf(name + "/a.txt")).state, CompareFilterFlag::NotRead);
        // A new comparison starts without the count of the last one.
        m_tree->makeFile(QStringLiteral("r2/x.txt"), "x");
        // The new pair, right/ against r2/, has short paths that can be read, so the label from
        // the first comparison must disappear.
        m_hook->rightEdit()->setText(m_tree->path(QStringLiteral("r2")));
        m_hook->leftEdit()->setText(m_tree->path(QStringLiteral("right")));
        QVERIFY(m_hook->runCompare());
        QVERIFY(m_hook->unreadLabel()->isHidden());
    }

    void unreadFolderLooksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::largeFontLook, OB::Test::scaledLook});
    }

    void unreadFolderLooksRight()
    {
        // The macro supplies `look`, which is used below for the scale and for keeping the
        // picture.
        OB_TAKE_LOOK();
        // An empty string means the trees could not be made; otherwise the window is already open
        // when this returns.
        QVERIFY(!makeTreesWithAnUnreadFolder().isEmpty());
        m_window->resize(900, 400);
        QVERIFY(m_hook->runCompare());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = m_window->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("synchronizefolderswindow-unread"), look));
        QCOMPARE(OB::Test::widgetsOutside(*m_window), QStringList());
    }

    void contextMenuOffersTheActionsOfTheSidesPresent_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("only right") << "onlyright.txt"
                                    << QStringList{"Show details", "Copy to left", "Move to left", "Delete right"};
        QTest::newRow("only left") << "onlyleft.txt"
                                   << QStringList{"Show details", "Copy to right", "Move to right", "Delete left"};
        // A pair with both items gets the entries of both directions, left to right first. The
        // other two rows show that a side without an item offers no action of its own.
        QTest::newRow("both") << "same.txt"
                              << QStringList{"Show details", "Copy to right", "Move to right", "Delete left",
                                             "Copy to left", "Move to left", "Delete right"};
    }

    void contextMenuOffersTheActionsOfTheSidesPresent()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, entries);
        openOnTrees();
        QVERIFY(m_hook->runCompare());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::reject());
        m_hook->openContextMenu(m_hook->rowOf(row));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().at(0).buttons, entries);
    }

    void contextMenuActionRunsAtOnce()
    {
        openOnTrees();
        QVERIFY(m_hook->runCompare());
        const int row = m_hook->rowOf(QStringLiteral("onlyright.txt"));
        {
            ModalAnswerer answerer;
            // The entry is picked by its text. No synchronize dialog comes in between: the run
            // starts from the menu, and only its end is waited for.
            answerer.answer(ModalAnswer::entry(QStringLiteral("Delete right")));
            m_hook->openContextMenu(row);
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        }
        QVERIFY(m_hook->waitUntilIdle());
        QVERIFY(!m_tree->exists(QStringLiteral("right/onlyright.txt")));
        // The row stays, now without either item, until the list is filtered again.
        const SynchronizeFoldersEntry& entry = m_hook->model()->item(row);
        QCOMPARE(entry.relativePath, QStringLiteral("onlyright.txt"));
        QVERIFY(entry.right.path.isNull());
    }

    // An action on a folder's row takes along the items the comparison
    // showed in it, and only those: deleting it leaves what was never
    // compared, with the folder, which is asked about; copying it makes the
    // folder and copies its one-sided items. The rows of all of them follow.
    void folderRowTakesItsComparedItems_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("leftAfter");
        QTest::addColumn<QStringList>("rightAfter");
        QTest::addColumn<int>("questions");
        // Two questions, one per folder: "deeper" keeps its .hidden, and "only" keeps .hidden,
        // b.log and the remaining "deeper". The right side has no such folder, which gives an
        // empty list.
        QTest::newRow("delete") << "Delete left" << QStringList{".hidden", "b.log", "deeper"} << QStringList{} << 2;
        QTest::newRow("copy") << "Copy to right" << QStringList{".hidden", "a.txt", "b.log", "deeper"}
                              << QStringList{"a.txt", "deeper"} << 0;
    }

    void folderRowTakesItsComparedItems()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, leftAfter);
        QFETCH(QStringList, rightAfter);
        QFETCH(int, questions);
        QVERIFY(m_tree->makeDir(QStringLiteral("right")));
        QVERIFY(file(QStringLiteral("left/only/a.txt"), "compared"));
        QVERIFY(file(QStringLiteral("left/only/deeper/c.txt"), "compared"));
        QVERIFY(file(QStringLiteral("left/only/deeper/.hidden"), "never compared"));
        QVERIFY(file(QStringLiteral("left/only/.hidden"), "never compared"));
        QVERIFY(file(QStringLiteral("left/only/b.log"), "outside the pattern"));
        openWindow(treeDir(QStringLiteral("left")), treeDir(QStringLiteral("right")));
        // Folder rows are needed to act on one, and the pattern leaves b.log out, so the
        // comparison shows four rows while the disk has more.
        m_hook->filesOnly()->setChecked(false);
        m_hook->pattern()->setEditText(QStringLiteral("*.txt"));
        QVERIFY(m_hook->runCompare());
        QCOMPARE(m_hook->rows(), (QStringList{"only/", "only/a.txt", "only/deeper/", "only/deeper/c.txt"}));
        {
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::entry(entry));
            m_hook->openContextMenu(m_hook->rowOf(QStringLiteral("only/")));
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        }
        QCOMPARE(skipEveryQuestion().size(), questions);
        QCOMPARE(OB::Test::TempTree::entryNames(m_tree->path(QStringLiteral("left/only"))), leftAfter);
        QCOMPARE(OB::Test::TempTree::entryNames(m_tree->path(QStringLiteral("right/only"))), rightAfter);
        // A right side with content after the run identifies the copying case, so no further data
        // column is needed.
        const bool copied = !rightAfter.isEmpty();
        QCOMPARE(m_tree->exists(QStringLiteral("right/only/deeper/c.txt")), copied);
        QVERIFY(!m_tree->exists(QStringLiteral("right/only/.hidden")));
        for (int row = 0; row < m_hook->model()->itemCount(); ++row) {
            const SynchronizeFoldersEntry& shown = m_hook->model()->item(row);
            // Folder rows are left out: in the deleting case the folders remain on the left, so
            // the state expected of a deleted file does not hold for them.
            if (!shown.relativePath.endsWith(QLatin1Char('/')))
                QCOMPARE(shown.state, copied ? CompareFilterFlag::Equal : CompareFilterFlag::None);
        }
    }

    void detailsDialogWritesItsChangesIntoTheRow()
    {
        openOnTrees();
        QVERIFY(m_hook->runCompare());
        const int row = m_hook->rowOf(QStringLiteral("newer.txt"));
        m_hook->list()->setCurrentIndex(row);
        // The signal is emitted by hand in place of a double click or the Return key, with the
        // current row set to match.
        emit m_hook->list()->itemActivated(row);
        auto* dialog = m_window->findChild<OB::CompareFilesDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        // The dialog has buttons for both sides, so the search is limited to the part named
        // "rightSide" before the text is compared.
        for (OB::PushButton* button : dialog->findChild<QWidget*>(QStringLiteral("rightSide"))->findChildren<OB::PushButton*>()) {
            if (button->text() == QLatin1String("Delete"))
                button->click();
        }
        // A controller exists below the dialog while its action runs. Its disappearance marks the
        // end, and only then are disk and row looked at.
        QTRY_VERIFY(!dialog->findChild<OB::SynchronizeFoldersController*>());
        QVERIFY(!m_tree->exists(QStringLiteral("right/newer.txt")));
        const SynchronizeFoldersEntry& entry = m_hook->model()->item(row);
        QCOMPARE(entry.relativePath, QStringLiteral("newer.txt"));
        // The right item is gone from the row while the dialog is still open, and the pair became
        // OnlyLeft.
        QVERIFY(entry.right.path.isNull());
        QCOMPARE(entry.state, CompareFilterFlag::OnlyLeft);
        QPointer<QDialog> guard(dialog);
        dialog->close();
        QTRY_VERIFY(guard.isNull());
        // Checked once more after closing, so closing must neither undo the change nor write older
        // data back.
        QCOMPARE(m_hook->model()->item(row).state, CompareFilterFlag::OnlyLeft);
    }

    void rightClickBetweenRowsOpensNoMenu()
    {
        openOnTrees();
        QVERIFY(m_hook->runCompare());
        // This answerer gets no answers; it is there to record any menu that opens.
        ModalAnswerer answerer;
        const QRect last = m_hook->list()->cellRect(m_hook->model()->itemCount() - 1);
        // Three row heights below the last row. The check of indexAt() makes sure the point really
        // is on no row, for a list filled differently would make the test meaningless.
        const QPoint below(last.center().x(), last.bottom() + 3 * last.height());
        QCOMPARE(m_hook->list()->indexAt(below), -1);
        QContextMenuEvent event(QContextMenuEvent::Mouse, below, m_hook->list()->mapToGlobal(below));
        QCoreApplication::sendEvent(m_hook->list(), &event);
        // A menu opens within the event, or from what it posted.
        QCoreApplication::processEvents();
        QVERIFY(answerer.seen().isEmpty());
    }

    void typingInTheListNarrowsItByName()
    {
        openOnTrees();
        QVERIFY(m_hook->runCompare());
        SelectableListView* list = m_hook->list();
        // A space does not start the quick filter, so the filter is still empty before any letter
        // is typed.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(m_hook->model()->quickFilter(), QString());
        QTest::keyClicks(list, QStringLiteral("On"));
        // The typed "On" is kept in lower case, which changes nothing in the result because names
        // are matched in any case.
        QCOMPARE(m_hook->model()->quickFilter(), QStringLiteral("on"));
        QCOMPARE(m_hook->rows(), (QStringList{"onlyleft.txt", "onlyright.txt"}));
        QVERIFY(!m_hook->quickFilterButton()->isHidden());
        QCOMPARE(m_hook->quickFilterButton()->text(), QStringLiteral("on"));
        // A key with Ctrl is a command and not text, so the filter stays "on" instead of becoming
        // "onl".
        QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(m_hook->model()->quickFilter(), QStringLiteral("on"));
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(m_hook->model()->quickFilter(), QStringLiteral("o"));
        // In the list, Escape clears the filter first and the window stays open.
        // escapeAsksBeforeClosingAResult() sends the same key to the window, where it closes.
        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(m_hook->model()->quickFilter(), QString());
        QVERIFY(m_hook->quickFilterButton()->isHidden());
        QCOMPARE(m_hook->rows().size(), 7);

        QTest::keyClick(list, Qt::Key_D);
        // The button that shows the filter text also clears it with a click.
        m_hook->quickFilterButton()->click();
        QCOMPARE(m_hook->model()->quickFilter(), QString());
    }

    void escapeAsksBeforeClosingAResult_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<bool>("yes");
        // Without a result there is nothing to lose, so the window closes with no question; "yes"
        // then only stands for the expected closing.
        QTest::newRow("no rows") << false << true;
        QTest::newRow("rows, no") << true << false;
        QTest::newRow("rows, yes") << true << true;
    }

    void escapeAsksBeforeClosingAResult()
    {
        QFETCH(bool, withRows);
        QFETCH(bool, yes);
        openOnTrees();
        if (withRows)
            QVERIFY(m_hook->runCompare());
        ModalAnswerer answerer;
        // An answer is prepared only when a question is due. In the other case none is pending,
        // and the key must close the window by itself.
        if (withRows)
            answerer.answer(ModalAnswer::button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (withRows)
            QCOMPARE(answerer.seen().at(0).text, QStringLiteral("Close the window?"));
        QCOMPARE(m_window->isVisible(), !yes);
    }

    void returnComparesWhileBothFoldersAreNamed()
    {
        openOnTrees();
        // Counts through the whole test: one comparison from the first Return, and still one at
        // the end, which shows that the second Return started none.
        QSignalSpy started(m_window.get(), &SynchronizeFoldersWindow::compareStartRequested);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE(started.count(), 1);
        QVERIFY(m_hook->waitUntilIdle());

        // With an empty field there is no folder to compare, so the compare button is disabled and
        // no longer takes the Return key.
        m_hook->rightEdit()->clear();
        QVERIFY(!m_hook->compare()->isEnabled());
        // Return now opens the synchronize dialog, the one button left.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        auto* dialog = m_window->findChild<OB::SynchronizeFoldersDialog*>();
        QVERIFY(dialog);
        dialog->reject();
        QCOMPARE(started.count(), 1);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        // Every state, a file facing a link of its name too.
        QVERIFY(file(QStringLiteral("left/kind.txt"), "file"));
        // The link is made before its target; makeTrees() adds right/same.txt afterwards. The pair
        // is one of different kinds, which makeTrees() alone does not have.
        QVERIFY(m_tree->makeSymlink(QStringLiteral("right/kind.txt"), QStringLiteral("same.txt")));
        openOnTrees();
        m_window->resize(900, 500);
        QVERIFY(m_hook->runCompare());
        m_hook->model()->setItemSelected(m_hook->rowOf(QStringLiteral("onlyleft.txt")), true);
        // Each name here ends in ".txt" and so contains a "t": the quick filter button appears in
        // the picture while no row is hidden.
        QTest::keyClick(m_hook->list(), Qt::Key_T);
        // The comparison and the filter button change the layout, so pending layout requests are
        // carried out before the window is drawn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = m_window->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("synchronizefolderswindow"), look));
        QCOMPARE(OB::Test::widgetsOutside(*m_window), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestSynchronizeFoldersWindow)

#include "tst_synchronizefolderswindow.moc"
