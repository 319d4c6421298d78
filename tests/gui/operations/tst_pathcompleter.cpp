/*
 * Exercises completion of paths typed into a line edit: which rows the popup offers and which one
 * is current, where it appears, what its keys do, and how Ctrl with Backspace or Delete cuts the
 * text. A test attaches a PathCompleter to the shared edit, types into it, and waits until the
 * model no longer expects a folder listing before it reads rows, since folders are listed on
 * another thread. ServiceThreadHold stops that thread to keep a listing from arriving, and
 * KeyRecorder shows which keys the completer let through. The folders come from a temporary tree
 * extended in initFunction().
 */
#include "core/tasks/coreobjects.h"
#include "gui/app/mainwindow.h"
#include "gui/operations/pathcompleter.h"

#include "fakemainwindow.h"
#include "guitestmain.h"
#include "pathcompletiontesting.h"
#include "tasktesting.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QWindow>

#include <algorithm>
#include <memory>

using namespace OB;
using namespace OB::Test;

namespace {

// Holds the shared service thread, where folders are listed for completion,
// while it lives.
class ServiceThreadHold
{
public:
    // Only queues the block and returns at once; the thread may still be busy with earlier work,
    // so a test has to call isHolding() before it relies on the hold. Must not be used on the
    // service thread itself, which would then wait for itself.
    ServiceThreadHold()
        : m_blocker(new QObject)
    {
        // The object has no parent, as moveToThread() requires, and serves only as an address for
        // calls that are to run on the service thread.
        m_blocker->moveToThread(CoreObjects::serviceThread());
        QMetaObject::invokeMethod(m_blocker, [this] { m_checkpoint.arriveAndWait(); }, Qt::QueuedConnection);
    }
    ~ServiceThreadHold()
    {
        // Let go before the blocking call below: that call is queued behind the waiting one, so in
        // the other order both threads would wait for each other.
        m_checkpoint.letGo();
        // Past the checkpoint before it goes.
        QMetaObject::invokeMethod(m_blocker, [] {}, Qt::BlockingQueuedConnection);
        // The object lives on the service thread, so its deletion is left to that thread's event
        // loop.
        m_blocker->deleteLater();
    }
    ServiceThreadHold(const ServiceThreadHold&) = delete;
    ServiceThreadHold& operator=(const ServiceThreadHold&) = delete;

    // Waits until the service thread has reached the checkpoint; from then on it handles nothing
    // else until the hold is destroyed.
    bool isHolding() { return m_checkpoint.waitForArrival(); }

private:
    Checkpoint m_checkpoint;
    QObject* m_blocker;
};

// Counts presses of one key that reach it as an event filter, and passes every event on.
struct KeyRecorder : QObject
{
    explicit KeyRecorder(int key) : key(key) {}
    const int key;
    int keys = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Adds 1 for a press of the watched key and 0 otherwise; key() is read only once the type
        // shows that the event is a key event.
        keys += event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key;
        return false;
    }
};

}

class TestPathCompleter : public OB::Test::TreeGuiTest
{
    Q_OBJECT

protected:
    void initFunction() override
    {
        m_window = std::make_unique<MainWindow>();
        TreeGuiTest::initFunction();
        // "blob", "clone" and "local" all contain "lo", but only "local" starts with it, which
        // separates matching a name from choosing the current row.
        for (const char* dir : {"three/a", "three/b", "sub/blob", "sub/clone", "sub/local"})
            QVERIFY(m_tree->makeDir(QString::fromUtf8(dir)));
        // Padded to two digits, d00 to d24, so "many/d" matches 25 folders, "many/d0" ten and
        // "many/d15" one.
        for (int i = 0; i < 25; ++i)
            QVERIFY(m_tree->makeDir(QStringLiteral("many/d%1").arg(i, 2, 10, QLatin1Char('0'))));
        // Row counts are compared exactly, so bookmarks and drives are emptied to keep them from
        // adding any.
        clearBookmarks();
        setDrives({});
        FakeMainWindow::setCurrentDir(dirPath(m_tree->root()));
        m_edit = std::make_unique<QLineEdit>();
        // The popup is compared with the edit's width and lower edge, so the edit gets a fixed
        // size and is shown before any test types.
        m_edit->resize(300, m_edit->sizeHint().height());
        m_edit->show();
    }

    void cleanupFunction() override
    {
        // The edit goes before the main window, and the tree last, once nothing here uses it.
        m_edit.reset();
        m_window.reset();
        TreeGuiTest::cleanupFunction();
    }

    QString tmp(const QString& rel) const { return m_tree->path(rel); }

private slots:
    void popupHeight_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("visibleRows");
        QTest::newRow("3 rows") << "three/" << 3 << 3;
        QTest::newRow("25 rows") << "many/d" << 25 << 10;
    }

    void popupHeight()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QFETCH(int, visibleRows);
        // Lives on the stack although the edit is its parent; it is destroyed when the test
        // returns, before cleanupFunction() deletes the edit, so it is not deleted twice.
        PathCompleter completer(false, m_edit.get());
        m_edit->setFocus();
        QTest::keyClicks(m_edit.get(), tmp(typed));
        QTRY_VERIFY(!completer.model()->isWaitingForListing());
        QVERIFY(completer.popup()->isVisible());
        QCOMPARE(completer.model()->rowCount(), rows);
        // The height follows the visible rows, not all of them: with rows 20 pixels high, 25
        // matches give 10 * 20 + 6 = 206, and 3 give 66.
        QCOMPARE(completer.popup()->height(), completer.view()->sizeHintForRow(0) * visibleRows + 6);
        QCOMPARE(completer.popup()->width(), m_edit->width());
        QCOMPARE(completer.popup()->pos(), m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    }

    void currentRowStartsWithTheNamePart()
    {
        PathCompleter completer(false, m_edit.get());
        QTest::keyClicks(m_edit.get(), tmp(QStringLiteral("sub/lo")));
        QTRY_VERIFY(!completer.model()->isWaitingForListing());
        // All three folders in "sub" match "lo" anywhere in the name, but the current row is the
        // one that begins with it.
        QCOMPARE(completer.model()->rowCount(), 3);
        QCOMPARE(completer.model()->path(completer.view()->currentIndex().row()).name(), QStringLiteral("local"));

        // Two backspaces turn "sub/zz" into "sub/", and the "o" makes it "sub/o". All three names
        // contain an "o" but none starts with one, so the first row is current.
        m_edit->setText(tmp(QStringLiteral("sub/zz")));
        QTest::keyClick(m_edit.get(), Qt::Key_Backspace);
        QTest::keyClick(m_edit.get(), Qt::Key_Backspace);
        QTest::keyClicks(m_edit.get(), QStringLiteral("o"));
        QCOMPARE(completer.view()->currentIndex().row(), 0);
    }

    // A name equal to the typed word wins over the siblings that only start
    // with it, whatever the listing order; one equal in case over one equal
    // but for case.
    void theNameTypedWinsOverLongerOnes_data()
    {
        QTest::addColumn<QStringList>("siblings"); // made in this order
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");
        // Fifteen names, "a" and then "ab" to "ao"; made in both directions so that the order of
        // creation cannot decide the result.
        QStringList prefixed{QStringLiteral("a")};
        for (char c = 'b'; c <= 'o'; ++c)
            prefixed.append(QStringLiteral("a") + QLatin1Char(c));
        QStringList reversed = prefixed;
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("made first") << prefixed << "a" << "a";
        QTest::newRow("made last") << reversed << "a" << "a";
        QTest::newRow("other case") << prefixed << "A" << "a";
        // An empty last column means that no sibling equals the typed word.
        QTest::newRow("only longer ones") << QStringList{"ab", "ac"} << "a" << "";
        // Needs a file system that tells case apart, as "ab", "Ab" and "AB" have to exist side by
        // side.
        QTest::newRow("same case first") << QStringList{"ab", "Ab", "AB", "a"} << "Ab" << "Ab";
    }

    void theNameTypedWinsOverLongerOnes()
    {
        QFETCH(QStringList, siblings);
        QFETCH(QString, typed);
        QFETCH(QString, current);
        for (const QString& name : siblings)
            QVERIFY(m_tree->makeDir(QStringLiteral("prefix/") + name));
        PathCompleter completer(false, m_edit.get());
        QSignalSpy activated(&completer, &PathCompleter::pathActivated);
        QTest::keyClicks(m_edit.get(), tmp(QStringLiteral("prefix/")) + typed);
        QTRY_VERIFY(!completer.model()->isWaitingForListing());
        QVERIFY(completer.popup()->isVisible());
        const QString chosen = completer.model()->path(completer.view()->currentIndex().row()).name();
        if (current.isEmpty()) {
            // The first in listing order that starts with it.
            QVERIFY(chosen.startsWith(typed, Qt::CaseInsensitive));
            QCOMPARE(completer.view()->currentIndex().row(), 0);
            return;
        }
        QCOMPARE(chosen, current);
        QTest::keyClick(completer.popup(), Qt::Key_Return);
        // The name is written as it is on disk, not as typed: typing "A" in the "other case" row
        // ends in "prefix/a/".
        QCOMPARE(m_edit->text(), tmp(QStringLiteral("prefix/")) + current + QLatin1Char('/'));
        QCOMPARE(activated.size(), 1);
    }

    void activationWritesThePath()
    {
        PathCompleter completer(false, m_edit.get());
        QSignalSpy activated(&completer, &PathCompleter::pathActivated);
        QTest::keyClicks(m_edit.get(), tmp(QStringLiteral("sub/loc")));
        QTRY_VERIFY(!completer.model()->isWaitingForListing());
        QTest::keyClick(completer.popup(), Qt::Key_Return);
        // A completed folder ends in a separator, so typing can go on with its contents; the
        // signal carries the same text as the edit.
        const QString expected = tmp(QStringLiteral("sub/local")) + QLatin1Char('/');
        QCOMPARE(m_edit->text(), expected);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toString(), expected);
        QVERIFY(!completer.popup()->isVisible());
    }

    void searchRow()
    {
        // The typed "clo" has no folder part, so it is looked up in the current folder, where
        // "clone" matches.
        FakeMainWindow::setCurrentDir(dirPath(tmp(QStringLiteral("sub"))));
        PathCompleter completer(true, m_edit.get());
        QSignalSpy activated(&completer, &PathCompleter::pathActivated);
        QSignalSpy search(&completer, &PathCompleter::searchRequested);
        QTest::keyClicks(m_edit.get(), QStringLiteral("clo"));
        QTRY_VERIFY(!completer.model()->isWaitingForListing());
        // The search row comes last; at least one path row has to stand before it, or the test
        // would not show that the two are told apart.
        const int last = completer.model()->rowCount() - 1;
        QVERIFY(last >= 1);
        completer.view()->setCurrentIndex(completer.model()->index(last));

        // Completing the search row would write its empty path over the term.
        completer.complete();
        QCOMPARE(m_edit->text(), QStringLiteral("clo"));

        // Return on the search row hands over the typed term and nothing else: no path is
        // activated, the text stays, and the popup remains open, unlike after a path row.
        QTest::keyClick(completer.popup(), Qt::Key_Return);
        QCOMPARE(search.size(), 1);
        QCOMPARE(search.at(0).at(0).toString(), QStringLiteral("clo"));
        QCOMPARE(activated.size(), 0);
        QVERIFY(completer.popup()->isVisible());
        QCOMPARE(m_edit->text(), QStringLiteral("clo"));
    }

    void popupKeys()
    {
        PathCompleter completer(false, m_edit.get());
        QTest::keyClicks(m_edit.get(), tmp(QStringLiteral("many/d0")));
        QTRY_VERIFY(!completer.model()->isWaitingForListing());
        QCOMPARE(completer.view()->currentIndex().row(), 0);
        // From d00 to d01, so the key below completes a row other than the first.
        QTest::keyClick(completer.popup(), Qt::Key_Down);
        QCOMPARE(completer.view()->currentIndex().row(), 1);
        // Right at the end of the text completes the current row.
        QTest::keyClick(completer.popup(), Qt::Key_Right);
        QTRY_VERIFY(!completer.model()->isWaitingForListing());
        QCOMPARE(m_edit->text(), completer.model()->path(0).toFormattedPath());
        QVERIFY(m_edit->text().endsWith(QLatin1String("/d01/")) || m_edit->text().endsWith(QLatin1String("/")));
        // Characters typed into the popup go to the edit.
        m_edit->setText(tmp(QStringLiteral("many/d1")));
        QTest::keyClick(completer.popup(), Qt::Key_5);
        QCOMPARE(m_edit->text(), tmp(QStringLiteral("many/d15")));
        // Only d15 is left. No wait is needed, as "many" was already listed earlier in this test.
        QCOMPARE(completer.model()->rowCount(), 1);
        QTest::keyClick(completer.popup(), Qt::Key_Escape);
        QVERIFY(!completer.popup()->isVisible());
        // Up or Down in the edit opens the hidden popup.
        QTest::keyClick(m_edit.get(), Qt::Key_Down);
        QVERIFY(completer.popup()->isVisible());
    }

    // The rows of a folder listed after the key show in the popup when they
    // come; once the popup was closed (the edit lost the focus), they stay
    // out of sight.
    void rowsThatComeLater()
    {
        PathCompleter completer(false, m_edit.get());
        QTest::keyClicks(m_edit.get(), tmp(QStringLiteral("three/")));
        QVERIFY(!completer.popup()->isVisible());
        QTRY_VERIFY(completer.popup()->isVisible());
        QCOMPARE(completer.model()->rowCount(), 3);

        m_edit->clear();
        // Closing before the event loop runs again means the rows of "sub" arrive at a closed
        // popup. The model still takes them, all three names containing an "l", but must not show
        // them.
        QTest::keyClicks(m_edit.get(), tmp(QStringLiteral("sub/l")));
        completer.close();
        QTRY_VERIFY(!completer.model()->isWaitingForListing());
        QCOMPARE(completer.model()->rowCount(), 3);
        QVERIFY(!completer.popup()->isVisible());
    }

    // The popup hides while the rows of a folder are on their way; a key the
    // window system sent to it just before goes on to the edit instead of
    // being lost (on a slow machine "/tmp" arrived as "/tp").
    void keysSentToTheHiddenPopupReachTheEdit()
    {
        PathCompleter completer(false, m_edit.get());
        m_edit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_edit.get()));
        m_edit->setFocus();
        QTest::keyClicks(m_edit.get(), tmp(QStringLiteral("three")));
        QTRY_VERIFY(completer.popup()->isVisible());
        // The keys below are sent to the native window, the way the window system delivers them,
        // and not to the widget. That window exists once the popup has been shown, hence the wait
        // above.
        QWindow* popupWindow = completer.popup()->windowHandle();
        QVERIFY(popupWindow);

        // The listing of the folder typed next cannot come meanwhile.
        {
            ServiceThreadHold hold;
            QVERIFY(hold.isHolding());
            // Going from "three" to "three/" asks for the contents of another folder. The held
            // thread cannot list it, so the popup is hidden for certain when the "a" is sent.
            QTest::keyClick(popupWindow, '/');
            QVERIFY(completer.model()->isWaitingForListing());
            QVERIFY(!completer.popup()->isVisible());
            QTest::keyClick(popupWindow, 'a');
            QCOMPARE(m_edit->text(), tmp(QStringLiteral("three/a")));
        }
        // The block above has ended the hold, so the listing can arrive now; waiting inside it
        // would only time out.
        QTRY_VERIFY(completer.popup()->isVisible());
        QCOMPARE(completer.model()->path(completer.view()->currentIndex().row()).name(), QStringLiteral("a"));
    }

    void deleteKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("selectionStart");   // -1: no selection
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");

        const int ctrl = Qt::ControlModifier;
        const int back = Qt::Key_Backspace;
        const int del = Qt::Key_Delete;
        // The cursor stands after the final separator, at 16. That separator is skipped, so the
        // whole of "docs/" goes and not just the slash.
        QTest::newRow("folder") << "/home/user/docs/" << 16 << -1 << back << ctrl << "/home/user/";
        QTest::newRow("name") << "/home/user/do" << 13 << -1 << back << ctrl << "/home/user/";
        QTest::newRow("no separator") << "docs" << 4 << -1 << back << ctrl << "";
        QTest::newRow("root") << "/" << 1 << -1 << back << ctrl << "";
        QTest::newRow("to end") << "/home/user" << 3 << -1 << del << ctrl << "/ho";
        // The selection covers 2 to 8, "ome/us". The text is cut from the selection's start,
        // leaving "/h"; a cut from the cursor at 8 would leave "/home/us".
        QTest::newRow("from selection") << "/home/user" << 8 << 2 << del << ctrl << "/h";
        // With a further modifier the key is not the completer's and has to reach the edit. The
        // modifier values are separate bits, so adding them equals combining them.
        QTest::newRow("shift backspace") << "/home/user" << 10 << -1 << back << ctrl + int(Qt::ShiftModifier)
                                         << "/home/";
        QTest::newRow("alt delete") << "/home/user" << 3 << -1 << del << ctrl + int(Qt::AltModifier)
                                    << "/hoe/user";
    }

    void deleteKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, selectionStart);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        // Filters run last-installed first: this one sees what the completer let through.
        KeyRecorder recorder(key);
        m_edit->installEventFilter(&recorder);
        PathCompleter completer(false, m_edit.get());
        QSignalSpy edited(m_edit.get(), &QLineEdit::textEdited);
        // Setting the text from code does not emit textEdited, so the spy counts only what the key
        // does.
        m_edit->setText(text);
        // The selection is made from its start towards the cursor, so the cursor ends up at the
        // given column in both branches.
        if (selectionStart >= 0)
            m_edit->setSelection(selectionStart, cursor - selectionStart);
        else
            m_edit->setCursorPosition(cursor);
        QTest::keyClick(m_edit.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const bool ours = modifiers == Qt::ControlModifier;
        // With Ctrl alone the completer consumes the press and the recorder sees none; otherwise
        // it sees exactly one.
        QCOMPARE(recorder.keys, ours ? 0 : 1);
        if (ours) {
            QCOMPARE(m_edit->text(), expected);
            // A cut made by the completer has to announce itself like typing, with one textEdited,
            // and with none if the text stays the same.
            QCOMPARE(edited.size(), text == expected ? 0 : 1);
        }
    }

private:
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QLineEdit> m_edit;
};

// The class is declared in a source file with Q_OBJECT, so the generated moc code has to be
// included at the end, after the class is complete.
OB_GUI_TEST_MAIN(TestPathCompleter)
#include "tst_pathcompleter.moc"
