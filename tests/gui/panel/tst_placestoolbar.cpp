/*
 * Checks the row of bookmark and drive buttons: which ones it shows and in what order, when it
 * rebuilds, and what a click, a menu entry or a drop on a button does. The setup replaces the
 * drives and bookmarks with fixed lists and makes the bar the window's central widget, beside two
 * hidden panels that receive the folder changes. A change of those lists or of the preferences
 * replaces the buttons at once and deletes the old ones later. Tests therefore look buttons up
 * again by text after a change, and run the deferred deletions by hand to see them go.
 */
#include "gui/panel/placestoolbar.h"

#include "core/paths/objectutils.h"
#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/bookmarkeditdialog.h"
#include "gui/operations/bookmarkspreferences.h"
#include "gui/operations/pathlineedit.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/tasks/taskmanager.h"

#include "fakemainwindow.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "openwindows.h"
#include "placestesting.h"
#include "temptree.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <memory>

using OB::Path;
using OB::PlacesToolBar;
using OB::PlacesToolButton;
using OB::Test::makeBookmark;
using OB::Test::makeDrive;

namespace {

// Each button as "text", with "(drive)" for a drive and "(off)" when disabled.
QStringList describe(const PlacesToolBar& bar)
{
    // Reads the buttons in the bar's order, so a comparison covers order, kind and state together.
    QStringList shown;
    for (PlacesToolButton* button : bar.buttons()) {
        QString text = button->text();
        // A button of neither known kind gets "(?)", which no expected list contains, so it fails
        // the comparison.
        if (qobject_cast<OB::DriveButton*>(button))
            text += QStringLiteral(" (drive)");
        else if (!qobject_cast<OB::BookmarkButton*>(button))
            text += QStringLiteral(" (?)");
        // Added after the kind, so an unavailable drive reads "CD (drive) (off)".
        if (!button->isEnabled())
            text += QStringLiteral(" (off)");
        shown.append(text);
    }
    return shown;
}

// A separator becomes "-", so a comparison also covers how the entries are grouped.
QStringList menuEntries(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Runs the entry's action without opening the menu, so no event loop blocks the test. A missing
// entry is a failure and not a silent no-op.
void trigger(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry ") + text));
}

}

class TestPlacesToolBar : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->makeDir(QStringLiteral("music")));
        QVERIFY(m_tree->makeDir(QStringLiteral("docs")));
        // One drive with a name, one without, and one that is unavailable. The unnamed one is
        // shown as "usb", after the last part of its path.
        OB::Test::replaceDrives({makeDrive(QStringLiteral("/"), QStringLiteral("System"), true),
                                 makeDrive(QStringLiteral("/media/usb"), QString(), true),
                                 makeDrive(QStringLiteral("/media/cd"), QStringLiteral("CD"), false)});
        // Root has the path of the System drive, so it gets no button of its own but still holds
        // index 1 in the list. Docs is at index 2, which the calls of move(2, 0) rely on.
        OB::Test::replaceBookmarks({makeBookmark(QStringLiteral("Music"), m_tree->path(QStringLiteral("music"))),
                                    makeBookmark(QStringLiteral("Root"), QStringLiteral("/")),
                                    makeBookmark(QStringLiteral("Docs"), m_tree->path(QStringLiteral("docs")))});
        m_mainWindow = std::make_unique<OB::MainWindow>();
        // The window's own content, its workspace included, stays alive but
        // hidden: the window keeps using its workspace.
        QWidget* content = m_mainWindow->takeCentralWidget();
        // takeCentralWidget() gives up the window's ownership; the new parent restores it, so the
        // content is deleted with the window.
        content->setParent(m_mainWindow.get());
        content->hide();
        m_bar = new PlacesToolBar(m_mainWindow.get(), m_mainWindow.get());
        // The window owns the bar from here on, and m_bar is a plain pointer to it.
        m_mainWindow->setCentralWidget(m_bar);
        // The test's panels, kept by the window.
        m_left = new OB::DirListPanel(nullptr, m_mainWindow.get());
        m_right = new OB::DirListPanel(nullptr, m_mainWindow.get());
        // The panels are children of the window without a place in its layout. Unless hidden
        // explicitly they would appear with it, on top of the bar.
        m_left->hide();
        m_right->hide();
        // The tree's root is the folder of no place on the bar, so going to a place is visible as
        // a change in either panel.
        m_left->setCurrentDir(Path::fromString(m_tree->root(), true));
        m_right->setCurrentDir(Path::fromString(m_tree->root(), true));
        OB::Test::FakeMainWindow::setPanels(m_left, m_right);
    }

    void cleanupFunction() override
    {
        // Preferences outlive the window, so what a test changed has to be set back for the next
        // one.
        OB::Preferences::drivesBeforeBookmarks.setValue(false);
        OB::CorePreferences::hideUnavailableDrives.setValue(false);
        OB::Preferences::askBeforeDrop.setValue(true);
        // The window goes first, with the bar and the panels it owns, before the folders they
        // refer to are removed.
        m_mainWindow.reset();
        m_tree.reset();
    }

    // Finds a button of the present row by its exact text, null if there is none. The result is
    // good until the next rebuild.
    PlacesToolButton* button(const QString& text) const
    {
        for (PlacesToolButton* button : m_bar->buttons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<OB::MainWindow> m_mainWindow;
    // This and the two pointers below are owned by the window and become invalid when
    // cleanupFunction() resets it.
    PlacesToolBar* m_bar = nullptr;
    OB::DirListPanel* m_left = nullptr;
    OB::DirListPanel* m_right = nullptr;

private slots:
    // Bookmarks then drives unless the preference says drives first; a "/"
    // bookmark has its drive's button; unavailable drives hidden or disabled.
    void buttons_data()
    {
        QTest::addColumn<bool>("drivesFirst");
        QTest::addColumn<bool>("hideUnavailable");
        QTest::addColumn<QStringList>("expected");
        const QStringList bookmarks{"Music", "Docs"};
        const QStringList drives{"System (drive)", "usb (drive)", "CD (drive) (off)"};
        // Gives Music, Docs, System, usb, CD. The bookmark Root is missing from the expected names
        // because the System button stands for it.
        QTest::newRow("default") << false << false << bookmarks + drives;
        QTest::newRow("drives first") << true << false << drives + bookmarks;
        // mid(0, 2) keeps System and usb and leaves out CD, the one drive that is not available.
        QTest::newRow("unavailable hidden") << false << true << bookmarks + drives.mid(0, 2);
    }

    void buttons()
    {
        QFETCH(bool, drivesFirst);
        QFETCH(bool, hideUnavailable);
        QFETCH(QStringList, expected);

        OB::Preferences::drivesBeforeBookmarks.setValue(drivesFirst);
        OB::CorePreferences::hideUnavailableDrives.setValue(hideUnavailable);
        // The preferences page announces its edits.
        emit OB::Preferences::instance()->changed();
        // Compared straight after the signal: the bar has to rebuild inside the emit, not at a
        // later event.
        QCOMPARE(describe(*m_bar), expected);

        for (PlacesToolButton* button : m_bar->buttons()) {
            // The folder is also stored as a property of the button, where code that knows just a
            // QObject can read it. Both must name the same folder.
            QCOMPARE(OB::ObjectUtils::dirPathFromObjectProperty(button), button->path());
            QVERIFY(button->property("noMinWidth").toBool());
            // A click on the bar must not take the keyboard focus away from the widget that has
            // it.
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QVERIFY(button->autoRaise());
            // The label covers part of the button. With this attribute mouse events pass through
            // it and reach the button, which handles clicks and drags.
            QVERIFY(button->label()->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(button->parentWidget(), m_bar);
        }
        QCOMPARE(button(QStringLiteral("usb"))->path(), Path::fromString(QStringLiteral("/media/usb"), true));
    }

    // Drives and bookmarks rebuild the bar when they change, and only then.
    void rebuildsOnChange()
    {
        // QPointers serve two purposes here: equal ones prove that no button was replaced, and
        // later they turn null when the old buttons are deleted.
        const QList<QPointer<PlacesToolButton>> before(m_bar->buttons().cbegin(), m_bar->buttons().cend());
        // Puts in the same list again. No drive differs, so the very same buttons must still be
        // there.
        OB::Test::replaceDrives(OB::CoreObjects::drivesWatcher()->driveInfos());
        QCOMPARE(QList<QPointer<PlacesToolButton>>(m_bar->buttons().cbegin(), m_bar->buttons().cend()), before);

        OB::Test::replaceDrives({makeDrive(QStringLiteral("/"), QStringLiteral("System"), true)});
        QCOMPARE(describe(*m_bar), (QStringList{"Music", "Docs", "System (drive)"}));
        // Takes the bookmarks Music, Root, Docs to Docs, Music, Root. Root is still shown by the
        // System button, so the bar reads Docs, Music, System.
        OB::CoreObjects::bookmarks()->move(2, 0);
        QCOMPARE(describe(*m_bar), (QStringList{"Docs", "Music", "System (drive)"}));
        // The old buttons leave the layout at once and are deleted later.
        for (const QPointer<PlacesToolButton>& old : before) {
            // Still alive, because a button may be handling an event when the rebuild replaces it;
            // removeFromOwnMenu() is such a case.
            QVERIFY(old);
            QCOMPARE(m_bar->layout()->indexOf(old), -1);
        }
        // Runs the pending deleteLater() calls, which would otherwise wait for a return to the
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<PlacesToolButton>& old : before)
            QVERIFY(!old);
    }

    // A rebuild of a shown bar lays the new row out at once, each button
    // beside the last and wide enough for its text.
    void rebuildLaysOutTheRow()
    {
        m_mainWindow->resize(640, m_mainWindow->sizeHint().height());
        m_mainWindow->show();
        QCoreApplication::processEvents();
        // No events are processed between this call and the checks, so the geometry must be final
        // when move() returns and not after a later layout request.
        OB::CoreObjects::bookmarks()->move(2, 0);
        // Lets the first button begin at x = 0, since 0 > -1.
        int right = -1;
        for (PlacesToolButton* button : m_bar->buttons()) {
            QVERIFY(button->isVisible());
            QCOMPARE(button->height(), OB::Preferences::baseWidgetHeight());
            QVERIFY2(button->x() > right, qPrintable(button->text()));
            // QRect::right() is the last column inside: a button at x = 0 with a width of 50 ends
            // at 49, and the next one may begin at 50. A smaller x would be an overlap.
            right = button->geometry().right();
            QVERIFY2(!button->label()->isElided(), qPrintable(button->text()));
        }
    }

    // A click sends the active panel to the place.
    void clickGoesToPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bookmark") << "Docs" << "docs";
        QTest::newRow("drive") << "System" << "/";
    }

    void clickGoesToPlace()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // An absolute path is used as it stands, other names lie in the temporary tree: "docs"
        // becomes its docs folder, "/" stays the root.
        const QString folder = expected.startsWith(QLatin1Char('/')) ? expected : m_tree->path(expected);
        // The right panel is made the active one, so the test also shows that the click follows
        // the active panel and leaves the left one alone.
        OB::Test::FakeMainWindow::setActivePanel(m_right);
        button(text)->click();
        QTRY_COMPARE(m_right->currentDir(), Path::fromString(folder, true));
        QCOMPARE(m_left->currentDir(), Path::fromString(m_tree->root(), true));
    }

    // Bookmarks get the bookmark entries; a drive only when it is available,
    // and the "/" drive also offers those of the "/" bookmark.
    void menuByKind_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");
        // The parts end with their own separator, so they can be joined in any needed combination:
        // open + tail reads as two entries, "-", then two more.
        const QStringList open{"Open in left panel", "Open in right panel", "-"};
        const QStringList bookmark{"Edit bookmark...", "Edit all bookmarks...", "Remove bookmark", "-"};
        const QStringList tail{"Copy path", "Properties"};
        QTest::newRow("bookmark") << "music" << open + bookmark + tail;
        QTest::newRow("drive") << "/media/usb" << open + tail;
        QTest::newRow("root drive with a bookmark") << "/" << open + bookmark + tail;
        // An unavailable drive gets no menu at all. The test turns the null pointer into an empty
        // list to compare it.
        QTest::newRow("unavailable drive") << "/media/cd" << QStringList();
    }

    void menuByKind()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        const Path path = Path::fromString(folder.startsWith(QLatin1Char('/')) ? folder : m_tree->path(folder), true);
        // The menu is built without being shown, and the caller owns it.
        const std::unique_ptr<QMenu> menu = m_bar->createContextMenu(path);
        QCOMPARE(menu ? menuEntries(*menu) : QStringList(), expected);
    }

    void menuEntriesAct()
    {
        // Kept as a value of its own, so the checks below do not depend on the button.
        const Path music = button(QStringLiteral("Music"))->path();
        const std::unique_ptr<QMenu> menu = m_bar->createContextMenu(music);

        trigger(*menu, QStringLiteral("Open in right panel"));
        QTRY_COMPARE(m_right->currentDir(), music);
        // The right panel is used first, so this line shows that the entry did not move the left
        // one, before the next entry does so.
        QVERIFY(m_left->currentDir() != music);
        trigger(*menu, QStringLiteral("Open in left panel"));
        QTRY_COMPARE(m_left->currentDir(), music);
        trigger(*menu, QStringLiteral("Edit bookmark..."));
        // The dialog opens without blocking trigger(). The unique_ptr takes it over and deletes it
        // when the test ends, also after a failed check.
        std::unique_ptr<QWidget> edit(OB::Test::openWindowWith<OB::BookmarkEditDialog>());
        QVERIFY(edit);
        QCOMPARE(edit->findChild<OB::PathLineEdit*>()->path(), music);
        // Text left from before could otherwise make the next check pass without any copying.
        QGuiApplication::clipboard()->clear();
        trigger(*menu, QStringLiteral("Copy path"));
        // A folder's path ends with the separator.
        QCOMPARE(QGuiApplication::clipboard()->text(), m_tree->path(QStringLiteral("music/")));
        trigger(*menu, QStringLiteral("Edit all bookmarks..."));
        std::unique_ptr<QWidget> editor(OB::Test::openWindowWith<OB::BookmarksPreferences>());
        QVERIFY(editor);
    }

    // Removing the bookmark from its own button's menu rebuilds the bar while
    // the button is still handling its event, and asks nothing.
    void removeFromOwnMenu()
    {
        m_mainWindow->show();
        // Watches the button through its own removal: alive while its event is handled, gone after
        // the deferred deletion.
        QPointer<PlacesToolButton> music = button(QStringLiteral("Music"));
        OB::Test::ModalAnswerer answerer;
        // Queued before the event is sent, because sendEvent() returns only after the menu has
        // closed, and until then the test itself cannot choose an entry.
        answerer.answer(OB::Test::ModalAnswer::entry(QStringLiteral("Remove bookmark")));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), music->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(music, &event);
        QVERIFY(answerer.isDone());
        // The menu is the one thing that opened; a confirmation would have been counted as a
        // second.
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(describe(*m_bar), (QStringList{"Docs", "System (drive)", "usb (drive)", "CD (drive) (off)"}));
        // The button has left the bar but is not deleted yet, so its path can still be read here.
        QVERIFY(!OB::CoreObjects::bookmarks()->contains(music->path()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!music);
    }

    // Items dropped on a place go to its folder with the drop's own action,
    // after the question when one is asked.
    void dropPassesFlags_data()
    {
        QTest::addColumn<Qt::DropAction>("action");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("accepted");
        // Stands for "no question expected": the test then gives no answer and requires that
        // nothing was asked.
        const int none = -1;
        const int copy = int(OB::Texts::Id::Copy);
        const int cancel = int(OB::Texts::Id::Cancel);
        QTest::newRow("copy") << Qt::CopyAction << false << none << true << true << true;
        QTest::newRow("move") << Qt::MoveAction << false << none << true << false << true;
        // The answer overrides the drop's own action: a move is dropped, Copy is chosen, so the
        // file arrives in docs and the source stays.
        QTest::newRow("move asked, copy chosen") << Qt::MoveAction << true << copy << true << true << true;
        QTest::newRow("refused") << Qt::MoveAction << true << cancel << false << true << false;
        // A link is refused before the question. Asking is switched on in this row and still no
        // question may appear.
        QTest::newRow("link") << Qt::LinkAction << true << none << false << true << false;
    }

    void dropPassesFlags()
    {
        QFETCH(Qt::DropAction, action);
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(bool, copied);
        QFETCH(bool, kept);
        QFETCH(bool, accepted);

        OB::Preferences::askBeforeDrop.setValue(ask);
        QVERIFY(m_tree->makeFile(QStringLiteral("music/song.txt"), "la"));
        PlacesToolButton* docs = button(QStringLiteral("Docs"));
        QVERIFY(docs->acceptDrops());
        QMimeData data;
        // The folder is dropped, not the file in it, so the file must arrive as
        // docs/music/song.txt.
        const QUrl file = QUrl::fromLocalFile(m_tree->path(QStringLiteral("music")));
        data.setUrls({file});
        // Any drag is welcome; the drop goes where the enter went.
        QDragEnterEvent enter(QPoint(2, 2), action, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so that an accepted event can only be the button's doing. The drop below
        // is treated the same way.
        enter.ignore();
        QCoreApplication::sendEvent(docs, &enter);
        QVERIFY(enter.isAccepted());
        // Has to be ready before the drop is sent, because the question is asked and answered
        // inside that sendEvent().
        OB::Test::ModalAnswerer answerer;
        if (answer >= 0)
            answerer.answer(OB::Test::ModalAnswer::button(OB::Texts::get(OB::Texts::Id(answer))));
        QDropEvent drop(QPointF(2, 2), action, &data, Qt::LeftButton, Qt::NoModifier);
        // Sets the row's action explicitly, instead of leaving it to the one Qt derives from the
        // possible actions and the modifiers.
        drop.setDropAction(action);
        drop.ignore();
        QCoreApplication::sendEvent(docs, &drop);
        QVERIFY2(answerer.isDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().size(), answer >= 0 ? 1 : 0);
        QCOMPARE(drop.isAccepted(), accepted);
        if (copied) {
            // The copying goes on in a task after the drop has returned, so both checks wait for
            // it. For a move the source disappears only after the file has arrived, hence the
            // second wait.
            QTRY_VERIFY(m_tree->exists(QStringLiteral("docs/music/song.txt")));
            QTRY_COMPARE(m_tree->exists(QStringLiteral("music")), kept);
        } else {
            // A task starts before the drop returns and ends only through
            // events since: none was started.
            QVERIFY(OB::TaskManager::instance());
            QCOMPARE(OB::TaskManager::taskCount(), 0);
            QVERIFY(!m_tree->exists(QStringLiteral("docs/music")));
        }
        if (kept)
            QVERIFY(m_tree->exists(QStringLiteral("music/song.txt")));
    }

    // One row for each look, so the same bar is checked and grabbed in the plain, the scaled and
    // the twenty point look.
    void look_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::scaledLook, OB::Test::twentyPointLook});
    }

    void look()
    {
        // Has to come first: it sets up the row's look before the window is measured and shown,
        // and provides the name "look" that is passed to keepGrab() below.
        OB_TAKE_LOOK();
        // A fixed width and the hinted height keep the grab independent of the size a window would
        // get by default.
        m_mainWindow->resize(640, m_mainWindow->sizeHint().height());
        m_mainWindow->show();
        QCoreApplication::processEvents();
        // The base height is read again in each look, so the buttons have to follow it when the
        // scale or the font changes.
        for (PlacesToolButton* button : m_bar->buttons())
            QCOMPARE(button->height(), OB::Preferences::baseWidgetHeight());
        QVERIFY(OB::Test::keepGrab(m_bar->grab(), QStringLiteral("places"), look));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc code is included below, after
// the definition.
OB_GUI_TEST_MAIN(TestPlacesToolBar)
#include "tst_placestoolbar.moc"
