/*
 * Drives the duplicates window much as a user would: a location goes in, a search runs, and the
 * rows, buttons, status and dialogs are checked. The search runs in its own thread and deletions
 * run as tasks, so the tests wait with the QTRY macros before they look at results. HeldSearch
 * stops the thread in its hook where a test needs a search that is still running. Where a dialog
 * is expected, a ModalAnswerer gets its answer before the step that opens it, and waitUntilDone()
 * follows that step.
 */
#include "gui/tools/duplicateswindow.h"

#include "gui/dirlist/basedirlistview.h"
#include "gui/panel/basedirlistoperations.h"
#include "gui/tasks/taskmanager.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/pathcompleter.h"
#include "gui/operations/pathlineedit.h"
#include "gui/tools/duplicatesmodel.h"
#include "gui/tools/duplicatesthread.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "treeguitest.h"

#include <QHBoxLayout>
#include <QSemaphore>

#include <cstdio>
#include <unistd.h>

using OB::DuplicatesThread;
using OB::DuplicatesWindow;
using OB::Path;
using OB::SearchStatus;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// The text the user reads, as opposed to window.status(). The two may change at different moments:
// after an abort the status is checked at once, the text with a wait.
QString statusText(const DuplicatesWindow& window)
{
    return window.findChild<OB::SearchStatusWidget*>()->text();
}

// Finds hidden buttons too, so a test can check that Abort exists but is not visible. Returns null
// if no button has exactly this text.
OB::PushButton* button(const DuplicatesWindow& window, const QString& text)
{
    for (OB::PushButton* b : window.findChildren<OB::PushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Keeps the order of the rows, so a comparison with this list also checks the sorting.
QStringList shownPaths(const DuplicatesWindow& window)
{
    QStringList paths;
    for (int row = 0; row < window.model()->itemCount(); ++row)
        paths << window.model()->item(row).pathInfo.path.toString();
    return paths;
}

// Holds the window's search at its first file until released, so that a test
// can act on a running search. It goes only once the search thread has ended:
// until then the thread may still be in the hook, waiting at the gate or just
// let through it.
class HeldSearch
{
public:
    // Has to be created before the search starts, or the thread may pass its first file
    // unhindered.
    explicit HeldSearch(const DuplicatesWindow& window)
        : m_window(window)
    {
        DuplicatesThread::setHook([this](DuplicatesThread::HookPoint point, const Path&) {
            // Runs in the search thread. Once the flag is set, later files pass without touching
            // the gate.
            if (point == DuplicatesThread::HookPoint::File && !m_released.loadAcquire())
                m_gate.acquire();
        });
    }
    // The order matters: open the gate, wait for the thread to go, and only then clear the hook
    // and let the semaphore be destroyed.
    ~HeldSearch()
    {
        release();
        // Waiting this way keeps the event loop running, which the window may need to let go of
        // its finished thread. Giving up has to be fatal, because returning would destroy the gate
        // while the thread may still use it.
        if (!QTest::qWaitFor([this] { return !m_window.thread(); }, OB::Test::waitTimeoutMs))
            qFatal("The held duplicates search did not end");
        DuplicatesThread::setHook({});
    }
    // May be called more than once; the exchange lets only the first call open the gate. The flag
    // alone would not do: a thread that has read it as 0 may already be waiting, or be about to
    // wait, and needs a permit from the semaphore.
    void release()
    {
        if (!m_released.fetchAndStoreOrdered(1))
            m_gate.release(1000);
    }

private:
    // Only a reference, so the window has to outlive the held search.
    const DuplicatesWindow& m_window;
    QSemaphore m_gate;
    // 0 while the search is held, 1 from the first release on.
    QAtomicInt m_released;
};

}

class DuplicatesWindowTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // The window is shown because isVisible() on a button is true only if its window is visible
    // too. The fixed size gives the picture test the same geometry each time.
    std::unique_ptr<DuplicatesWindow> makeWindow()
    {
        auto window = std::make_unique<DuplicatesWindow>();
        window->resize(900, 500);
        window->show();
        return window;
    }

    // Gives two groups by content, one of 16-byte files and one of 5-byte files, plus a file that
    // matches nothing. The names differ in the larger group, so only the pair named a matches by
    // name. The line break in one name checks that such paths survive the way into the list.
    void makeTree()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("one/a"), "small"));
        QVERIFY(m_tree->makeFile(QStringLiteral("two/a"), "small"));
        QVERIFY(m_tree->makeFile(QStringLiteral("one/big"), "a larger content"));
        QVERIFY(m_tree->makeFile(QStringLiteral("two/new\nbig"), "a larger content"));
        QVERIFY(m_tree->makeFile(QStringLiteral("one/alone"), "unique"));
    }

    // Takes the location as text, the way a user types it, so several folders can be given with
    // semicolons. The wait would end at once on a status left from an earlier finished search, so
    // it counts on startSearch() changing the status before it returns.
    static void search(DuplicatesWindow& window, const QString& location)
    {
        window.findChild<OB::PathLineEdit*>()->setText(location);
        window.startSearch();
        QTRY_COMPARE(window.status(), SearchStatus::Finished);
    }

private slots:
    void findsTheGroupsLargestFirst()
    {
        makeTree();
        auto window = makeWindow();
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" - Find duplicate files")));
        QVERIFY(button(*window, QStringLiteral("Search"))->isVisible());
        QVERIFY(!button(*window, QStringLiteral("Abort"))->isVisible());
        window->setSearchWhere(treeDir(QString()));
        // The location is preselected, so typing replaces it.
        QVERIFY(window->findChild<OB::PathLineEdit*>()->hasSelectedText());
        // Searches with the text the window itself has put in, which shows that what
        // setSearchWhere() writes can be read back as a location.
        search(*window, window->findChild<OB::PathLineEdit*>()->originalText());
        // The 16-byte pair comes before the 5-byte pair; inside each group the paths are in order.
        QCOMPARE(shownPaths(*window), (QStringList{m_tree->path("one/big"), m_tree->path("two/new\nbig"),
                                                  m_tree->path("one/a"), m_tree->path("two/a")}));
        QCOMPARE(statusText(*window), QStringLiteral("Search finished."));
        QVERIFY(button(*window, QStringLiteral("Search"))->isVisible());
        QVERIFY(button(*window, QStringLiteral("Search"))->isDefault());
        QVERIFY(!button(*window, QStringLiteral("Abort"))->isVisible());
        // The finished thread goes.
        QTRY_VERIFY(!window->thread());
    }

    void theNameModeKeepsTheGroupsInTheirOrder()
    {
        makeTree();
        auto window = makeWindow();
        // The mode box is recognised by its entries: four of them, with name as the second. If
        // none matched, the search would stay on content and the comparison below would fail with
        // four rows instead of two.
        for (OB::LineComboBox* combo : window->findChildren<OB::LineComboBox*>()) {
            if (combo->count() == 4 && combo->itemText(1) == QStringLiteral("name"))
                combo->setCurrentIndex(1);
        }
        search(*window, m_tree->root());
        // A search by name is expected to leave the list sorted by column 0.
        QCOMPARE(window->model()->sortColumn(), 0);
        QCOMPARE(shownPaths(*window), (QStringList{m_tree->path("one/a"), m_tree->path("two/a")}));
    }

    void locationsAreCheckedBeforeTheSearch()
    {
        makeTree();
        auto window = makeWindow();
        // Two folders with an empty part between them.
        search(*window, m_tree->path("one") + QStringLiteral(";;") + m_tree->path("two"));
        // Both pairs span the two folders, so four rows show that both were searched and that the
        // empty part did no harm.
        QCOMPARE(window->model()->itemCount(), 4);

        const QString missing = m_tree->path(QStringLiteral("missing"));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // One good folder beside a missing one is not enough: the whole search is refused, no
        // thread starts, and the four rows of the search before are gone.
        window->findChild<OB::PathLineEdit*>()->setText(m_tree->path("one") + QStringLiteral(";") + missing);
        window->startSearch();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("Path \"%1\" does not exist.").arg(missing));
        QCOMPARE(window->model()->itemCount(), 0);
        QVERIFY(!window->thread());
        QCOMPARE(window->status(), SearchStatus::Finished);

        // No location is refused, not read as the whole disk.
        for (const QString& nothing : {QString(), QStringLiteral(" ; ;")}) {
            // A new answerer for each round, so that seen().first() is the dialog of this round.
            // The second text has nothing but blanks between its semicolons, which counts as no
            // location just like an empty one.
            ModalAnswerer refused;
            refused.answer(ModalAnswer::button(QStringLiteral("OK")));
            window->findChild<OB::PathLineEdit*>()->setText(nothing);
            window->startSearch();
            QVERIFY2(refused.waitUntilDone(), qPrintable(refused.failures().join('\n')));
            QCOMPARE(refused.seen().first().text,
                     QStringLiteral("Enter the folder to search in; several folders are separated by \";\"."));
            QVERIFY(!window->thread());
            QCOMPARE(window->status(), SearchStatus::Finished);
        }
    }

    // Holding Shift must make no difference to any step of the test.
    void escapeAbortsAsksOrCloses_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("plain") << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    // Goes through what Escape does in turn: it aborts a running search, asks before closing a
    // window with rows, and closes an empty one without a question.
    void escapeAbortsAsksOrCloses()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        makeTree();
        auto window = makeWindow();
        {
            // The inner scope ends the hold: its destructor lets the thread go on and waits until
            // it has ended, so the later searches run without a hook.
            HeldSearch held(*window);
            window->findChild<OB::PathLineEdit*>()->setText(m_tree->root());
            window->startSearch();
            QVERIFY(button(*window, QStringLiteral("Abort"))->isVisible());
            QVERIFY(!window->findChild<OB::PathLineEdit*>()->isEnabled());
            // Return never starts a second search while one runs.
            DuplicatesThread* running = window->thread();
            QTest::keyClick(window.get(), Qt::Key_Return);
            // The same pointer as before means that the running thread was neither replaced nor
            // dropped.
            QCOMPARE(window->thread(), running);
            QTest::keyClick(window.get(), Qt::Key_Escape, modifiers);
            // The status changes at once, although the thread is still held at its first file. The
            // text is checked after the hold is over.
            QCOMPARE(window->status(), SearchStatus::Aborted);
        }
        QTRY_COMPARE(statusText(*window), QStringLiteral("Search aborted."));
        QVERIFY(button(*window, QStringLiteral("Search"))->isVisible());

        // Rows from a finished search: the question comes first.
        search(*window, m_tree->root());
        // With an empty list Escape would close the window without asking, and the answerers below
        // would wait for a dialog that does not come.
        QVERIFY(window->model()->itemCount() > 0);
        {
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
            QTest::keyClick(window.get(), Qt::Key_Escape, modifiers);
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QCOMPARE(answerer.seen().first().text, QStringLiteral("Close the window?"));
            QVERIFY(window->isVisible());
        }
        {
            // After Yes the window is only hidden; the unique_ptr still owns it, so it can be
            // asked whether it is visible.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QDialogButtonBox::Yes));
            QTest::keyClick(window.get(), Qt::Key_Escape, modifiers);
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QVERIFY(!window->isVisible());
        }

        // An empty list closes at once.
        auto empty = makeWindow();
        QTest::keyClick(empty.get(), Qt::Key_Escape, modifiers);
        QVERIFY(!empty->isVisible());
    }

    void returnInTheLocationStartsASearch()
    {
        makeTree();
        auto window = makeWindow();
        auto* edit = window->findChild<OB::PathLineEdit*>();
        edit->setText(m_tree->root());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        // A search this small may already be over here, so both states are accepted. Four rows at
        // the end prove that it ran.
        QVERIFY(window->status() == SearchStatus::Searching || window->status() == SearchStatus::Finished);
        QTRY_COMPARE(window->status(), SearchStatus::Finished);
        QCOMPARE(window->model()->itemCount(), 4);
    }

    // The first Return takes the folder typed, not a longer sibling listed
    // before it; the next one searches there.
    void returnTakesTheFolderTyped()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a/one"), "same"));
        QVERIFY(m_tree->makeFile(QStringLiteral("a/two"), "same"));
        // Makes fourteen siblings, ab to ao, whose names all begin with the typed a. Their files
        // are all equal, so a search in the parent folder by mistake would add a large group to
        // the list.
        for (char c = 'b'; c <= 'o'; ++c)
            QVERIFY(m_tree->makeFile(QStringLiteral("a") + QLatin1Char(c) + QStringLiteral("/x"), "other"));
        auto window = makeWindow();
        auto* edit = window->findChild<OB::PathLineEdit*>();
        auto* completer = edit->findChild<OB::PathCompleter*>();
        QVERIFY(completer);
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, m_tree->path(QStringLiteral("a")));
        // The listing arrives asynchronously and the popup opens after it. A Return sent earlier
        // would miss the popup and go through the other path.
        QTRY_VERIFY(!completer->model()->isWaitingForListing());
        QTRY_VERIFY(completer->popup()->isVisible());
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        // The slash shows that the first Return completed the folder a itself and not ab.
        QCOMPARE(edit->text(), m_tree->path(QStringLiteral("a")) + QLatin1Char('/'));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(window->status(), SearchStatus::Finished);
        QCOMPARE(shownPaths(*window), (QStringList{m_tree->path("a/one"), m_tree->path("a/two")}));
    }

    // The change is made to two/a between the search and the deletion; asked is the first line of
    // the dialog that must follow.
    void deletingChecksEachFileAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("toTrash");
        QTest::addColumn<QString>("asked");
        const QString changed = QStringLiteral("The item has changed since it was found.");
        // The new bytes have the same length and the times are put back, so neither the size nor
        // the modification time gives the edit away.
        QTest::newRow("edited, time put back") << "edited" << false << changed;
        QTest::newRow("replaced by an equal file") << "replaced" << false << changed;
        QTest::newRow("removed") << "removed" << false << "Item does not exist.";
        QTest::newRow("edited, time put back, to the trash") << "edited" << true << changed;
    }

    // A file changed, replaced or removed since it was grouped is not deleted
    // (nor moved to the trash) from the list: the user is told, the file
    // stays as it is now, and the list no longer shows it as a duplicate. The
    // unchanged file chosen with it goes; a group left with one file leaves
    // the list, the untouched group stays.
    void deletingChecksEachFileAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, toTrash);
        QFETCH(QString, asked);
        makeTree();
        // A third copy makes a group of three, so an unchanged copy remains for one/a when it is
        // deleted.
        QVERIFY(m_tree->makeFile(QStringLiteral("three/a"), "small"));
        auto window = makeWindow();
        search(*window, m_tree->root());
        QCOMPARE(shownPaths(*window), (QStringList{m_tree->path("one/big"), m_tree->path("two/new\nbig"),
                                                  m_tree->path("one/a"), m_tree->path("three/a"),
                                                  m_tree->path("two/a")}));

        // After the search, before the deletion.
        if (change == QLatin1String("edited"))
            QVERIFY(m_tree->rewriteKeepingTimes(QStringLiteral("two/a"), "SMALL"));
        else if (change == QLatin1String("replaced"))
            QVERIFY(m_tree->rewriteKeepingTimes(QStringLiteral("two/a"), "small", true));
        else
            QVERIFY(QFile::remove(m_tree->path(QStringLiteral("two/a"))));
        // Read after the change, since the file has to stay as it is now, not as the search found
        // it. In the removed case there is nothing to read.
        const QByteArray now = m_tree->exists(QStringLiteral("two/a")) ? m_tree->read(QStringLiteral("two/a")) : QByteArray();

        // The tasks run under a task manager, as the main window's.
        QWidget taskArea;
        new QHBoxLayout(&taskArea);
        OB::TaskManager manager(&taskArea, nullptr);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("Skip")));
        // Both files go into one deletion. Only two/a has changed, so exactly one question is
        // expected, and skipping it must not hold back one/a.
        window->listView()->operations()->doDeleteItems({Path::fromString(m_tree->path("one/a"), false),
                                                         Path::fromString(m_tree->path("two/a"), false)},
                                                        toTrash);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 1);
        // Only the first line is compared, so the rest of the dialog text does not matter.
        QCOMPARE(answerer.seen().first().text.section(QLatin1Char('\n'), 0, 0), asked);
        // The deletion goes on in a task after the dialog is answered, so the files are checked
        // only when no task is left.
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);

        QVERIFY(!m_tree->exists(QStringLiteral("one/a")));
        QCOMPARE(m_tree->exists(QStringLiteral("two/a")), change != QLatin1String("removed"));
        if (change != QLatin1String("removed"))
            QCOMPARE(m_tree->read(QStringLiteral("two/a")), now);
        QCOMPARE(m_tree->read(QStringLiteral("three/a")), QByteArray("small"));
        // Of the group of three, one/a was deleted and two/a no longer counts. That leaves three/a
        // alone, which is no group, so only the larger pair stays.
        QTRY_COMPARE(shownPaths(*window), (QStringList{m_tree->path("one/big"), m_tree->path("two/new\nbig")}));
    }

    // An empty asked means that no dialog may appear. gone lists the files the deletion must
    // remove, shown the rows of the small group that remain.
    void deletingWaitsForTheCopyThatStays_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("toTrash");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("shown");
        const QString copyChanged = QStringLiteral("The copy that is kept is no longer the same as when it was found.");
        // two/a is the copy that stays; the chosen pair stays grouped.
        const QStringList keepingTwo{"one/a", "three/a"};
        // Has the same names as keepingTwo but another role: these are the rows left in the list
        // after both files were skipped and two/a dropped out.
        const QStringList chosenPair{"one/a", "three/a"};
        QTest::newRow("kept copy edited, time put back")
            << keepingTwo << "edited" << false << copyChanged << QStringList() << chosenPair;
        QTest::newRow("kept copy replaced by an equal file")
            << keepingTwo << "replaced" << false << copyChanged << QStringList() << chosenPair;
        QTest::newRow("kept copy removed")
            << keepingTwo << "removed" << false << copyChanged << QStringList() << chosenPair;
        QTest::newRow("kept copy edited, to the trash")
            << keepingTwo << "edited" << true << copyChanged << QStringList() << chosenPair;
        // Making the second name moves the first's change time: its own
        // question comes first.
        QTest::newRow("kept copy now a hard link of a chosen file")
            << keepingTwo << "linked" << false << "The item has changed since it was found." << QStringList()
            << QStringList();
        // Only one/a is chosen, so two copies stay. three/a is still as it was found, and that is
        // enough to delete one/a without a question, even though two/a was edited.
        QTest::newRow("one kept copy edited, another as found")
            << QStringList{"one/a"} << "edited" << false << QString() << QStringList{"one/a"}
            << QStringList{"three/a", "two/a"};
        // No copy is meant to stay, so there is none to check, and all three files go without a
        // question.
        QTest::newRow("the whole group, on purpose")
            << QStringList{"one/a", "two/a", "three/a"} << QString() << false << QString()
            << QStringList{"one/a", "two/a", "three/a"} << QStringList();
    }

    // A file goes from the list for the copy of it that stays: while no file
    // of its group that is not chosen with it is still as it was found (and
    // another file than it), it is not deleted but asked about; the copy
    // that no longer is leaves the list, and so does a group left with one
    // file. Choosing a whole group deletes it, as asked.
    void deletingWaitsForTheCopyThatStays()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, change);
        QFETCH(bool, toTrash);
        QFETCH(QString, asked);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, shown);
        makeTree();
        QVERIFY(m_tree->makeFile(QStringLiteral("three/a"), "small"));
        auto window = makeWindow();
        search(*window, m_tree->root());
        QCOMPARE(shownPaths(*window), (QStringList{m_tree->path("one/big"), m_tree->path("two/new\nbig"),
                                                  m_tree->path("one/a"), m_tree->path("three/a"),
                                                  m_tree->path("two/a")}));

        // After the search, before the deletion, to the copy that stays.
        const QString kept = QStringLiteral("two/a");
        if (change == QLatin1String("edited")) {
            QVERIFY(m_tree->rewriteKeepingTimes(kept, "SMALL"));
        } else if (change == QLatin1String("replaced")) {
            QVERIFY(m_tree->rewriteKeepingTimes(kept, "small", true));
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(m_tree->path(kept)));
        } else if (change == QLatin1String("linked")) {
            const QByteArray link = QFile::encodeName(m_tree->path(kept));
            // link() fails if the new name already exists, so the link is made under a spare name
            // and then renamed over two/a. Afterwards one/a and two/a are two names of one file,
            // and deleting one would leave no independent copy.
            QCOMPARE(::link(QFile::encodeName(m_tree->path(QStringLiteral("one/a"))).constData(),
                            (link + ".new").constData()),
                     0);
            QCOMPARE(::rename((link + ".new").constData(), link.constData()), 0);
        }
        // The contents as they stand after the change and before the deletion, so the check below
        // notices any file that the deletion itself altered.
        QHash<QString, QByteArray> before;
        for (const QString& name : {QStringLiteral("one/a"), QStringLiteral("two/a"), QStringLiteral("three/a")})
            before.insert(name, m_tree->exists(name) ? m_tree->read(name) : QByteArray());

        QWidget taskArea;
        new QHBoxLayout(&taskArea);
        OB::TaskManager manager(&taskArea, nullptr);
        ModalAnswerer answerer;
        // Skip all, because both chosen files meet a question when their copy is not as found; one
        // answer has to cover the two.
        if (!asked.isEmpty())
            answerer.answer(ModalAnswer::button(QStringLiteral("Skip all")));
        OB::Paths paths;
        for (const QString& name : chosen)
            paths << Path::fromString(m_tree->path(name), false);
        window->listView()->operations()->doDeleteItems(paths, toTrash);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // The dialogs are counted only after the last task has ended, since a running task could
        // still open another one.
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);
        QCOMPARE(answerer.seen().size(), asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty())
            QCOMPARE(answerer.seen().first().text.section(QLatin1Char('\n'), 0, 0), asked);

        for (auto file = before.cbegin(); file != before.cend(); ++file) {
            // In the removed case two/a is missing because the test took it away, not because the
            // deletion did.
            if (gone.contains(file.key()) || (change == QLatin1String("removed") && file.key() == kept)) {
                QVERIFY2(!m_tree->exists(file.key()), qPrintable(file.key()));
            } else {
                QVERIFY2(m_tree->exists(file.key()), qPrintable(file.key()));
                QCOMPARE(m_tree->read(file.key()), file.value());
            }
        }
        // The larger pair is not touched by any row and stays on top. The names in shown follow in
        // the order of the list.
        QStringList expected{m_tree->path("one/big"), m_tree->path("two/new\nbig")};
        for (const QString& name : shown)
            expected << m_tree->path(name);
        QTRY_COMPARE(shownPaths(*window), expected);
    }

    void looksRight_data() { OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}); }

    void looksRight()
    {
        // The macro also provides look, which is handed to keepGrab() below.
        OB_TAKE_LOOK();
        makeTree();
        auto window = makeWindow();
        search(*window, m_tree->root());
        // Layout changes are posted as events and may still be waiting after the search. They are
        // delivered now, so that the picture and the check of the widgets see the final geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(window->grab(), QStringLiteral("duplicates"), look));
        // The list names widgets that reach outside the window, so it has to be empty at each font
        // size and scale.
        QCOMPARE(OB::Test::widgetsOutside(*window), QStringList());
    }
};

OB_GUI_TEST_MAIN(DuplicatesWindowTest)

#include "tst_duplicateswindow.moc"
