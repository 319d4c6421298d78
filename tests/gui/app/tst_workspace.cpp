/*
 * Checks a splitter with two folder panels and a row of folder tabs, using real folders in a
 * temporary tree. A test writes settings and preferences first, then builds a window with
 * createWorkspace(), or with startWorkspace() when it also needs the stored values loaded, the
 * window shown and the panels started. The active panel follows the keyboard focus, so the tests
 * that depend on it need a shown and active window. Folders, sizes and the active panel are read
 * back from the settings after the workspace is destroyed, while changes of the tabs are expected
 * there at once unless another process holds the lock.
 */
#include "gui/app/workspace.h"

#include "core/paths/texts.h"
#include "core/services/history.h"
#include "core/services/sharedlistslock.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/action.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/toolbar.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/tabbutton.h"

#include "guitestmain.h"
#include "lockholder.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "otherinstance.h"
#include "temptree.h"
#include "timerclock.h"
#include "unprivileged.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitterHandle>

#include <cstdlib>
#include <memory>

using OB::DirListPanel;
using OB::Path;
using OB::TabsMode;
using OB::Workspace;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;
using OB::Test::OtherInstance;

namespace {

// The splitter's own step, which the user's drag of the handle ends in.
class DraggableWorkspace : public Workspace
{
public:
    using Workspace::Workspace;
    using QSplitter::moveSplitter;
};

// Gives the names in display order, without their parent folders. A test that must know which
// folder a tab stands for compares the button's path() as well.
QStringList tabNames(const Workspace& workspace)
{
    QStringList names;
    for (const OB::TabButton* button : workspace.tabButtons())
        names.append(button->path().name());
    return names;
}

// An absent key and a stored empty list both come back as an empty list, so this cannot tell them
// apart.
QStringList tabsInSettings()
{
    return OB::CoreObjects::settings()->value(QStringLiteral("TabPaths")).toStringList();
}

// A stored folder that exists but cannot be listed: the panel warns once,
// stays without a folder, and the next start is not sent there again. Needs a
// session; 0 when all holds, else the step that failed.
int checkUnlistableStoredFolder(const QString& folder, OB::MainActions* actions)
{
    QSettings* settings = OB::CoreObjects::settings();
    // Only the left panel gets the closed folder. The right one has nothing stored and has to open
    // the home folder, which shows that the failure of one panel does not hold up the other.
    settings->setValue(QStringLiteral("LeftPath"), folder);
    QWidget window;
    auto* tabBar = new OB::ToolBar(&window);
    auto* workspace = new Workspace(actions, tabBar, &window);
    workspace->loadFromSettings();
    {
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(OB::Texts::get(OB::Texts::Id::Ok)));
        workspace->start();
        if (!answerer.waitUntilDone())
            return 1;
        // Exactly one message may have appeared, and it must carry the access denied text. A
        // second attempt to list the folder would show as a second message and give step 2.
        if (answerer.seen().size() != 1
            || !answerer.seen().first().text.contains(OB::Texts::get(OB::Texts::Id::AccessDenied)))
            return 2;
    }
    if (!workspace->leftPanel()->currentDir().isNull())
        return 3;
    if (workspace->rightPanel()->currentDir() != Path::fromString(QDir::homePath(), true))
        return 4;
    // Deleted here and not along with the window, because the settings read next are written when
    // the workspace goes. A deleted child leaves its parent, so the window does not delete it
    // again.
    delete workspace;
    // The key must be there and hold an empty text. Testing the text alone would also pass if the
    // key had been removed, since an absent value reads as empty.
    if (!settings->contains(QStringLiteral("LeftPath")) || !settings->value(QStringLiteral("LeftPath")).toString().isEmpty())
        return 5;
    return 0;
}

// Entry point for the same check under an ordinary user. It sets up a session, a main window and
// actions of its own, since it does not use those of the test class, and it returns 10 for a
// session that could not be set up, which cannot be confused with the steps 1 to 5.
OB_UNPRIVILEGED_PIECE(unlistableStoredFolder, arguments)
{
    OB::Test::GuiSession session;
    if (!session.isValid())
        return 10;
    OB::MainWindow mainWindow;
    return checkUnlistableStoredFolder(arguments.value(0), new OB::MainActions(&mainWindow));
}

}

// Fixture and tests in one class. m_mainWindow and m_actions last from initFunction() to
// cleanupFunction(), while the window with the workspace comes and goes within a test, so that a
// test can end one workspace, look at the settings and start a second one.
class TestWorkspace : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        // The signal spies keep the panel argument in a QVariant and the tests read it back as
        // DirListPanel*, for which the type has to be known to the meta-type system.
        qRegisterMetaType<DirListPanel*>();
        m_tree = std::make_unique<OB::Test::TempTree>();
        // The names are chosen for sorting: "Gamma" has a capital among lower-case names, and
        // "other/Beta" equals "beta" when case is ignored. "plain" serves as a folder without a
        // tab in several tests.
        for (const char* dir : {"alpha", "beta", "Gamma", "other/Beta", "plain"})
            QVERIFY(m_tree->makeDir(QLatin1String(dir)));
        m_mainWindow = std::make_unique<OB::MainWindow>();
        m_actions = new OB::MainActions(m_mainWindow.get());
    }

    // Goes in the reverse order of setting up: the workspace uses the actions made for the main
    // window, and its panels show folders of the tree, so both must outlive it.
    void cleanupFunction() override
    {
        destroyWorkspace();
        m_mainWindow.reset();
        m_tree.reset();
    }

    // The folder does not have to exist. Tests also use this to name one that is gone.
    Path dir(const QString& relative) const
    {
        return Path::fromString(m_tree->path(relative), true);
    }

    // The window as the main window builds it: the tab row above the
    // workspace, with a line edit beside the tabs that can take the focus.
    void createWorkspace()
    {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        auto* row = new QHBoxLayout();
        m_tabBar = new OB::ToolBar(m_window.get());
        m_rowEdit = new QLineEdit(m_window.get());
        row->addWidget(m_tabBar);
        row->addWidget(m_rowEdit);
        layout->addLayout(row);
        // The workspace gets the tab row at construction and fills it itself, so the row has to be
        // created first. Both are children of m_window, which deletes them.
        m_workspace = new DraggableWorkspace(m_actions, m_tabBar, m_window.get());
        layout->addWidget(m_workspace);
        m_window->resize(1400, 500);
    }

    // Waits until the window is active, as keyboard focus does not reach the widgets of an
    // inactive window and without focus no panel becomes active.
    void showWorkspace()
    {
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Loads, shows and starts as the main window does; the focus is where
    // the stored value put it.
    void startWorkspace()
    {
        createWorkspace();
        m_workspace->loadFromSettings();
        showWorkspace();
        m_workspace->start();
    }

    // Deleting the window deletes the workspace, which is the moment it saves its state; tests
    // call this before they read the settings. The raw pointers are cleared as they would dangle
    // otherwise. A second call does nothing, which matters because cleanupFunction() calls it
    // after tests that already did.
    void destroyWorkspace()
    {
        m_window.reset();
        m_workspace = nullptr;
        m_tabBar = nullptr;
        m_rowEdit = nullptr;
    }

    // Gives the focus to the list inside the panel, since it is the focus that makes a panel
    // active. The comparison retries because the change may arrive later through the event loop.
    // The window must be shown and active.
    void focusPanel(DirListPanel* panel)
    {
        panel->listView()->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(m_workspace->activePanel(), panel);
    }

    // The panel must be in the new folder as soon as the call returns; nothing waits here. The
    // folder therefore has to exist and be listable.
    void goTo(DirListPanel* panel, const QString& relative)
    {
        panel->setCurrentDir(dir(relative));
        QCOMPARE(panel->currentDir(), dir(relative));
    }

    // A tab for each folder, added through the NewTab action in the active
    // panel.
    void addTabs(const QStringList& relatives)
    {
        // Each folder must be without a tab so far: the action is disabled for a folder that has
        // one, and triggering a disabled action does nothing. Afterwards the active panel is left
        // in the last folder of the list.
        for (const QString& relative : relatives) {
            goTo(m_workspace->activePanel(), relative);
            m_actions->m_newTabAction->trigger();
        }
    }

    // "add <folder>" in the active panel, "close <tab name>" or "close all".
    void changeTabs(const QString& what)
    {
        // The words are split at spaces, so a folder name with a space cannot be given. "close
        // all" is compared as a whole before the general "close", so it does not look for a tab
        // named "all".
        const QStringList words = what.split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("add")) {
            goTo(m_workspace->activePanel(), words.value(1));
            m_workspace->addNewTab();
        } else if (what == QLatin1String("close all")) {
            m_workspace->closeAllTabs();
        } else {
            // The name must match in case, as "Gamma" does. An unknown name gives -1 and fails
            // with the whole command as the message, before closeTab() is reached.
            const int index = int(tabNames(*m_workspace).indexOf(words.value(1)));
            QVERIFY2(words.value(0) == QLatin1String("close") && index >= 0, qPrintable(what));
            m_workspace->closeTab(index);
        }
    }

    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<OB::MainWindow> m_mainWindow;
    // Made for m_mainWindow and replaced together with it, as the test with two processes does.
    OB::MainActions* m_actions = nullptr;
    // Owns the tab row, the line edit and the workspace below through the parent relation. Those
    // three pointers are valid from createWorkspace() to destroyWorkspace() and null otherwise.
    std::unique_ptr<QWidget> m_window;
    OB::ToolBar* m_tabBar = nullptr;
    QLineEdit* m_rowEdit = nullptr;
    DraggableWorkspace* m_workspace = nullptr;

private slots:
    // Only the exact text "Right" selects the right panel. Another case, an absent value and bytes
    // that are no such text all lead to the left one.
    void activePanelFromStoredValue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("right");
        QTest::newRow("Right") << QVariant(QStringLiteral("Right")) << true;
        QTest::newRow("right") << QVariant(QStringLiteral("right")) << false;
        QTest::newRow("Left") << QVariant(QStringLiteral("Left")) << false;
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("garbage") << QVariant(QByteArray("\x01\xff")) << false;
    }

    void activePanelFromStoredValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, right);
        // The "absent" row holds an invalid QVariant. It is not written at all, so the key really
        // is absent and not present with a null value.
        if (stored.isValid())
            OB::CoreObjects::settings()->setValue(QStringLiteral("ActivePanel"), stored);
        createWorkspace();
        // Connected before loading, so an early signal would be counted too. The count of 1 at the
        // end covers the whole start.
        QSignalSpy changed(m_workspace, &Workspace::activePanelChanged);
        m_workspace->loadFromSettings();
        // Nothing is active before the focus arrives.
        QCOMPARE(m_workspace->activePanel(), nullptr);
        QCOMPARE(m_workspace->inactivePanel(), nullptr);
        showWorkspace();
        m_workspace->start();

        DirListPanel* expected = right ? m_workspace->rightPanel() : m_workspace->leftPanel();
        DirListPanel* other = right ? m_workspace->leftPanel() : m_workspace->rightPanel();
        QTRY_COMPARE(m_workspace->activePanel(), expected);
        QCOMPARE(m_workspace->inactivePanel(), other);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<DirListPanel*>(), expected);
        QVERIFY(expected->isActive());
        QVERIFY(!other->isActive());
    }

    // Without an active panel "Right" is saved, although an absent value starts on the left. The
    // two defaults differ, and this row pins the one for saving.
    void activePanelIsSaved_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no active panel") << "" << "Right";
        QTest::newRow("left") << "left" << "Left";
        QTest::newRow("right") << "right" << "Right";
    }

    void activePanelIsSaved()
    {
        QFETCH(QString, focused);
        QFETCH(QString, saved);
        createWorkspace();
        // For the empty row the window is never shown, so no panel gets the focus and none becomes
        // active before the workspace is destroyed.
        if (!focused.isEmpty()) {
            showWorkspace();
            focusPanel(focused == QLatin1String("left") ? m_workspace->leftPanel() : m_workspace->rightPanel());
        }
        destroyWorkspace();
        QCOMPARE(OB::CoreObjects::settings()->value(QStringLiteral("ActivePanel")).toString(), saved);
    }

    // Whatever cannot be used as a folder leads to the home folder: nothing stored, an empty text,
    // a text that is no path, or a list in place of a text.
    void storedFolders_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");   // relative to the tree; "~" the home folder
        QTest::newRow("absent") << QVariant() << "~";
        QTest::newRow("empty") << QVariant(QString()) << "~";
        QTest::newRow("existing") << QVariant(QStringLiteral("%1/beta")) << "beta";
        QTest::newRow("not a path") << QVariant(QStringLiteral("no such\nplace")) << "~";
        QTest::newRow("not a text") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}) << "~";
    }

    void storedFolders()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        // Puts the root of the tree in place of %1, for example "%1/beta" becomes the full path of
        // beta. The type is checked first so that the row with a list keeps its list.
        if (stored.typeId() == QMetaType::QString && stored.toString().contains(QLatin1String("%1")))
            stored = stored.toString().arg(m_tree->root());
        QSettings* settings = OB::CoreObjects::settings();
        for (const char* key : {"LeftPath", "RightPath"}) {
            if (stored.isValid())
                settings->setValue(QLatin1String(key), stored);
        }
        startWorkspace();
        const Path wanted = expected == QLatin1String("~") ? Path::fromString(QDir::homePath(), true) : dir(expected);
        QCOMPARE(m_workspace->leftPanel()->currentDir(), wanted);
        QCOMPARE(m_workspace->rightPanel()->currentDir(), wanted);

        // What the panels show is what the next start opens.
        goTo(m_workspace->rightPanel(), QStringLiteral("plain"));
        destroyWorkspace();
        // The two panels are in different folders by now, so a mix-up of the two keys would show.
        // In the rows with an unusable value the left key now holds the home folder, which
        // replaces what was stored.
        QCOMPARE(settings->value(QStringLiteral("LeftPath")).toString(), wanted.toString());
        QCOMPARE(settings->value(QStringLiteral("RightPath")).toString(), dir(QStringLiteral("plain")).toString());
    }

    void unlistableStoredFolder()
    {
        // Mode 0700 is enough when root owns the folder, as the check then runs as a user who has
        // no rights to it. An ordinary owner could still list it, so the other branch takes the
        // mode down to 0.
        QVERIFY(m_tree->makeDir(QStringLiteral("locked"), 0700));
        const QString folder = m_tree->path(QStringLiteral("locked"));
        // Root lists any folder: then the check runs as an ordinary user.
        if (OB::Test::isRoot()) {
            QCOMPARE(OB::Test::runUnprivileged("unlistableStoredFolder", {folder}), 0);
        } else {
            QVERIFY(m_tree->setMode(QStringLiteral("locked"), 0));
            QCOMPARE(checkUnlistableStoredFolder(folder, m_actions), 0);
        }
    }

    void panelSizes_data()
    {
        QTest::addColumn<bool>("garbage");
        QTest::newRow("stored state") << false;
        QTest::newRow("garbage") << true;
    }

    void panelSizes()
    {
        QFETCH(bool, garbage);
        createWorkspace();
        showWorkspace();
        // The sizes of a workspace that has loaded nothing. The garbage row compares against them
        // at the end.
        const QList<int> initial = m_workspace->sizes();
        QCOMPARE(initial.size(), 2);
        const int total = initial.at(0) + initial.at(1);
        // Moves the handle 40 pixels off the middle so that the result differs from the initial
        // sizes. With a total of 1390 the panels get 735 and 655; writing the second as the
        // remainder keeps the sum exact for an odd total too.
        m_workspace->setSizes({total / 2 + 40, total - total / 2 - 40});
        const QList<int> moved = m_workspace->sizes();
        QCOMPARE(moved, (QList<int>{total / 2 + 40, total - total / 2 - 40}));
        destroyWorkspace();
        // Written after the workspace has gone, as its own saving would replace the bytes
        // otherwise. The length of 9 is given because the second byte is zero, and without it the
        // array would end after the first.
        if (garbage)
            OB::CoreObjects::settings()->setValue(QStringLiteral("PanelSizes"), QByteArray("\xff\x00garbage", 9));

        createWorkspace();
        showWorkspace();
        // Loaded into a window of the same size as the one that saved, so the stored sizes can
        // return to the pixel. Bytes that are no splitter state must leave the initial sizes
        // alone.
        m_workspace->loadFromSettings();
        QCOMPARE(m_workspace->sizes(), garbage ? initial : moved);
    }

    // Only mode 1 brings the stored tabs back; 0 and 2 start with an empty row. "gone" is never
    // created in the tree, so its tab can come only from the stored text.
    void storedTabs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        // Stored order is kept, and a folder that is gone keeps its tab.
        QTest::newRow("do not use tabs") << 0 << QStringList();
        QTest::newRow("restore") << 1 << QStringList{"Gamma", "gone", "alpha"};
        QTest::newRow("do not restore") << 2 << QStringList();
    }

    void storedTabs()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        OB::Preferences::tabsMode.setValue(TabsMode(mode));
        const QStringList stored{dir("Gamma").toString(), dir("gone").toString(), dir("alpha").toString()};
        OB::CoreObjects::settings()->setValue(QStringLiteral("TabPaths"), stored);
        startWorkspace();
        QCOMPARE(tabNames(*m_workspace), expected);
        QCOMPARE(m_tabBar->layout()->count(), expected.size());
        // Starting must not touch the stored list, not even in the modes that show no tabs: it
        // still holds all three folders until the tabs change.
        QCOMPARE(tabsInSettings(), stored);

        // The first change of the tabs writes the list that is shown.
        goTo(m_workspace->activePanel(), QStringLiteral("beta"));
        // Called directly and not through the action, which is disabled when tabs are not used.
        m_workspace->addNewTab();
        // In modes 0 and 2 the row was empty, so the new tab is the whole list. In mode 1 "beta"
        // goes in front of "Gamma", the first name that sorts behind it, and the stored tabs keep
        // their unsorted order after it.
        QStringList after{dir("beta").toString()};
        if (mode == 1)
            after = QStringList{dir("beta").toString(), dir("Gamma").toString(), dir("gone").toString(),
                                dir("alpha").toString()};
        QCOMPARE(tabsInSettings(), after);
    }

    // Two runs of the program on one account, both with the stored tab
    // Gamma: the other one (a process of its own) changes its tabs and ends
    // while this one runs, then this one changes its own. Nothing either did
    // is lost; this one's row shows its own tabs.
    void twoInstancesKeepEachOthersTabs_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("here");
        QTest::addColumn<QStringList>("stored"); // the names of the stored tabs

        // What is stored is the list on disk with this instance's own change applied to it. Here
        // the other instance leaves alpha and Gamma, this one adds beta, and all three are stored
        // although its row shows just beta and Gamma. In the last row "close all" removes Gamma,
        // the one tab this instance had, and alpha from the other one stays.
        QTest::newRow("added in both") << "add alpha" << "add beta" << QStringList{"alpha", "beta", "Gamma"};
        QTest::newRow("closed there, added here") << "close Gamma" << "add beta" << QStringList{"beta"};
        QTest::newRow("added there, closed here") << "add alpha" << "close Gamma" << QStringList{"alpha"};
        QTest::newRow("added there, all closed here") << "add alpha" << "close all" << QStringList{"alpha"};
    }

    void twoInstancesKeepEachOthersTabs()
    {
        QFETCH(QString, there);
        QFETCH(QString, here);
        QFETCH(QStringList, stored);
        // True in the second process, which runs this same function with a step to carry out. Its
        // main window goes before its session is restarted through join() and is made again after
        // that, along with the actions, so that nothing of the old session is still in use when
        // the workspace starts.
        if (!OtherInstance::step().isEmpty()) {
            m_mainWindow.reset();
            session().restart(&OtherInstance::join);
            m_mainWindow = std::make_unique<OB::MainWindow>();
            m_actions = new OB::MainActions(m_mainWindow.get());
            startWorkspace();
            changeTabs(OtherInstance::step());
            return;
        }

        OB::CoreObjects::settings()->setValue(QStringLiteral("TabPaths"), QStringList{dir("Gamma").toString()});
        startWorkspace();
        // On disk, as an earlier run leaves it.
        OB::CoreObjects::settings()->sync();
        const OB::Test::ChildRun other = OtherInstance::run(there);
        QVERIFY2(other.passed, other.output.constData());
        // The other process has already changed the stored list, but the row here must still show
        // what this instance started with.
        QCOMPARE(tabNames(*m_workspace), QStringList{"Gamma"});
        changeTabs(here);
        // A failed check inside changeTabs() leaves that helper and not this test, so the failure
        // is asked for here; otherwise the comparison below would add a misleading second one.
        if (QTest::currentTestFailed())
            return;
        QStringList names;
        for (const QString& text : tabsInSettings())
            names.append(Path::fromString(text, true).name());
        QCOMPARE(names, stored);
    }

    // Another instance hangs while it holds the lock of the shared lists: a
    // change of the tabs is shown at once and stored as soon as the lock is
    // free (or when the workspace goes), with every change until then.
    void tabsWaitForTheLockWithoutWaiting_data()
    {
        QTest::addColumn<bool>("released");  // else the workspace goes first
        QTest::newRow("the other lets go") << true;
        QTest::newRow("the workspace goes, the other has gone") << false;
    }

    void tabsWaitForTheLockWithoutWaiting()
    {
        QFETCH(bool, released);
        OB::CoreObjects::settings()->setValue(QStringLiteral("TabPaths"), QStringList{dir("Gamma").toString()});
        startWorkspace();
        // The lock is taken after the start, so it is the changes of the tabs that meet it and not
        // the loading.
        auto holder = std::make_unique<OB::Test::LockHolder>(OB::SharedListsLock::filePath());
        QVERIFY(holder->isLocked());
        changeTabs(QStringLiteral("add alpha"));
        changeTabs(QStringLiteral("close Gamma"));
        // Both changes are in the row already, which went from Gamma to alpha and Gamma and then
        // to alpha, while the stored list still has Gamma alone.
        QCOMPARE(tabNames(*m_workspace), QStringList{"alpha"});
        QCOMPARE(tabsInSettings(), QStringList{dir("Gamma").toString()});
        // Looked for again and again while it is held.
        QVERIFY(OB::Test::TimerClock::advance(QCoreApplication::instance(), 5000) > 0);
        QCOMPARE(tabsInSettings(), QStringList{dir("Gamma").toString()});
        if (released) {
            holder.reset();
            // Storing happens on a later look for the lock, so the comparison retries. One list
            // arrives with both changes in it: alpha added and Gamma closed.
            QTRY_COMPARE(tabsInSettings(), QStringList{dir("alpha").toString()});
        } else {
            // The holder is killed with the changes still waiting. The workspace has to store them
            // while it is being destroyed, so the comparison after that does not wait.
            holder->kill();
            destroyWorkspace();
            QCOMPARE(tabsInSettings(), QStringList{dir("alpha").toString()});
        }
    }

    void tabsAreSortedByName()
    {
        startWorkspace();
        // Added in an order that is not sorted, so the result shows where each tab was inserted. A
        // comparison by character code would put "Gamma" first because of its capital; the
        // expected order ignores case.
        addTabs({QStringLiteral("beta"), QStringLiteral("Gamma"), QStringLiteral("alpha")});
        QCOMPARE(tabNames(*m_workspace), (QStringList{"alpha", "beta", "Gamma"}));
        // Equal names go behind the ones there.
        addTabs({QStringLiteral("other/Beta")});
        QCOMPARE(tabNames(*m_workspace), (QStringList{"alpha", "beta", "Beta", "Gamma"}));
        // "Beta" equals "beta" when case is ignored and was added later, so it stands behind it at
        // index 2.
        QCOMPARE(m_workspace->tabButtons().at(2)->path(), dir(QStringLiteral("other/Beta")));
        QCOMPARE(tabsInSettings(),
                 (QStringList{dir("alpha").toString(), dir("beta").toString(), dir("other/Beta").toString(),
                              dir("Gamma").toString()}));
        // Display order in the row too.
        for (int i = 0; i < m_workspace->tabButtons().size(); ++i)
            QCOMPARE(m_tabBar->layout()->itemAt(i)->widget(), m_workspace->tabButtons().at(i));
    }

    void tabActions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("activeHasTab");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("newEnabled");
        QTest::addColumn<bool>("stepEnabled");
        QTest::addColumn<bool>("closeEnabled");
        // Nine rows, three situations in each mode. New tab needs tabs in use and a folder without
        // one, the two steps need at least one tab, and closing needs a tab for the active folder.
        // In mode 0 all four actions are hidden and disabled.
        for (int mode : {0, 1, 2}) {
            const bool used = mode != 0;
            const QByteArray m = "mode " + QByteArray::number(mode);
            QTest::newRow((m + ", no tabs").constData()) << mode << 0 << false << used << used << false << false;
            QTest::newRow((m + ", tabs, folder without one").constData()) << mode << 2 << false << used << used << used << false;
            QTest::newRow((m + ", tabs, folder with one").constData()) << mode << 2 << true << used << false << used << used;
        }
    }

    void tabActions()
    {
        QFETCH(int, mode);
        QFETCH(int, count);
        QFETCH(bool, activeHasTab);
        QFETCH(bool, visible);
        QFETCH(bool, newEnabled);
        QFETCH(bool, stepEnabled);
        QFETCH(bool, closeEnabled);
        // The tabs are added before the mode of the row is set, because in mode 0 the action that
        // adds them would be disabled.
        startWorkspace();
        const QStringList folders{QStringLiteral("alpha"), QStringLiteral("beta")};
        addTabs(folders.mid(0, count));
        goTo(m_workspace->activePanel(), activeHasTab ? QStringLiteral("alpha") : QStringLiteral("plain"));
        // The actions follow a change of the preference.
        OB::Preferences::tabsMode.setValue(TabsMode(mode));
        // The signal is sent by hand after the value is set, and it is what the workspace has to
        // react to.
        emit OB::Preferences::instance()->changed();

        // Turning tabs off hides the actions but keeps the tabs: with mode 0 and two tabs the
        // count is still 2.
        QCOMPARE(m_workspace->tabButtons().size(), count);
        QCOMPARE(m_workspace->activeTabIndex(), activeHasTab ? 0 : -1);
        OB::MainActions& a = *m_actions;
        for (OB::Action* action : {a.m_newTabAction, a.m_closeTabAction, a.m_nextTabAction, a.m_previousTabAction})
            QCOMPARE(action->isVisible(), visible);
        QCOMPARE(a.m_newTabAction->isEnabled(), newEnabled);
        QCOMPARE(a.m_nextTabAction->isEnabled(), stepEnabled);
        QCOMPARE(a.m_previousTabAction->isEnabled(), stepEnabled);
        QCOMPARE(a.m_closeTabAction->isEnabled(), closeEnabled);
    }

    void noTabsFromTheStart()
    {
        // Set before the workspace is built. The checks follow its construction directly, so the
        // actions have to be right before any loading or starting.
        OB::Preferences::tabsMode.setValue(TabsMode::NoTabs);
        createWorkspace();
        for (OB::Action* action : {m_actions->m_newTabAction, m_actions->m_closeTabAction,
                                   m_actions->m_nextTabAction, m_actions->m_previousTabAction}) {
            QVERIFY(!action->isVisible());
            QVERIFY(!action->isEnabled());
        }
    }

    void closeAllTabsEnablesNewTab()
    {
        startWorkspace();
        addTabs({QStringLiteral("alpha"), QStringLiteral("beta")});
        // The active panel is still in beta, the last folder added, and that folder has a tab.
        // Closing all tabs reverses both actions without a change of folder.
        QVERIFY(!m_actions->m_newTabAction->isEnabled());
        QVERIFY(m_actions->m_closeTabAction->isEnabled());
        m_workspace->closeAllTabs();
        QVERIFY(m_workspace->tabButtons().isEmpty());
        QCOMPARE(m_workspace->activeTabIndex(), -1);
        QVERIFY(m_actions->m_newTabAction->isEnabled());
        QVERIFY(!m_actions->m_closeTabAction->isEnabled());
        QVERIFY(tabsInSettings().isEmpty());
    }

    // Stepping wraps around at both ends: from Gamma at index 2 next leads to 0, and from alpha at
    // 0 previous leads to 2. A folder without a tab acts as a place outside the row, from which
    // next takes the first tab and previous the last.
    void stepThroughTabs_data()
    {
        QTest::addColumn<QString>("activeFolder");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("expected");
        // Tabs: alpha, beta, Gamma.
        QTest::newRow("last, next") << "Gamma" << true << 0;
        QTest::newRow("last, previous") << "Gamma" << false << 1;
        QTest::newRow("first, previous") << "alpha" << false << 2;
        QTest::newRow("first, next") << "alpha" << true << 1;
        QTest::newRow("none, next") << "plain" << true << 0;
        QTest::newRow("none, previous") << "plain" << false << 2;
    }

    void stepThroughTabs()
    {
        QFETCH(QString, activeFolder);
        QFETCH(bool, next);
        QFETCH(int, expected);
        startWorkspace();
        addTabs({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("Gamma")});
        goTo(m_workspace->activePanel(), activeFolder);
        // Connected after the active panel has reached its starting folder, so the expected count
        // of 1 belongs to the step alone.
        QSignalSpy dirChanged(m_workspace, &Workspace::currentDirChanged);
        (next ? m_actions->m_nextTabAction : m_actions->m_previousTabAction)->trigger();

        QCOMPARE(m_workspace->activeTabIndex(), expected);
        const Path wanted = m_workspace->tabButtons().at(expected)->path();
        QCOMPARE(m_workspace->activePanel()->currentDir(), wanted);
        QCOMPARE(dirChanged.count(), 1);
        QCOMPARE(dirChanged.first().first().value<Path>(), wanted);
        // Exactly the button of the open folder is marked, by its default state and by the line
        // put before the path in its tool tip; the other buttons must have lost both marks.
        for (int i = 0; i < m_workspace->tabButtons().size(); ++i) {
            OB::TabButton* button = m_workspace->tabButtons().at(i);
            QCOMPARE(button->isDefault(), i == expected);
            const QString tip = button->path().toFormattedPath();
            QCOMPARE(button->toolTip(), i == expected ? QStringLiteral("Active tab\n") + tip : tip);
        }
    }

    void clickingATabOpensIt()
    {
        startWorkspace();
        addTabs({QStringLiteral("alpha"), QStringLiteral("beta")});
        // The panel is in beta after the tabs were added, so the click on alpha has a change of
        // folder to cause.
        QTest::mouseClick(m_workspace->tabButtons().at(0), Qt::LeftButton);
        QCOMPARE(m_workspace->activePanel()->currentDir(), dir(QStringLiteral("alpha")));
        QCOMPARE(m_workspace->activeTabIndex(), 0);
    }

    void tabContextMenu_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("remaining");
        // "Close all tabs" is offered from two tabs on. With a single tab it would do the same as
        // "Close tab", and the menu has the one entry.
        const QStringList both{"Close tab", "Close all tabs"};
        QTest::newRow("one tab") << 1 << 0 << "Close tab" << QStringList{"Close tab"} << QStringList();
        // The active tab is alpha, the first.
        QTest::newRow("close a tab that is not active")
            << 3 << 2 << "Close tab" << both << QStringList{"alpha", "beta"};
        QTest::newRow("close the active tab") << 3 << 0 << "Close tab" << both << QStringList{"beta", "Gamma"};
        QTest::newRow("close all") << 2 << 1 << "Close all tabs" << both << QStringList();
        // The empty entry stands for dismissing the menu, after which both tabs must still be
        // there.
        QTest::newRow("menu closed") << 2 << 1 << "" << both << QStringList{"alpha", "beta"};
    }

    void tabContextMenu()
    {
        QFETCH(int, count);
        QFETCH(int, clicked);
        QFETCH(QString, entry);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, remaining);
        startWorkspace();
        const QStringList folders{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("Gamma")};
        addTabs(folders.mid(0, count));
        goTo(m_workspace->activePanel(), QStringLiteral("alpha"));
        QCOMPARE(m_workspace->activeTabIndex(), 0);
        // A QPointer, because closing the tab deletes the button: it turns null then, while a
        // plain pointer would dangle.
        const QPointer<OB::TabButton> button = m_workspace->tabButtons().at(clicked);

        ModalAnswerer answerer;
        // Set up before the event is sent, since sendEvent() returns after the event has been
        // handled and the test could not answer an open menu from here.
        answerer.answer(entry.isEmpty() ? ModalAnswer::reject() : ModalAnswer::entry(entry));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QVERIFY(QApplication::sendEvent(button, &event));
        QVERIFY(event.isAccepted());
        QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().buttons, entries);

        QCOMPARE(tabNames(*m_workspace), remaining);
        QStringList stored;
        for (const QString& name : remaining)
            stored.append(dir(name).toString());
        if (!entry.isEmpty())
            QCOMPARE(tabsInSettings(), stored);
        // Closing the tab of the active folder leaves no tab active, hence -1. The panel itself
        // stays in alpha, as the last check shows: closing a tab is not a change of folder.
        QCOMPARE(m_workspace->activeTabIndex(), remaining.contains(QLatin1String("alpha")) ? 0 : -1);
        // A closed tab's button leaves the row.
        QCOMPARE(m_tabBar->layout()->count(), remaining.size());
        // The button is out of the layout at once, but its deletion may wait for the event loop,
        // so this check retries.
        if (remaining.size() < count)
            QTRY_VERIFY(button.isNull());
        QCOMPARE(m_workspace->activePanel()->currentDir(), dir(QStringLiteral("alpha")));
    }

    void closeTabOutOfRange_data()
    {
        QTest::addColumn<int>("index");
        // There are two tabs, so 0 and 1 are valid: -1 and 2 are the nearest values outside on
        // either side, and 1000 is far beyond.
        QTest::newRow("-1") << -1;
        QTest::newRow("count") << 2;
        QTest::newRow("far") << 1000;
    }

    void closeTabOutOfRange()
    {
        QFETCH(int, index);
        startWorkspace();
        addTabs({QStringLiteral("alpha"), QStringLiteral("plain")});
        // No tab is active: closing the active tab is the same.
        goTo(m_workspace->activePanel(), QStringLiteral("beta"));
        const QStringList before = tabsInSettings();
        // Neither call may change the row or the stored list. With beta open there is no active
        // tab, so the second call meets the index -1 on its own.
        m_workspace->closeTab(index);
        m_workspace->closeActiveTab();
        QCOMPARE(tabNames(*m_workspace), (QStringList{"alpha", "plain"}));
        QCOMPARE(tabsInSettings(), before);
    }

    void focusRules()
    {
        startWorkspace();
        DirListPanel* left = m_workspace->leftPanel();
        DirListPanel* right = m_workspace->rightPanel();
        goTo(right, QStringLiteral("beta"));
        QTRY_COMPARE(m_workspace->activePanel(), left);
        // Both spies are connected once the left panel is active and are never cleared, so the
        // counts below add up over the whole test. A step inserted between them has to take that
        // into account.
        QSignalSpy activeChanged(m_workspace, &Workspace::activePanelChanged);
        QSignalSpy dirChanged(m_workspace, &Workspace::currentDirChanged);

        // Focus outside the panels keeps the active one.
        m_rowEdit->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), m_rowEdit);
        QCOMPARE(m_workspace->activePanel(), left);
        QCOMPARE(activeChanged.count(), 0);

        // A change of the inactive panel's folder is not the workspace's news.
        goTo(right, QStringLiteral("Gamma"));
        QCOMPARE(dirChanged.count(), 0);

        // Emptied so that the one entry expected below can come only from the right panel becoming
        // active: its folder Gamma counts as used at that moment, not when the panel went there.
        OB::CoreObjects::history()->clear(OB::History::DirsUsed);
        focusPanel(right);
        QCOMPARE(activeChanged.count(), 1);
        QCOMPARE(activeChanged.first().first().value<DirListPanel*>(), right);
        QVERIFY(right->isActive());
        QVERIFY(!left->isActive());
        QCOMPARE(m_workspace->inactivePanel(), left);
        const QList<OB::HistoryItem> used = OB::CoreObjects::history()->items(OB::History::DirsUsed);
        QCOMPARE(used.size(), 1);
        QCOMPARE(used.first().path, dir(QStringLiteral("Gamma")));

        // Focus moving inside the active panel changes nothing.
        right->pathBar()->setFocus(Qt::OtherFocusReason);
        right->listView()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(activeChanged.count(), 1);

        goTo(right, QStringLiteral("alpha"));
        // The count of 1 also covers the switch of panels before it: making the right panel active
        // announced a new active panel but no change of folder.
        QCOMPARE(dirChanged.count(), 1);
        QCOMPARE(dirChanged.first().first().value<Path>(), dir(QStringLiteral("alpha")));
    }

    // A handle dropped within less than 30 pixels of equal widths goes to the middle; at 30 and
    // beyond it stays where it was left. The signs test both sides of the middle.
    void equalising_data()
    {
        QTest::addColumn<int>("difference");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("29 px") << 29 << true;
        QTest::newRow("30 px") << 30 << false;
        QTest::newRow("-29 px") << -29 << true;
        QTest::newRow("-30 px") << -30 << false;
        QTest::newRow("60 px") << 60 << false;
    }

    void equalising()
    {
        QFETCH(int, difference);
        QFETCH(bool, snaps);
        createWorkspace();
        showWorkspace();
        // An inner width of the parity of the difference allows it exactly.
        const int width = 1000 + (difference % 2 != 0 ? 1 : 0);
        // The handle takes its own width out of the splitter, so it is added here to leave exactly
        // the wanted width for the two panels.
        m_workspace->setFixedWidth(width + m_workspace->handleWidth());
        QTRY_COMPARE(m_workspace->width(), width + m_workspace->handleWidth());
        QCOMPARE(m_workspace->sizes().at(0) + m_workspace->sizes().at(1), width);
        const int left = (width + difference) / 2;
        // Starts well off the middle, so that the move has a distance to cover and a result near
        // the middle cannot be left over from before.
        m_workspace->setSizes({200, width - 200});

        m_workspace->moveSplitter(left, 1);
        const QList<int> sizes = m_workspace->sizes();
        // An odd width such as 1001 splits into 500 and 501 at best, so a difference of one pixel
        // counts as equal.
        if (snaps)
            QVERIFY2(std::abs(sizes.at(0) - sizes.at(1)) <= 1, qPrintable(QString::number(sizes.at(0) - sizes.at(1))));
        else
            QCOMPARE(sizes, (QList<int>{left, width - left}));
    }

    void doubleClickOnTheHandleEqualises()
    {
        createWorkspace();
        showWorkspace();
        const int width = m_workspace->sizes().at(0) + m_workspace->sizes().at(1);
        m_workspace->setSizes({200, width - 200});
        // The handle between the two panels has index 1; QSplitter keeps the one at index 0
        // hidden.
        QSplitterHandle* handle = m_workspace->handle(1);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, handle->rect().center());
        const QList<int> sizes = m_workspace->sizes();
        QVERIFY(std::abs(sizes.at(0) - sizes.at(1)) <= 1);
    }

    void tabRowLooksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void tabRowLooksRight()
    {
        OB_TAKE_LOOK();
        startWorkspace();
        addTabs({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("Gamma")});
        goTo(m_workspace->activePanel(), QStringLiteral("beta"));
        // The buttons have to be visible and the pending layout requests delivered before the
        // grab, or the picture could show the row before its tabs are in place.
        for (OB::TabButton* button : m_workspace->tabButtons())
            QTRY_VERIFY(button->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = m_window->grab();
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("workspace"), look));
        // Every tab shows its whole name inside the row.
        for (OB::TabButton* button : m_workspace->tabButtons()) {
            QTRY_VERIFY(button->isVisible());
            // The button's rectangle is mapped to the coordinates of the tab row first, as its own
            // geometry refers to its direct parent.
            QVERIFY(m_tabBar->rect().contains(QRect(button->mapTo(m_tabBar, QPoint()), button->size())));
            // Measured with the button's own font, so the check also holds for the looks with a
            // larger font or scale.
            QVERIFY(button->width() >= QFontMetrics(button->font()).horizontalAdvance(button->path().name()));
        }
    }
};

OB_GUI_TEST_MAIN(TestWorkspace)

#include "tst_workspace.moc"
