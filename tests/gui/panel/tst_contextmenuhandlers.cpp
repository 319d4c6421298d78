/*
 * Tests the two right-click menus of a file list: the one for result lists, built from
 * BaseDirListActions, and the panel's own, built from the main actions. Each test gets a temp tree
 * with plain items, working and dangling links and an archive holding a link, along with a main
 * window, its actions and a panel showing the tree. createMenu() reads the current item and the
 * action states when it is called, so a test sets these first. The menus are then examined as
 * objects, without being opened.
 */
#include "gui/panel/basedirlistcontextmenuhandler.h"
#include "gui/panel/dirlistcontextmenuhandler.h"

#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/action.h"
#include "gui/panel/basedirlistactions.h"
#include "gui/panel/dirlistoperations.h"
#include "gui/panel/dirlistpanel.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "looktest.h"
#include "temptree.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <unistd.h>

#include <memory>

using OB::Path;

namespace {

// Finds an entry by its exact text and gives null if there is none. An entry whose text carries a
// key after a tab is not found by its bare name.
QAction* entry(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

const QString linkEntry = QStringLiteral("Go to link target");

}

class TestContextMenuHandlers : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->makeDir(QStringLiteral("folder")));
        QVERIFY(m_tree->makeFile(QStringLiteral("file.txt"), "x"));
        QVERIFY(m_tree->makeDir(QStringLiteral("pack/inner")));
        // Pairs of target and link name. Relative targets are resolved from the folder holding the
        // link, so "inner" leads from pack/inner link to pack/inner, while "missing" is never
        // created. The first pair spells out the type that the others take.
        for (const auto& [target, link] :
             {std::pair{"file.txt", "file link"}, {"folder", "folder link"}, {"missing", "dangling link"},
              {"inner", "pack/inner link"}}) {
            QCOMPARE(::symlink(target, QFile::encodeName(m_tree->path(QLatin1String(link))).constData()), 0);
        }
        // Run inside "pack", so that the archive holds "inner" and "inner link" at its top. The
        // link has to be stored as a link and not as the folder it leads to; linkEntryOffered()
        // checks that it still is one.
        QCOMPARE(OB::Test::runArchiver({QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-snl"),
                                        m_tree->path(QStringLiteral("pack.zip")), QStringLiteral("inner"),
                                        QStringLiteral("inner link")},
                                       m_tree->path(QStringLiteral("pack"))),
                 0);
        m_mainWindow = std::make_unique<OB::MainWindow>();
        m_mainActions = new OB::MainActions(m_mainWindow.get());
        m_panel = std::make_unique<OB::DirListPanel>(m_mainActions, nullptr);
        QVERIFY(m_panel->listView()->goToDir(Path::fromString(m_tree->root(), true)));
    }

    void cleanupFunction() override
    {
        // The reverse of the order of creation: the panel was given the main actions and lists the
        // tree, so it goes before both.
        m_panel.reset();
        m_mainWindow.reset();
        m_tree.reset();
    }

    // A link to a folder is listed as a folder.
    void goTo(const QString& name)
    {
        const QString text = m_tree->path(name);
        // isDir() follows links: it gives true for "folder link" and false for "file link". The
        // path needs the right kind to equal the view's current path.
        const Path path = Path::fromString(text, QFileInfo(text).isDir());
        QVERIFY(m_panel->listView()->goToItem(path, OB::ListView::NoScrolling));
        QCOMPARE(m_panel->listView()->currentPath(), path);
    }

    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<OB::MainWindow> m_mainWindow;
    OB::MainActions* m_mainActions = nullptr;
    std::unique_ptr<OB::DirListPanel> m_panel;

private slots:
    // The groups of both menus; the link entry joins the open group.
    void composition_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("expected");

        // Entries are written as text, tab and key, and a separator as "-", the form composition()
        // builds from a menu.
        const QStringList toolHead{QStringLiteral("Go to\tSpace"), QStringLiteral("-"), QStringLiteral("Open\tEnter"),
                                   QStringLiteral("Open with...\tShift+Enter")};
        // The tails begin with the separator, so a link entry put between head and tail ends up as
        // the last one of the open group.
        const QStringList toolTail{
            "-", "View file\tF3", "Edit file\tF4", "-", "Cut\tCtrl+X", "Copy\tCtrl+C", "-",
            "Rename...\tF2", "Copy to...\tF5", "Move to...\tF6", "-", "Compress to archive...\tShift+F5",
            "Extract from archive...\tShift+F6", "-", "Move to Trash...\tDel", "Delete...\tShift+Del", "-",
            "Copy path...\tF8", "Properties\tAlt+Enter"};
        // The panel's menu shows the main actions with their own texts and
        // keys; Open names Enter once.
        const QStringList panelHead{QStringLiteral("Open\tEnter"), QStringLiteral("Open with...\tShift+Enter")};
        const QStringList panelTail{
            "-", "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", "-", "Rename...\tF2", "View file\tF3",
            "Edit file\tF4", "-", "Copy to...\tF5", "Move to...\tF6", "Make folder...\tF7", "-",
            "Compress to archive...\tShift+F5", "Extract from archive...\tShift+F6", "-", "Move to Trash...\tDel",
            "Delete...\tShift+Del", "-", "Copy path...\tF8", "Folder content\tCtrl+Enter", "Properties\tAlt+Enter"};
        const QString link = linkEntry + QStringLiteral("\tRight");

        QTest::newRow("tool, file") << false << "file.txt" << toolHead + toolTail;
        QTest::newRow("tool, link") << false << "file link" << toolHead + QStringList{link} + toolTail;
        QTest::newRow("panel, file") << true << "file.txt" << panelHead + panelTail;
        QTest::newRow("panel, link") << true << "folder link" << panelHead + QStringList{link} + panelTail;
    }

    void composition()
    {
        QFETCH(bool, panel);
        QFETCH(QString, current);
        QFETCH(QStringList, expected);

        goTo(current);
        OB::DirListView* view = m_panel->listView();
        std::unique_ptr<QMenu> menu;
        // The handler is a temporary that is gone at the end of the statement, so the menu has to
        // work without it.
        if (panel) {
            menu = OB::DirListContextMenuHandler(view, m_mainActions).createMenu();
        } else {
            auto* actions = new OB::BaseDirListActions(m_panel->operations(), view, m_panel->listModel());
            menu = OB::BaseDirListContextMenuHandler(view, actions, nullptr).createMenu();
        }
        QStringList shown;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                shown.append(QStringLiteral("-"));
                continue;
            }
            QString text = action->text();
            const QKeySequence key = action->shortcut();
            // An entry may bring its key in the text already, as the panel's "Open\tEnter" does,
            // and a second one must not be added. Otherwise "Rename..." with F2 becomes
            // "Rename...\tF2". shortcut() gives the first key of several, so "Delete..." is listed
            // with Shift+Del alone.
            if (!key.isEmpty() && !text.contains(QLatin1Char('\t')))
                text += QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
            shown.append(text);
        }
        // Comparing whole lists checks the order and the separators as well as the entries.
        QCOMPARE(shown, expected);
    }

    // The link entry follows the current item when the menu opens: only a
    // link outside an archive that leads somewhere gets it.
    void linkEntryOffered_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("current");
        // Given by the row, since a path inside an archive can't be looked up in the file system.
        // The archived link is listed as no folder, although its target is one.
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<bool>("offered");
        QTest::newRow("link to a file") << "" << "file link" << false << true;
        QTest::newRow("link to a folder") << "" << "folder link" << true << true;
        QTest::newRow("plain file") << "" << "file.txt" << false << false;
        QTest::newRow("plain folder") << "" << "folder" << true << false;
        QTest::newRow("dangling link") << "" << "dangling link" << false << false;
        QTest::newRow("link inside an archive") << "pack.zip/" << "inner link" << false << false;
    }

    void linkEntryOffered()
    {
        QFETCH(QString, dir);
        QFETCH(QString, current);
        QFETCH(bool, isDir);
        QFETCH(bool, offered);

        OB::DirListView* view = m_panel->listView();
        if (!dir.isEmpty()) {
            m_panel->setCurrentDir(m_tree->path(dir));
            // Makes sure that the panel really went into the archive before items are looked for
            // there.
            QVERIFY(m_panel->currentDir().isArchived());
        }
        const Path path = m_panel->currentDir().child(current, isDir);
        QVERIFY(view->goToItem(path, OB::ListView::NoScrolling));
        QCOMPARE(view->currentPath(), path);
        // An archived item that is no link would get no link entry either, and the row would pass
        // without testing anything.
        if (!dir.isEmpty())
            QVERIFY(view->currentItem().pathInfo.isSymLink());

        auto* actions = new OB::BaseDirListActions(m_panel->operations(), view, m_panel->listModel());
        const std::unique_ptr<QMenu> toolMenu = OB::BaseDirListContextMenuHandler(view, actions, nullptr).createMenu();
        const std::unique_ptr<QMenu> panelMenu = OB::DirListContextMenuHandler(view, m_mainActions).createMenu();
        for (const QMenu* menu : {toolMenu.get(), panelMenu.get()}) {
            QAction* link = entry(*menu, linkEntry);
            // Both menus must give the same answer, so one expectation serves the two.
            QCOMPARE(link != nullptr, offered);
            if (link)
                QCOMPARE(link->shortcut(), QKeySequence(Qt::Key_Right));
        }
    }

    // The entries show the states of their actions and change none.
    void entriesShowActionStates()
    {
        OB::DirListView* view = m_panel->listView();
        auto* actions = new OB::BaseDirListActions(m_panel->operations(), view, m_panel->listModel());
        goTo(QStringLiteral("folder"));
        const std::unique_ptr<QMenu> toolMenu = OB::BaseDirListContextMenuHandler(view, actions, nullptr).createMenu();
        // The menu holds the action itself and not a copy, so the disabled state checked next is
        // also what the entry shows.
        QVERIFY(toolMenu->actions().contains(actions->m_viewFileAction));
        QVERIFY(!actions->m_viewFileAction->isEnabled());
        QVERIFY(!actions->m_editFileAction->isEnabled());

        m_mainActions->m_openAction->setEnabled(false);
        m_mainActions->m_pasteAction->setEnabled(false);
        const std::unique_ptr<QMenu> panelMenu = OB::DirListContextMenuHandler(view, m_mainActions).createMenu();
        QVERIFY(!panelMenu->actions().first()->isEnabled());
        QVERIFY(panelMenu->actions().contains(m_mainActions->m_pasteAction));
        // Still disabled after createMenu(), so building the menu did not switch it back on.
        QVERIFY(!m_mainActions->m_pasteAction->isEnabled());

        // The stand-in of Open triggers the main action, and names Enter when
        // the action's text does not.
        m_mainActions->m_openAction->setEnabled(true);
        // A text without a tab, so the key name in the expected entry must have been added by the
        // handler.
        m_mainActions->m_openAction->setText(QStringLiteral("Open"));
        const std::unique_ptr<QMenu> again = OB::DirListContextMenuHandler(view, m_mainActions).createMenu();
        QCOMPARE(again->actions().first()->text(),
                 QStringLiteral("Open\t") + QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText));
        QSignalSpy opened(m_mainActions->m_openAction, &QAction::triggered);
        again->actions().first()->trigger();
        QCOMPARE(opened.count(), 1);
    }

    void look_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::scaledLook, OB::Test::twentyPointLook});
    }

    void look()
    {
        // Leaves the settings of the current row in a local named look, which keepGrab() is given
        // below.
        OB_TAKE_LOOK();
        goTo(QStringLiteral("folder link"));
        OB::DirListView* view = m_panel->listView();
        auto* actions = new OB::BaseDirListActions(m_panel->operations(), view, m_panel->listModel());
        const std::unique_ptr<QMenu> menu = OB::BaseDirListContextMenuHandler(view, actions, nullptr).createMenu();
        // The menu is never shown, so it has to be given its size before it is drawn into a
        // picture.
        menu->adjustSize();
        // The hint must exceed the bare text of a long entry, since margins and the key need room
        // beside it.
        QVERIFY(menu->sizeHint().width() > menu->fontMetrics().horizontalAdvance(QStringLiteral("Extract from archive...")));
        QVERIFY(OB::Test::keepGrab(menu->grab(), QStringLiteral("toolmenu"), look));
    }

    // The panel installs its handler on its view.
    void panelInstallsHandler()
    {
        // findChild() searches the objects below the view, so this also shows that the view is the
        // handler's ancestor and deletes it along with itself.
        QVERIFY(m_panel->listView()->findChild<OB::DirListContextMenuHandler*>() != nullptr);
    }
};

OB_GUI_TEST_MAIN(TestContextMenuHandlers)
#include "tst_contextmenuhandlers.moc"
