/*
 * Exercises the main window's menus and actions: texts, keys, contexts, roles, enabled states and
 * what triggering them does. A test starts from a temporary folder tree and a fresh main window
 * whose actions object it drives directly. Tests that need file lists add two real panels,
 * register them with the fake main window and emit the window's panel signal by hand, which wires
 * the actions to one panel. Results are then read back from the actions, the panels' models, the
 * settings, the clipboard, newly opened windows or recorders that stand for external programs and
 * the browser. Panels are built with a pointer to the actions object, so they have to go before
 * the window that provides it.
 */
#include "gui/app/mainactions.h"

#include "core/paths/serviceaddresses.h"
#include "core/services/bookmarks.h"
#include "core/services/commands.h"
#include "core/services/filter.h"
#include "core/services/history.h"
#include "core/services/predefinedfilters.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/pathnavigationhistory.h"
#include "gui/foundation/action.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/shortcut.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/operations/bookmarkeditdialog.h"
#include "gui/operations/pathlineedit.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/preferences/commandcenterwindow.h"
#include "gui/preferences/commandeditwidget.h"
#include "gui/tools/duplicateswindow.h"
#include "gui/tools/historylistmodel.h"
#include "gui/tools/recentfileswindow.h"
#include "gui/tools/synchronizefolderswindow.h"

#include "archivertesthelpers.h"
#include "bookmarkstesting.h"
#include "commandrecorder.h"
#include "fakemainwindow.h"
#include "fakeprogram.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "openwindows.h"
#include "scopedenvironmentvariable.h"
#include "servicestandin.h"
#include "temptree.h"
#include "urlrecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using OB::Action;
using OB::DirListPanel;
using OB::MainActions;
using OB::Path;

namespace {

// One line per entry: "text|keys", "-" for a separator, ">title" for a submenu.
QStringList menuRows(const QMenu* menu)
{
    // A plain string per entry lets a whole menu be compared in one step, and a mismatch names the
    // first differing row. PortableText keeps the key names independent of platform and language.
    // An action with two keys gives "Properties|Alt+Enter; Alt+Return", one with no key ends in a
    // bare "|".
    QStringList rows;
    for (const QAction* action : menu->actions()) {
        // The separator test comes first, and a submenu is reported by title only, so a key on the
        // submenu's own action would not show in the row.
        if (action->isSeparator())
            rows.append(QStringLiteral("-"));
        else if (action->menu())
            rows.append(QLatin1Char('>') + action->text());
        else
            rows.append(action->text() + QLatin1Char('|')
                        + QKeySequence::listToString(action->shortcuts(), QKeySequence::PortableText));
    }
    return rows;
}

// The menus' entries and the two zoom actions.
QList<QAction*> allActions(const MainActions& actions)
{
    // The Commands submenu appears in the Tools menu as an entry with a menu, which is skipped
    // there, while its contents are collected through its own place in the list. Each command
    // entry is thus returned once.
    QList<QAction*> result;
    for (const QMenu* menu : {actions.m_panelsMenu, actions.m_itemsMenu, actions.m_operationsMenu,
                              actions.m_toolsMenu, actions.m_commandsMenu, actions.m_helpMenu}) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu())
                result.append(action);
    }
    // The zoom actions are in none of the menus, so they have to be added by hand to get the same
    // checks as the entries.
    result.append({actions.m_zoomInAction, actions.m_zoomOutAction});
    return result;
}

using Member = Action* MainActions::*;

// The platform's keys, which differ between window systems.
QString standardKeys(QKeySequence::StandardKey key)
{
    // Uses the same format and separator as menuRows, so the result can be appended directly to an
    // expected row.
    return QKeySequence::listToString(QKeySequence::keyBindings(key), QKeySequence::PortableText);
}

}

// initFunction and cleanupFunction form a pair around a test. The window starts without panels, so
// a test that reads or changes panel state has to call makePanels first, while tests of texts,
// keys and roles can do without.
class TestMainActions : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        // The tree's root ends up with the folders "d" and "work", the files "a.txt" and "b.txt"
        // and two archives. Expected counts and enabled states further down depend on exactly
        // these entries, so an addition here can change them.
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->makeDir(QStringLiteral("d")));
        QVERIFY(m_tree->makeDir(QStringLiteral("d/inner")));
        QVERIFY(m_tree->makeDir(QStringLiteral("work")));
        for (const char* file : {"a.txt", "b.txt", "work/inside.txt"})
            QVERIFY(m_tree->makeFile(QLatin1String(file), "x"));
        // The archiver runs with "work" as its working folder, so "inside.txt" lies at the top
        // level of each archive. The rows that step into "one.zip" look for it there. The
        // comparison with 0 stops the setup if archiving fails.
        for (const char* archive : {"one.zip", "two.zip"})
            QCOMPARE(OB::Test::runArchiver({QStringLiteral("a"), QStringLiteral("-bd"),
                                            m_tree->path(QLatin1String(archive)), QStringLiteral("inside.txt")},
                                           m_tree->path(QStringLiteral("work"))),
                     0);
        m_window = std::make_unique<OB::MainWindow>();
        m_actions = m_window->mainActions();
        QVERIFY(m_actions);
    }

    void cleanupFunction() override
    {
        // The order matters: the fake main window keeps being asked for the panels, so its
        // pointers are cleared before the panels go. The panels in turn were given m_actions,
        // which comes from the window, so they go before it.
        OB::Test::FakeMainWindow::setPanels(nullptr, nullptr);
        m_left.reset();
        m_right.reset();
        m_window.reset();
        // Restored in the reverse order of their setting.
        while (!m_service.empty())
            m_service.pop_back();
        // The tree is removed last, when no panel or window that showed its folders is left.
        m_tree.reset();
    }

    Path treeDir(const QString& relative = QString()) const
    {
        // An empty name stands for the tree's root, so data rows can write "" for it. The second
        // argument is true for folders; where the tests name a file they call Path::fromString
        // themselves with false.
        return Path::fromString(relative.isEmpty() ? m_tree->root() : m_tree->path(relative), true);
    }

    // Both panels in the tree's folder, the left one active and wired.
    void makePanels()
    {
        // The panels get no parent widget, so the unique_ptrs are their sole owners. A test that
        // puts them into a layout has to take them out again before the layout's widget dies.
        m_left = std::make_unique<DirListPanel>(m_actions, nullptr);
        m_right = std::make_unique<DirListPanel>(m_actions, nullptr);
        QVERIFY(m_left->listView()->goToDir(treeDir()));
        QVERIFY(m_right->listView()->goToDir(treeDir()));
        // Registering the panels comes after both have reached their folder and before the signal,
        // so whatever the signal triggers finds registered panels with filled lists.
        OB::Test::FakeMainWindow::setPanels(m_left.get(), m_right.get());
        emit m_window->activePanelChanged(m_left.get());
    }

    void activate(DirListPanel* panel)
    {
        // The fake's active panel changes before the signal goes out, so a receiver that asks for
        // the active panel already gets the new one. Emitting alone would announce a panel that
        // the fake does not yet report.
        OB::Test::FakeMainWindow::setActivePanel(panel);
        emit m_window->activePanelChanged(panel);
    }

    // The window's actions that have a key but neither text nor a menu.
    QList<QAction*> keyOnlyActions() const
    {
        // Bookmark keys and filter keys both end up in this group, and nothing here tells them
        // apart. A test that counts one kind has to make sure that the other contributes none.
        QList<QAction*> found;
        // Contains the zoom actions too, so they are not counted whatever their text is.
        const QList<QAction*> inMenus = allActions(*m_actions);
        for (QAction* action : m_window->actions()) {
            if (!action->shortcut().isEmpty() && action->text().isEmpty() && !inMenus.contains(action))
                found.append(action);
        }
        return found;
    }

    int row(const DirListPanel& panel, const QString& name) const
    {
        // Looks the name up in the rows currently shown, so an item hidden by a filter gives -1
        // just like one that does not exist. The result is valid only until the list changes.
        const OB::DirListModel* model = panel.listModel();
        for (int index = 0; index < model->itemCount(); ++index)
            if (model->item(index).pathInfo.path.name() == name)
                return index;
        return -1;
    }

    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<OB::MainWindow> m_window;
    // Not owned: it is fetched from m_window and is valid only as long as that window, so it has
    // to be fetched again whenever the window is replaced.
    MainActions* m_actions = nullptr;
    // Environment variables set for one test. They stay in force until cleanupFunction removes
    // them, so that a later test's window is built without them.
    std::vector<std::unique_ptr<OB::Test::ScopedEnvironmentVariable>> m_service;

    // The window again, made by a build that has the maker's addresses.
    void remakeWithService()
    {
        // The old window goes first, then the variables are set, and only then is the new window
        // built, so the new one is constructed with them in place. Call this before makePanels:
        // panels made earlier would hold a pointer to the old actions object.
        m_window.reset();
        for (const auto& [name, value] :
             {std::pair{"OMBRIX_TEST_HOME_PAGE_URL", "https://ombrix.example.org"},
              std::pair{"OMBRIX_TEST_ORGANIZATION_DOMAIN", "ombrix.example.org"},
              std::pair{"OMBRIX_TEST_REPORT_ISSUES_URL", "https://issues.example.org/ombrix/new"},
              std::pair{"OMBRIX_TEST_SUPPORT_EMAIL", "help@ombrix.example.org"}})
            m_service.push_back(std::make_unique<OB::Test::ScopedEnvironmentVariable>(name, QString::fromLatin1(value)));
        m_window = std::make_unique<OB::MainWindow>();
        // The previous pointer died with the old window, so without this line the test would use a
        // destroyed object.
        m_actions = m_window->mainActions();
    }
    std::unique_ptr<DirListPanel> m_left;
    std::unique_ptr<DirListPanel> m_right;

private slots:
    void menusHoldTheirEntriesInOrder_data()
    {
        // QTest runs a data function before the per-test setup, so no window exists yet. The rows
        // therefore carry the menu's name, which the test turns into a pointer.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");

        // These are the texts before any panel is wired, so two-state entries appear in their off
        // form, such as "Add bookmark..." and "Show hidden items". Only the keys for Quit are
        // asked from the platform; the others are written out.
        QTest::newRow("panels") << "panels" << "&Panels"
                                << QStringList{"Change location...|Space",
                                               "Edit location...|/",
                                               "Add bookmark...|Ctrl+B",
                                               "-",
                                               "Go to previous location|Alt+Left",
                                               "Go to next location|Alt+Right",
                                               "Go to parent folder|Backspace",
                                               "-",
                                               "Clone panel|Shift+Tab",
                                               "-",
                                               "Show hidden items|Ctrl+.",
                                               "View in thumbnail mode|Shift+F3",
                                               "-",
                                               "New tab|Ctrl+T",
                                               "Close tab|Ctrl+W",
                                               "Next tab|Ctrl+Tab",
                                               "Previous tab|Ctrl+Shift+Tab",
                                               "-",
                                               "Quit|" + standardKeys(QKeySequence::Quit)};
        // Qt treats Enter on the keypad and Return as different keys, so entries meant for both
        // list two sequences.
        QTest::newRow("items") << "items" << "&Items"
                               << QStringList{"Select all|Ctrl+A",
                                              "Invert selection|Ctrl+Shift+A",
                                              "Select by extension|Ctrl+E",
                                              "-",
                                              "Set filter...|Shift+Space",
                                              "-",
                                              "Sort by name|Ctrl+1",
                                              "Sort by size|Ctrl+2",
                                              "Sort by time|Ctrl+3",
                                              "-",
                                              "Sort by previous column|Ctrl+Left",
                                              "Sort by next column|Ctrl+Right",
                                              "Sort ascendingly|Ctrl+Up",
                                              "Sort descendingly|Ctrl+Down",
                                              "-",
                                              "Folder content|Ctrl+Enter; Ctrl+Return",
                                              "Properties|Alt+Enter; Alt+Return"};
        // In "Open\tEnter" the part after the tab is only drawn in the key column. No shortcut is
        // bound, hence the empty part after the bar, and tableKeysReachTheBoundActionsOnly checks
        // the same from the action's side.
        QTest::newRow("operations") << "operations" << "&Operations"
                                    << QStringList{"Open\tEnter|",
                                                   "Open with...|Shift+Enter; Shift+Return",
                                                   "-",
                                                   "Cut|Ctrl+X",
                                                   "Copy|Ctrl+C",
                                                   "Paste|Ctrl+V",
                                                   "-",
                                                   "Rename...|F2",
                                                   "View file|F3",
                                                   "Edit file|F4",
                                                   "Create file...|Shift+F4",
                                                   "-",
                                                   "Copy to...|F5",
                                                   "Move to...|F6",
                                                   "Make folder...|F7",
                                                   "-",
                                                   "Compress to archive...|Shift+F5",
                                                   "Extract from archive...|Shift+F6",
                                                   "-",
                                                   "Duplicate...|Ctrl+D",
                                                   "Create link...|Ctrl+L",
                                                   "-",
                                                   "Move to Trash...|Del; Ctrl+Backspace",
                                                   "Delete...|Shift+Del; Ctrl+Shift+Backspace"};
        // The submenu shows up as a title only; its own entries are the subject of the next row.
        QTest::newRow("tools") << "tools" << "&Tools"
                               << QStringList{"Copy path...|F8",
                                              "Terminal|F9",
                                              ">Commands",
                                              "-",
                                              "Find files and folders|Ctrl+F",
                                              "Find text in files|Ctrl+Shift+F",
                                              "Find duplicate files|Ctrl+Shift+D",
                                              "Compare and synchronize|Ctrl+S",
                                              "Recent files|Ctrl+R",
                                              "-",
                                              "Preferences|Ctrl+,"};
        // No user command exists: the entry and its separator stand alone.
        QTest::newRow("commands") << "commands" << "Commands" << QStringList{"Command center|F10", "-"};
        // Entries without a key keep the closing bar. Whether they are enabled does not show here,
        // since menuRows reads only text and keys.
        QTest::newRow("help") << "help" << "&Help"
                              << QStringList{"Help|F1",
                                             "Keyboard shortcuts|",
                                             "Introduction|",
                                             "-",
                                             "Report issue|",
                                             "Show changelog|",
                                             "Check for updates|",
                                             "About Ombrix|"};
    }

    void menusHoldTheirEntriesInOrder()
    {
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        // Built inside the test, when initFunction has made the window and these pointers exist.
        const QHash<QString, QMenu*> menus{{"panels", m_actions->m_panelsMenu},
                                           {"items", m_actions->m_itemsMenu},
                                           {"operations", m_actions->m_operationsMenu},
                                           {"tools", m_actions->m_toolsMenu},
                                           {"commands", m_actions->m_commandsMenu},
                                           {"help", m_actions->m_helpMenu}};
        // Checked first, so a name in a data row that matches no menu is not mistaken for an empty
        // menu.
        QCOMPARE(menus.value(menu)->title(), title);
        QCOMPARE(menuRows(menus.value(menu)), rows);
    }

    void menusLookRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::largeFontLook, OB::Test::scaledLook});
    }

    void disabledEntriesLegible_data()
    {
        OB::Test::addThemeRows();
    }

    // The entries this build cannot offer are greyed but can still be read,
    // in every shipped theme: drawn in the theme's disabled text colour alone
    // (no light relief that doubles the glyphs), which stands out from the
    // menu.
    void disabledEntriesLegible()
    {
        // The theme is applied before the colour is read and before the menu opens, so palette and
        // picture belong to the same theme.
        QFETCH(QString, theme);
        QVERIFY(OB::Preferences::applyTheme(theme));
        const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        QMenu* menu = m_actions->m_helpMenu;
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The grab has to wait until the menu is exposed, since action geometry and drawing are
        // settled only once it is shown.
        const QPixmap picture = menu->grab();
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("menu-disabled-") + theme, OB::Test::plainLook));
        const QImage image = picture.toImage();
        // Counts the entries actually examined. Without it the loop would pass with nothing
        // checked if no entry were disabled.
        int disabled = 0;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->isEnabled())
                continue;
            ++disabled;
            const OB::Test::RegionContrast seen = OB::Test::regionContrast(image, menu->actionGeometry(action));
            // The largest difference over the three channels. If the text is drawn as (120, 124,
            // 118) and the theme's grey is (120, 120, 120), the differences are 0, 4 and 2, so
            // this is 4 and within the limit of 8. A single channel that is 9 off fails.
            const int off = std::max({std::abs(seen.foreground.red() - grey.red()),
                                      std::abs(seen.foreground.green() - grey.green()),
                                      std::abs(seen.foreground.blue() - grey.blue())});
            // The two conditions cover different failures: the first catches text drawn in another
            // colour than the theme's, the second a theme whose own disabled colour is too close
            // to the menu's background.
            QVERIFY2(off <= 8 && seen.ratio >= 3.0, qPrintable(QStringLiteral("%1: %2 on %3, contrast %4")
                                                       .arg(action->text(), seen.foreground.name(),
                                                            seen.background.name())
                                                       .arg(seen.ratio, 0, 'f', 2)));
        }
        // A build from source offers no changelog and no update check.
        QVERIFY(disabled >= 2);
        // Reached only when the checks above hold, since QVERIFY leaves the function at once on
        // failure.
        menu->hide();
    }

    void menusLookRight()
    {
        OB_TAKE_LOOK();
        // With panels wired the entries show texts and states that belong to a real folder. The
        // pictures are taken in that state.
        makePanels();
        for (QMenu* menu : {m_actions->m_panelsMenu, m_actions->m_itemsMenu, m_actions->m_operationsMenu,
                            m_actions->m_toolsMenu, m_actions->m_helpMenu}) {
            menu->popup(QPoint(0, 0));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            const QPixmap picture = menu->grab();
            // Confirms that the requested scale really took effect; otherwise the scaled row would
            // only repeat the plain one.
            QCOMPARE(picture.devicePixelRatio(), look.scale);
            // The mnemonic mark is dropped from the title, so "&Panels" is kept under
            // "menu-Panels".
            QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("menu-") + menu->title().remove(QLatin1Char('&')), look));
            // Every entry's text and key fit beside each other.
            const QFontMetrics metrics(menu->font());
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                // NativeText is the form that a menu displays, unlike the PortableText of
                // menuRows. Only the first key is measured, because a menu entry shows just its
                // primary shortcut.
                const QString keys = action->shortcut().toString(QKeySequence::NativeText);
                // Cuts off what follows a tab and the mnemonic mark, neither of which belongs to
                // the label. "Open\tEnter" is measured as "Open".
                const QString text = action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
                // The row has to be strictly wider than label and key together, so at least some
                // space is left for the gap between them.
                QVERIFY2(menu->actionGeometry(action).width() > metrics.horizontalAdvance(text + keys),
                         qPrintable(action->text()));
            }
            menu->hide();
        }
    }

    void contextsAndRolesAreSetPerAction()
    {
        // An action in this list works from any window of the program, the remaining ones only
        // while their own window is active. The loop compares both ways, so moving an action to
        // the other group means changing this list.
        const QList<Action*> applicationWide{
            m_actions->m_showHideHiddenItemsAction, m_actions->m_terminalAction,
            m_actions->m_editCommandsAction,        m_actions->m_findFilesAndFoldersAction,
            m_actions->m_findTextInFilesAction,     m_actions->m_findDuplicateFilesAction,
            m_actions->m_recentFilesAction,         m_actions->m_preferencesAction,
            m_actions->m_helpAction};
        // Actions not named here must have NoRole. Qt's default role guesses from the text, and on
        // macOS it would move entries whose words resemble "Preferences" or "About" into the
        // application menu.
        const QHash<QAction*, QAction::MenuRole> roles{
            {m_actions->m_quitAction, QAction::QuitRole},
            {m_actions->m_preferencesAction, QAction::PreferencesRole},
            {m_actions->m_aboutAction, QAction::AboutRole},
            {m_actions->m_checkForUpdatesAction, QAction::ApplicationSpecificRole}};
        for (QAction* action : allActions(*m_actions)) {
            const bool wide = applicationWide.contains(action);
            QCOMPARE(action->shortcutContext(), wide ? Qt::ApplicationShortcut : Qt::WindowShortcut);
            QCOMPARE(action->menuRole(), roles.value(action, QAction::NoRole));
            // Entries with two states change their text and icon instead of carrying a check mark.
            QCOMPARE(action->isCheckable(), false);
            // Every action is the window's, so its key works without a menu.
            QVERIFY(m_window->actions().contains(action));
        }
    }

    void tableKeysReachTheBoundActionsOnly()
    {
        OB::ShortcutManager* manager = OB::Application::shortcutManager();
        // The manager addresses keys by position in its table, so the position is looked up from
        // the member instead of being written as a number that a new table entry would shift.
        const int renameIndex = manager->shortcuts().indexOf(&manager->m_rename);
        QVERIFY(renameIndex >= 0);
        manager->setShortcut(renameIndex, QKeySequence(Qt::CTRL | Qt::Key_F12));
        // Comparing the complete list shows that the new key replaces F2 and is not added beside
        // it.
        QCOMPARE(m_actions->m_renameAction->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_F12)});

        // A table change that names the fixed keys leaves their actions alone.
        const int copyPathIndex = manager->shortcuts().indexOf(&manager->m_copyPath);
        manager->setShortcut(copyPathIndex, QKeySequence(QKeySequence::Copy));
        // Copy path now has the same sequence as the fixed Copy action. The following lines check
        // that this clash neither removes nor changes the keys of actions that are not tied to the
        // table.
        QCOMPARE(m_actions->m_copyPathAction->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(m_actions->m_cutAction->shortcut(), QKeySequence(QKeySequence::Cut));
        QCOMPARE(m_actions->m_copyAction->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(m_actions->m_pasteAction->shortcut(), QKeySequence(QKeySequence::Paste));
        // The full list is compared, so an extra zoom key would fail as well.
        QCOMPARE(m_actions->m_zoomInAction->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus)});
        QCOMPARE(m_actions->m_zoomOutAction->shortcuts(),
                 QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Minus)});
        QVERIFY(m_actions->m_openAction->shortcuts().isEmpty());
    }

    // Works on live objects: installing a translator makes Qt send a language change event, and
    // the titles and texts set before it have to be set again. A text assigned only at
    // construction would keep its old wording.
    void languageChangeRetranslatesEveryText()
    {
        QTranslator catalogue;
        // The catalogue's file name comes from the build through this macro. Its translations
        // start with "Xx ", which makes an untranslated text easy to detect by its beginning.
        QVERIFY(catalogue.load(QStringLiteral(OB_MAIN_ACTIONS_QM)));
        const QList<QMenu*> menus{m_actions->m_panelsMenu, m_actions->m_itemsMenu, m_actions->m_operationsMenu,
                                  m_actions->m_toolsMenu,  m_actions->m_commandsMenu, m_actions->m_helpMenu};
        QVERIFY(QCoreApplication::installTranslator(&catalogue));
        for (const QMenu* menu : menus)
            QVERIFY2(menu->title().startsWith(QLatin1String("Xx ")), qPrintable(menu->title()));
        for (const QAction* action : allActions(*m_actions))
            QVERIFY2(action->text().startsWith(QLatin1String("Xx ")), qPrintable(action->text()));
        // Label and key name are translated separately and joined by the tab, so each half carries
        // its own prefix.
        QCOMPARE(m_actions->m_openAction->text(), QStringLiteral("Xx Open\tXx Enter"));
        // The tooltip too is put together from two translated pieces, the action's text and the
        // note in brackets.
        QCOMPARE(m_actions->m_showHideHiddenItemsAction->toolTip(),
                 QStringLiteral("Xx Show hidden items (Xx currently not visible)"));

        // Removing the catalogue sends the event again, and the source texts have to return. This
        // shows that texts are rebuilt from their source and not from what was displayed before.
        QVERIFY(QCoreApplication::removeTranslator(&catalogue));
        QCOMPARE(m_actions->m_panelsMenu->title(), QStringLiteral("&Panels"));
        QCOMPARE(m_actions->m_openAction->text(), QStringLiteral("Open\tEnter"));
    }

    void selectionDecidesWhatIsEnabled_data()
    {
        // "folder" names an archive to step into, empty for the tree's root. "current" is the
        // current row's name, with ".." for the parent row, and "enabled" lists short names that
        // have to match the first members in the test's watched list.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("quickFilter");
        QTest::addColumn<QStringList>("enabled");

        // Folder content, Properties, Cut, Copy, Rename, Copy to, Move to,
        // Compress, Move to Trash, Delete, Copy path, Extract, View file,
        // Edit file, Select by extension, Open with, Create link, Duplicate.
        const QStringList transfers{"cut", "copy", "rename", "copyTo", "moveTo", "compress", "trash", "delete"};
        // These go by the current row alone, whatever is selected, and are off when that is the
        // parent row. The transfers above instead need something to act on: a selection, or else a
        // current row other than the parent row.
        const QStringList notParent{"byExtension", "openWith", "createLink", "duplicate"};
        QTest::newRow("parent row current") << QString() << QStringList() << ".." << QString()
                                            << QStringList{"folderContent", "properties", "copyPath"};
        // The selection takes precedence over the current row: the transfers are on although the
        // parent row is current, and Folder content is off because only a file is selected.
        QTest::newRow("file selected, parent row current")
            << QString() << QStringList{"a.txt"} << ".." << QString()
            << QStringList{"properties", "copyPath"} + transfers;
        QTest::newRow("folder current") << QString() << QStringList() << "d" << QString()
                                        << QStringList{"folderContent", "properties", "copyPath"} + transfers
                                               + notParent;
        QTest::newRow("file current") << QString() << QStringList() << "a.txt" << QString()
                                      << QStringList{"properties", "copyPath", "viewFile", "editFile"} + transfers
                                             + notParent;
        // Extract needs exactly one archive and nothing else. The rows with two archives, and with
        // a folder beside an archive, leave it off.
        QTest::newRow("one archive selected") << QString() << QStringList{"one.zip"} << ".." << QString()
                                              << QStringList{"properties", "copyPath", "extract"} + transfers;
        QTest::newRow("two archives selected") << QString() << QStringList{"one.zip", "two.zip"} << ".." << QString()
                                               << QStringList{"properties", "copyPath"} + transfers;
        // Selection and current row count at the same time here: Extract looks at the selected
        // "one.zip", while View file and Edit file look at the current "a.txt".
        QTest::newRow("archive selected, other row current")
            << QString() << QStringList{"one.zip"} << "a.txt" << QString()
            << QStringList{"properties", "copyPath", "extract", "viewFile", "editFile"} + transfers + notParent;
        QTest::newRow("archive current") << QString() << QStringList() << "one.zip" << QString()
                                         << QStringList{"properties", "copyPath", "extract", "viewFile", "editFile"}
                                                + transfers + notParent;
        // One folder in the selection is enough for Folder content, even with a file beside it.
        QTest::newRow("folder and archive selected") << QString() << QStringList{"d", "one.zip"} << ".."
                                                     << QString()
                                                     << QStringList{"folderContent", "properties", "copyPath"}
                                                            + transfers;
        // With no row there is no current item and hence no parent row either, so the second group
        // stays on while everything that needs an item is off.
        QTest::newRow("no rows at all") << QString() << QStringList() << QString() << "nothing matches"
                                        << notParent;
        // Inside an archive Properties is off, unlike for the same kind of row in an ordinary
        // folder. Copying, viewing and editing remain possible.
        QTest::newRow("inside an archive, file current")
            << "one.zip" << QStringList() << "inside.txt" << QString()
            << QStringList{"copyPath", "viewFile", "editFile"} + transfers + notParent;
        QTest::newRow("inside an archive, file selected")
            << "one.zip" << QStringList{"inside.txt"} << ".." << QString() << QStringList{"copyPath"} + transfers;
    }

    void selectionDecidesWhatIsEnabled()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, selected);
        QFETCH(QString, current);
        QFETCH(QString, quickFilter);
        QFETCH(QStringList, enabled);
        // Pairs the short names of the data rows with the actions. Member pointers are used
        // because they do not depend on a particular window. The order of this list also fixes the
        // order of the two lists compared at the end.
        const QList<std::pair<QString, Member>> watched{
            {"folderContent", &MainActions::m_folderContentAction},
            {"properties", &MainActions::m_propertiesAction},
            {"cut", &MainActions::m_cutAction},
            {"copy", &MainActions::m_copyAction},
            {"rename", &MainActions::m_renameAction},
            {"copyTo", &MainActions::m_copyToAction},
            {"moveTo", &MainActions::m_moveToAction},
            {"compress", &MainActions::m_compressToArchiveAction},
            {"trash", &MainActions::m_moveToTrashAction},
            {"delete", &MainActions::m_deleteAction},
            {"copyPath", &MainActions::m_copyPathAction},
            {"extract", &MainActions::m_extractFromArchiveAction},
            {"viewFile", &MainActions::m_viewFileAction},
            {"editFile", &MainActions::m_editFileAction},
            {"byExtension", &MainActions::m_selectByExtensionAction},
            {"openWith", &MainActions::m_openWithAction},
            {"createLink", &MainActions::m_createLinkAction},
            {"duplicate", &MainActions::m_duplicateAction}};
        makePanels();
        DirListPanel& panel = *m_left;
        OB::DirListView* view = panel.listView();
        // An archive is entered through its root path; the path of the archive itself is that of a
        // file, hence false.
        if (!folder.isEmpty())
            QVERIFY(view->goToDir(Path::archiveRoot(Path::fromString(m_tree->path(folder), false))));
        if (!quickFilter.isEmpty()) {
            view->setQuickFilter(quickFilter);
            // Confirms that the text really matches nothing and that the parent row disappears as
            // well. The expectation for an empty list depends on both.
            QCOMPARE(panel.listModel()->itemCount(), 0);
        }
        if (!current.isEmpty()) {
            // The parent row is taken as row 0 and is not searched by name. A name that is not in
            // the list gives -1 and stops the test.
            const int currentRow = current == QLatin1String("..") ? 0 : row(panel, current);
            QVERIFY(currentRow >= 0);
            view->setCurrentIndex(currentRow);
        }
        QList<int> rows;
        for (const QString& name : selected) {
            rows.append(row(panel, name));
            // Rejects a name that was not found, which gives -1, and also row 0, since the parent
            // row is not something to select.
            QVERIFY(rows.last() > 0);
        }
        if (!rows.isEmpty())
            panel.listModel()->selectItems(rows, true);

        QStringList actual;
        for (const auto& [name, member] : watched)
            if ((m_actions->*member)->isEnabled())
                actual.append(name);
        // Expected names are picked in the order of the watched list, so a data row may list them
        // in any order. A name absent from that list has no effect here, so a new one has to be
        // added there too.
        QStringList expected;
        for (const auto& [name, member] : watched)
            if (enabled.contains(name))
                expected.append(name);
        QCOMPARE(actual, expected);
    }

    void twoStateActionsFollowTheirCondition_data()
    {
        QTest::addColumn<Member>("member");
        QTest::addColumn<QString>("offText");
        QTest::addColumn<QString>("offIcon");
        QTest::addColumn<QString>("onText");
        QTest::addColumn<QString>("onIcon");

        // Each row gives text and icon for both states, since the two are set together and either
        // could be left behind.
        QTest::newRow("bookmark") << &MainActions::m_editBookmarkAction << "Add bookmark..."
                                  << "non-bookmark.svg" << "Edit bookmark..." << "bookmark.svg";
        QTest::newRow("filter") << &MainActions::m_setFilterAction << "Set filter..." << "filter-off.svg"
                                << "Change filter..." << "filter-on.svg";
        QTest::newRow("view mode") << &MainActions::m_toggleThumbnailModeAction << "View in thumbnail mode"
                                   << "thumbnail-mode.svg" << "View in list mode" << "list-mode.svg";
        QTest::newRow("hidden items") << &MainActions::m_showHideHiddenItemsAction << "Show hidden items"
                                      << "unhide.svg" << "Hide hidden items" << "hide.svg";
    }

    void twoStateActionsFollowTheirCondition()
    {
        QFETCH(Member, member);
        QFETCH(QString, offText);
        QFETCH(QString, offIcon);
        QFETCH(QString, onText);
        QFETCH(QString, onIcon);
        Action* action = m_actions->*member;
        makePanels();
        OB::DirListModel* model = m_left->listModel();
        // Brings about the condition in the place where it lives: the bookmark list, the model's
        // filter, or the action itself. The last two cases only flip the state and ignore the
        // argument, so calls have to alternate, starting with true from the off state.
        const auto turn = [&](bool on) {
            if (member == &MainActions::m_editBookmarkAction) {
                OB::Bookmarks* bookmarks = OB::CoreObjects::bookmarks();
                if (on)
                    bookmarks->addBookmark({QStringLiteral("tree"), treeDir(), QKeySequence()});
                else
                    bookmarks->remove(treeDir());
            } else if (member == &MainActions::m_setFilterAction) {
                // A filter with any content counts as on, a default-constructed one as off.
                model->setFilter(on ? OB::Filter({QStringLiteral("txt")}, {}, {}) : OB::Filter());
            } else if (member == &MainActions::m_toggleThumbnailModeAction) {
                m_actions->m_toggleThumbnailModeAction->trigger();
            } else {
                m_actions->m_showHideHiddenItemsAction->trigger();
            }
        };

        // Establishes the starting point that turn relies on. A state left on by earlier work
        // would show here and not as a puzzling failure later.
        QCOMPARE(action->text(), offText);
        QCOMPARE(action->iconName(), offIcon);
        turn(true);
        QCOMPARE(action->text(), onText);
        QCOMPARE(action->iconName(), onIcon);
        // Going back is checked as well, because an action that only reacts to the first change
        // would pass up to this point.
        turn(false);
        QCOMPARE(action->text(), offText);
        QCOMPARE(action->iconName(), offIcon);
    }

    void hiddenItemsToggleIsStoredAndExplained()
    {
        QSettings* settings = OB::CoreObjects::settings();
        const QString key = QStringLiteral("Preferences/ShowHiddenItems");
        QCOMPARE(m_actions->m_showHideHiddenItemsAction->toolTip(),
                 QStringLiteral("Show hidden items (currently not visible)"));
        m_actions->m_showHideHiddenItemsAction->trigger();
        // The choice is written to the settings at once on triggering, not when the program ends.
        QCOMPARE(settings->value(key), QVariant(true));
        QCOMPARE(m_actions->m_showHideHiddenItemsAction->toolTip(),
                 QStringLiteral("Hide hidden items (currently visible)"));
        m_actions->m_showHideHiddenItemsAction->trigger();
        // Back at the default the key is removed, not stored as false, so contains is tested and
        // not the value.
        QVERIFY(!settings->contains(key));
    }

    void panelSwitchRewiresHistoryActions()
    {
        makePanels();
        // Both panels can go either way.
        for (DirListPanel* panel : {m_left.get(), m_right.get()}) {
            // Starting from the root, two steps forward and one back leave a panel in "d" with the
            // root behind it and "d/inner" ahead, so both directions are possible.
            QVERIFY(panel->listView()->goToDir(treeDir(QStringLiteral("d"))));
            QVERIFY(panel->listView()->goToDir(treeDir(QStringLiteral("d/inner"))));
            QVERIFY(panel->listView()->goBackward());
        }
        QVERIFY(m_actions->m_goToPreviousLocationAction->isEnabled());
        QVERIFY(m_actions->m_goToNextLocationAction->isEnabled());

        QStringList changes;
        // Listens to enabledChanged and not only to the final state, because both panels have the
        // same possibilities and the end result would look alike even if nothing had been rewired.
        for (QAction* action : {m_actions->m_goToPreviousLocationAction, m_actions->m_goToNextLocationAction})
            connect(action, &QAction::enabledChanged, this, [&changes, action, this](bool enabled) {
                changes.append(QLatin1String(action == m_actions->m_goToPreviousLocationAction ? "back " : "next ")
                               + QLatin1String(enabled ? "on" : "off"));
            });
        activate(m_right.get());
        // Both off first, then from the right panel's history.
        QCOMPARE(changes, (QStringList{"back off", "next off", "back on", "next on"}));

        // Activating the panel that is already wired must not touch the actions. The spy on an
        // unrelated action shows that the enabled states are not recalculated either.
        changes.clear();
        QSignalSpy anyChange(m_actions->m_cutAction, &QAction::changed);
        activate(m_right.get());
        QCOMPARE(changes, QStringList());
        QCOMPARE(anyChange.count(), 0);

        // Only the wired panel's history drives the actions.
        QVERIFY(m_left->listView()->goBackward());
        QVERIFY(m_actions->m_goToPreviousLocationAction->isEnabled());
        // The same step in the right panel does reach the action, which shows that the line before
        // passed for the right reason.
        QVERIFY(m_right->listView()->goBackward());
        QVERIFY(!m_actions->m_goToPreviousLocationAction->isEnabled());
    }

    void destroyedWiredPanelLeavesTheStates()
    {
        makePanels();
        QGuiApplication::clipboard()->setText(QStringLiteral("text"));
        QVERIFY(!m_actions->m_pasteAction->isEnabled());
        // Remembered to show later that the state is left as it was, whichever it is.
        const bool cut = m_actions->m_cutAction->isEnabled();
        // The panel dies while the actions are still wired to it and without any signal for a new
        // active panel. The fake is given the surviving panel directly afterwards, so it does not
        // go on reporting the destroyed one.
        m_left.reset();
        OB::Test::FakeMainWindow::setPanels(m_right.get(), nullptr);

        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_tree->path(QStringLiteral("a.txt")))});
        // The clipboard takes ownership of the data, hence the plain new. The file would normally
        // enable Paste, but no panel is wired, so the change must have no effect.
        QGuiApplication::clipboard()->setMimeData(data);
        QVERIFY(!m_actions->m_pasteAction->isEnabled());
        QCOMPARE(m_actions->m_cutAction->isEnabled(), cut);

        // Wiring the other panel evaluates the clipboard afresh. Paste turns on without a further
        // clipboard change, so the content that arrived in between is not lost.
        activate(m_right.get());
        QVERIFY(m_actions->m_pasteAction->isEnabled());
    }

    void pasteFollowsFileUrlsOnTheClipboard()
    {
        makePanels();
        QClipboard* clipboard = QGuiApplication::clipboard();
        // A new object is made for each step, since the clipboard owns and later deletes the one
        // it was given.
        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(m_tree->path(QStringLiteral("a.txt")))});
        clipboard->setMimeData(files);
        QVERIFY(m_actions->m_pasteAction->isEnabled());
        // Replacing files with text has to turn the action off again, so the state follows each
        // clipboard change and not just the first.
        clipboard->setText(QStringLiteral("just text"));
        QVERIFY(!m_actions->m_pasteAction->isEnabled());
        // Another desktop's file group is nothing that paste can take.
        auto* group = new QMimeData;
        group->setData(QStringLiteral("application/x-qt-windows-mime;value=\"FileGroupDescriptorW\""), "x");
        clipboard->setMimeData(group);
        QVERIFY(!m_actions->m_pasteAction->isEnabled());
    }

    void compareWindowTakesTwoSelectedFoldersElseThePanels_data()
    {
        // "left" and "right" are folders relative to the tree, with "" for its root. Exactly two
        // selected folders are taken over; with any other selection the window shows the two
        // panels' folders.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        // The left panel shows the tree, the right one its folder "work".
        QTest::newRow("two folders, in list order") << QStringList{"work", "d"} << "d" << "work";
        QTest::newRow("folder and file") << QStringList{"d", "a.txt"} << "" << "work";
        QTest::newRow("folder and archive") << QStringList{"d", "one.zip"} << "" << "work";
        QTest::newRow("nothing") << QStringList{} << "" << "work";
        QTest::newRow("one folder") << QStringList{"d"} << "" << "work";
        QTest::newRow("three folders") << QStringList{"d", "e", "work"} << "" << "work";
    }

    void compareWindowTakesTwoSelectedFoldersElseThePanels()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, left);
        QFETCH(QString, right);
        // Made before the panels read the folder, so that it is in their lists for the row with
        // three folders.
        QVERIFY(m_tree->makeDir(QStringLiteral("e")));
        makePanels();
        // The right panel changes folder but is not activated, so the left one stays the active
        // panel whose selection counts.
        QVERIFY(m_right->listView()->goToDir(treeDir(QStringLiteral("work"))));
        for (const QString& name : selected) {
            const int index = row(*m_left, name);
            QVERIFY(index >= 0);
            m_left->listModel()->setItemSelected(index, true);
        }
        QVERIFY(m_actions->m_compareAndSynchronizeAction->isEnabled());
        m_actions->m_compareAndSynchronizeAction->trigger();
        // The unique_ptr deletes the window at the end of the test, so it does not need to be
        // closed, and it goes before the panels are torn down.
        std::unique_ptr<QWidget> window(OB::Test::openWindowWith<OB::SynchronizeFoldersWindow>());
        QVERIFY(window);
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        const QList<OB::PathLineEdit*> folders = window->findChildren<OB::PathLineEdit*>();
        // The first two path fields are taken as the left and right folder. Further ones may
        // exist, so the count is only a lower limit.
        QVERIFY(folders.size() >= 2);
        QCOMPARE(folders.at(0)->path(), treeDir(left));
        QCOMPARE(folders.at(1)->path(), treeDir(right));
    }

    // A further window each time, on the active panel's folder, gone when closed.
    void findWindowsOpenOnTheActivePanelsFolder_data()
    {
        // The windows are recognised by class name as a string, so their headers are not needed
        // here. A renamed class or namespace has to be changed in these rows too.
        QTest::addColumn<Member>("member");
        QTest::addColumn<QString>("className");
        QTest::newRow("find files and folders") << &MainActions::m_findFilesAndFoldersAction
                                                << "OB::FindItemsWindow";
        QTest::newRow("find text") << &MainActions::m_findTextInFilesAction << "OB::FindTextInFilesWindow";
    }

    void findWindowsOpenOnTheActivePanelsFolder()
    {
        QFETCH(Member, member);
        QFETCH(QString, className);
        makePanels();
        // Only the right panel goes to "d" while the left stays at the root, so a window that took
        // its folder from the wrong panel would be noticed.
        QVERIFY(m_right->listView()->goToDir(treeDir(QStringLiteral("d"))));
        activate(m_right.get());
        Action* action = m_actions->*member;
        QVERIFY(action->isEnabled());
        // Returns guarded pointers, which become null when a window is deleted. Hidden windows are
        // left out.
        const auto windows = [&className] {
            QList<QPointer<QWidget>> found;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && QLatin1String(window->metaObject()->className()) == className)
                    found.append(window);
            return found;
        };
        action->trigger();
        // Triggered twice on purpose: unlike the help dialogs, these windows may exist several
        // times at once.
        action->trigger();
        const QList<QPointer<QWidget>> opened = windows();
        QCOMPARE(opened.size(), 2);
        for (const QPointer<QWidget>& window : opened) {
            QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
            QCOMPARE(window->findChild<OB::PathLineEdit*>()->path(), treeDir(QStringLiteral("d")));
            window->close();
        }
        // Closing deletes such a window only through the event loop, so the check has to be
        // repeated while events run. With exactly two windows, first and last cover both.
        QTRY_VERIFY(opened.first().isNull() && opened.last().isNull());
    }

    void terminalOpensInTheActivePanelsFolder()
    {
        OB::Test::FakeProgram terminal(QStringLiteral("obterm"));
        QVERIFY(terminal.isValid());
        // The preference makes the action start the recording program and not a real terminal.
        OB::Preferences::terminal.setValue(terminal.name());
        makePanels();
        QVERIFY(m_right->listView()->goToDir(treeDir(QStringLiteral("d"))));
        activate(m_right.get());
        QVERIFY(m_actions->m_terminalAction->isEnabled());
        m_actions->m_terminalAction->trigger();
        // The program runs as a separate process, so its call has to be awaited before it can be
        // read.
        QVERIFY(terminal.waitForCalls(1));
        QCOMPARE(terminal.calls().first().workingDir, m_tree->path(QStringLiteral("d")));
    }

    // A second request brings the open window to the front.
    void helpWindowsExistOnce_data()
    {
        QTest::addColumn<Member>("member");
        QTest::addColumn<QString>("className");
        QTest::newRow("introduction") << &MainActions::m_introductionAction << "OB::IntroductionDialog";
        QTest::newRow("about") << &MainActions::m_aboutAction << "OB::AboutDialog";
    }

    void helpWindowsExistOnce()
    {
        QFETCH(Member, member);
        QFETCH(QString, className);
        Action* action = m_actions->*member;
        QVERIFY(action->isEnabled());
        // Searches only the direct children of the main window, which also confirms that the
        // dialog was given the right parent.
        const auto windows = [this, &className] {
            QList<QDialog*> found;
            for (QDialog* dialog : m_window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
                if (QLatin1String(dialog->metaObject()->className()) == className)
                    found.append(dialog);
            return found;
        };
        action->trigger();
        QCOMPARE(windows().size(), 1);
        // Guarded, so that deletion after closing can be seen and the pointer is not left
        // dangling.
        QPointer<QDialog> dialog = windows().first();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        action->trigger();
        QCOMPARE(windows().size(), 1);
        // The count alone would also fit a dialog that was closed and replaced, so identity is
        // compared too.
        QCOMPARE(windows().first(), dialog.data());
        dialog->close();
        QTRY_VERIFY(!dialog);
        // After the first dialog is gone, a new request has to create another one and not reach
        // for the deleted object.
        action->trigger();
        QCOMPARE(windows().size(), 1);
        windows().first()->close();
    }

    void userCommandsFollowTheList()
    {
        OB::Test::FakeProgram tool(QStringLiteral("obtool"));
        QVERIFY(tool.isValid());
        OB::Command titled;
        // The asterisk in a title is replaced by the command's code, so the entry reads "Run
        // obtool $1".
        titled.title = QStringLiteral("Run *");
        titled.code = QStringLiteral("obtool $1");
        titled.executionMode = OB::Command::Detached;
        titled.keyShortcut = QKeySequence(QStringLiteral("Ctrl+Alt+K"));
        // A command without code gets no menu entry but keeps its position in the list.
        OB::Command empty;
        empty.title = QStringLiteral("Nothing");
        OB::Command untitled;
        untitled.code = QStringLiteral("obtool x");
        OB::Commands::append(titled);
        OB::Commands::append(empty);
        OB::Commands::append(untitled);
        // An untitled command is shown under its code. The three commands thus give two entries,
        // and a change of the list reaches the menu without its being opened.
        QCOMPARE(menuRows(m_actions->m_commandsMenu),
                 (QStringList{"Command center|F10", "-", "Run obtool $1|Ctrl+Alt+K", "obtool x|"}));

        makePanels();
        m_left->listView()->setCurrentIndex(row(*m_left, QStringLiteral("a.txt")));
        // Position 2 in the command list is the untitled one, because the command without code
        // still occupies position 1. Menu rows and list positions therefore differ.
        OB::Commands::removeAt(2);
        QCOMPARE(menuRows(m_actions->m_commandsMenu),
                 (QStringList{"Command center|F10", "-", "Run obtool $1|Ctrl+Alt+K"}));
        // The entry runs for the active panel's current item, in its folder.
        m_actions->m_commandsMenu->actions().at(2)->trigger();
        QVERIFY(tool.waitForCalls(1));
        // "$1" becomes the full path of the current item, passed as a single argument. Nothing is
        // selected here, so the current row decides.
        QCOMPARE(tool.calls().first().arguments, QStringList{m_tree->path(QStringLiteral("a.txt"))});
        QCOMPARE(tool.calls().first().workingDir, m_tree->root());
    }

    // One key-only action per bookmark with a key, working from every
    // window: it sends the active panel to the bookmark. Each change of the
    // list, and of the language, makes them anew, so no key is bound twice.
    void bookmarkKeysFollowTheList()
    {
        makePanels();
        activate(m_right.get());
        const QKeySequence key(QStringLiteral("Ctrl+Alt+W"));
        // Two bookmarks but only one key, so exactly one action is expected; the second shows that
        // a bookmark without a key gets none.
        OB::Test::replaceBookmarks({OB::Test::makeBookmark(QStringLiteral("Work"), m_tree->path(QStringLiteral("work")), key),
                                    OB::Test::makeBookmark(QStringLiteral("Plain"), m_tree->path(QStringLiteral("d")))});
        QCOMPARE(keyOnlyActions().size(), 1);
        // Guarded, because the test wants to see this very object disappear when the list is
        // rebuilt.
        QPointer<QAction> work = keyOnlyActions().first();
        QCOMPARE(work->shortcuts(), QList<QKeySequence>{key});
        QCOMPARE(work->shortcutContext(), Qt::ApplicationShortcut);
        work->trigger();
        QCOMPARE(m_right->currentDir(), treeDir(QStringLiteral("work")));
        // The left panel must stay where it was: the key acts on the panel that is active when it
        // is pressed.
        QCOMPARE(m_left->currentDir(), treeDir());

        emit OB::Translator::instance()->languageChanged();
        // Gone directly after the signal, without running events. The old action has to be deleted
        // at once and not later, or two actions would briefly share the key and Qt would treat it
        // as ambiguous.
        QVERIFY(!work);
        QCOMPARE(keyOnlyActions().size(), 1);

        // The bookmark is changed as a copy and written back, since it is setBookmark that
        // announces the change. "Work" is at position 0 because it came first above.
        OB::Bookmark keyless = OB::CoreObjects::bookmarks()->items().first();
        keyless.shortcut = QKeySequence();
        OB::CoreObjects::bookmarks()->setBookmark(0, keyless);
        QVERIFY(keyOnlyActions().isEmpty());
    }

    // One key-only action per predefined filter with a key: the active list
    // shows what that filter alone passes, whatever filter it had. Only a
    // change of the filter list makes them anew.
    void filterKeysFollowTheList()
    {
        makePanels();
        // The default bookmarks' keys are not the filters'.
        OB::Test::replaceBookmarks({});
        OB::PredefinedFilters* filters = OB::CoreObjects::predefinedFilters();
        OB::PredefinedFilter folders(QStringLiteral("Only folders"), OB::PredefinedFilter::Folder, {});
        folders.shortcut = QKeySequence(QStringLiteral("Ctrl+Alt+F"));
        // Added before the keyless filter, which fixes its place from the end of the list.
        filters->addFilter(folders);
        filters->addFilter(OB::PredefinedFilter(QStringLiteral("Keyless"), OB::PredefinedFilter::File, {}));
        QCOMPARE(keyOnlyActions().size(), 1);
        QPointer<QAction> action = keyOnlyActions().first();
        QCOMPARE(action->shortcuts(), QList<QKeySequence>{folders.shortcut});
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);

        // Gives the list a filter of its own first, so that the next comparison can show whether
        // it is replaced or merely extended.
        m_left->listView()->setFilter(OB::Filter({QStringLiteral("txt")}, {}, {}));
        action->trigger();
        // Only the predefined name is left and the "txt" part is gone. The rows then confirm it:
        // the file has disappeared and the folder is shown.
        QCOMPARE(m_left->listModel()->filter(), OB::Filter({}, {}, {QStringLiteral("Only folders")}));
        QCOMPARE(row(*m_left, QStringLiteral("a.txt")), -1);
        QVERIFY(row(*m_left, QStringLiteral("d")) >= 0);

        emit OB::Translator::instance()->languageChanged();
        // The action survives a language change, in contrast to the bookmark actions, which are
        // rebuilt by it.
        QVERIFY(action);
        folders.shortcut = QKeySequence();
        // Counting from the end finds the filter whatever predefined ones come before it: two were
        // added, and this was the first of them.
        filters->setFilter(filters->count() - 2, folders);
        QVERIFY(!action);
        QVERIFY(keyOnlyActions().isEmpty());
    }

    // One window at a time, on the active panel's item; what it edits
    // reaches the Commands submenu at once.
    void commandCenterExistsOnceAndFeedsTheMenu()
    {
        const OB::Test::CommandRecorder recorder(QStringLiteral("main actions"));
        // The recorded command is in the list before the window opens, so the window has something
        // to run.
        OB::Commands::append(recorder.command());
        makePanels();
        activate(m_right.get());
        // The item is set in the right panel only, so the later run shows which panel the window
        // took it from.
        m_right->listView()->setCurrentIndex(row(*m_right, QStringLiteral("a.txt")));
        QVERIFY(m_actions->m_editCommandsAction->isEnabled());
        m_actions->m_editCommandsAction->trigger();
        QPointer<OB::CommandCenterWindow> window = OB::CommandCenterWindow::instance();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Without a parent it is a window of its own that does not have to stay above the main
        // window.
        QVERIFY(!window->parent());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        m_actions->m_editCommandsAction->trigger();
        QCOMPARE(OB::CommandCenterWindow::instance(), window.data());
        // instance could name one window while another is open, so the top-level windows are
        // counted as well.
        int windows = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets())
            windows += qobject_cast<const OB::CommandCenterWindow*>(widget) ? 1 : 0;
        QCOMPARE(windows, 1);
        // The window keeps the paths it was opened with.
        activate(m_left.get());
        window->runAction()->trigger();
        QVERIFY(recorder.settlesAt(1));
        QCOMPARE(recorder.runs().value(0).item, m_tree->path(QStringLiteral("a.txt")));

        window->newAction()->trigger();
        // Typing goes through the editor like a user's input. The menu is compared right after it,
        // while the window is still open, and the untitled command appears under its code.
        QTest::keyClicks(window->commandEditor()->codeEdit(), QStringLiteral("obtool"));
        QCOMPARE(menuRows(m_actions->m_commandsMenu),
                 (QStringList{"Command center|F10", "-", "Record|", "obtool|"}));
        window->close();
        QTRY_VERIFY(!window);
        // Two stored commands: the recorder's and the one just typed. They are read from the
        // settings after the window is gone, so the edit outlives it.
        QCOMPARE(OB::CoreObjects::settings()->value(QStringLiteral("Commands")).toList().size(), 2);
    }

    void forwardingHandlersActOnTheActivePanel()
    {
        makePanels();
        activate(m_right.get());
        OB::DirListModel* model = m_right->listModel();
        m_actions->m_selectAllAction->trigger();
        // The parent row cannot be selected. The folder holds two folders, two text files and two
        // archives, so with the parent row 6 of 7 rows are selected.
        QCOMPARE(model->selectedItemCount(), model->itemCount() - 1);
        m_actions->m_invertSelectionAction->trigger();
        // Inverting a full selection leaves nothing, so the parent row is not picked up by the
        // inversion either.
        QCOMPARE(model->selectedItemCount(), 0);
        QCOMPARE(m_left->listModel()->selectedItemCount(), 0);

        m_right->listView()->setCurrentIndex(row(*m_right, QStringLiteral("a.txt")));
        m_actions->m_selectByExtensionAction->trigger();
        // The current "a.txt" supplies the extension and "b.txt" shares it, which gives two. The
        // selection was empty just before, so nothing else is counted.
        QCOMPARE(model->selectedItemCount(), 2);

        m_actions->m_toggleThumbnailModeAction->trigger();
        QCOMPARE(m_right->listView()->viewMode(), OB::ViewMode::Thumbnails);
        QCOMPARE(m_left->listView()->viewMode(), OB::ViewMode::List);

        // Jumps two levels at once, so the step to the parent folder is a new place in the history
        // and not a return. Going back then leads to "d/inner" and forward again to "d".
        QVERIFY(m_right->listView()->goToDir(treeDir(QStringLiteral("d/inner"))));
        m_actions->m_goToParentAction->trigger();
        QCOMPARE(m_right->currentDir(), treeDir(QStringLiteral("d")));
        m_actions->m_goToPreviousLocationAction->trigger();
        QCOMPARE(m_right->currentDir(), treeDir(QStringLiteral("d/inner")));
        m_actions->m_goToNextLocationAction->trigger();
        QCOMPARE(m_right->currentDir(), treeDir(QStringLiteral("d")));
        QCOMPARE(m_left->currentDir(), treeDir());
    }

    void findDuplicatesOpensANewWindowOnTheActiveFolder()
    {
        makePanels();
        activate(m_right.get());
        // The folder changes after the panel has become active, so the window has to read it at
        // the moment of the request.
        QVERIFY(m_right->listView()->goToDir(treeDir(QStringLiteral("d"))));
        m_actions->m_findDuplicateFilesAction->trigger();
        QPointer<QWidget> first = OB::Test::openWindowWith<OB::DuplicatesWindow>();
        QVERIFY(first);
        QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(first->findChild<OB::PathLineEdit*>()->path(), treeDir(QStringLiteral("d")));
        // Hidden but not closed, so the first window still exists when the second request comes
        // and a reused window would be noticed by the comparison below.
        first->hide();
        m_actions->m_findDuplicateFilesAction->trigger();
        QPointer<QWidget> second = OB::Test::openWindowWith<OB::DuplicatesWindow>();
        QVERIFY(second);
        QVERIFY(second != first);
        first->close();
        second->close();
        QTRY_VERIFY(!first && !second);
    }

    void editBookmarkOpensTheDialogForTheActiveFolder()
    {
        // Without panels there is no folder to bookmark, and the request has to end quietly with
        // no dialog.
        m_actions->m_editBookmarkAction->trigger();
        QVERIFY(!OB::Test::openWindowWith<OB::BookmarkEditDialog>());

        makePanels();
        activate(m_right.get());
        QVERIFY(m_right->listView()->goToDir(treeDir(QStringLiteral("d"))));
        QVERIFY(m_actions->m_editBookmarkAction->isEnabled());
        m_actions->m_editBookmarkAction->trigger();
        // The dialog is also a child of the main window. Deleting it here first is fine, since a
        // QObject takes itself off its parent's list of children when destroyed.
        std::unique_ptr<QWidget> dialog(OB::Test::openWindowWith<OB::BookmarkEditDialog>());
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), m_window.get());
        QCOMPARE(dialog->findChild<OB::PathLineEdit*>()->path(), treeDir(QStringLiteral("d")));
    }

    // The second request only brings the open window to the front, with its
    // list as it was.
    void recentFilesOpenOnce()
    {
        OB::History* history = OB::CoreObjects::history();
        history->addPath(Path::fromString(m_tree->path(QStringLiteral("a.txt")), false), OB::History::FilesOpened);
        // Runs in the one round of events before the list is read.
        std::optional<Qt::CursorShape> cursorWhileLoading;
        // Queued before the action is triggered, so it runs while the handler lets events through.
        // At that point the window exists with an empty list, which shows that it appears before
        // the history is read.
        QTimer::singleShot(0, this, [&cursorWhileLoading] {
            QVERIFY(OB::RecentFilesWindow::instance());
            QCOMPARE(OB::RecentFilesWindow::instance()->model()->itemCount(), 0);
            OB::HistoryListModel* model = OB::RecentFilesWindow::instance()->model();
            // Looks at the cursor at the moment the model is filled. The model is also the context
            // object, so the connection ends with it.
            QObject::connect(model, &OB::ListModel::modelChanged, model, [&cursorWhileLoading] {
                if (const QCursor* cursor = QApplication::overrideCursor())
                    cursorWhileLoading = cursor->shape();
            });
        });
        m_actions->m_recentFilesAction->trigger();
        QPointer<OB::RecentFilesWindow> window = OB::RecentFilesWindow::instance();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->parentWidget(), nullptr);
        // Already filled when trigger returns: the loading takes place inside the call, and no
        // waiting is needed.
        QCOMPARE(window->model()->itemCount(), 1);
        QVERIFY(cursorWhileLoading == Qt::WaitCursor);
        // The wait cursor must be taken off again, or it would stay over the entire application.
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        history->addPath(Path::fromString(m_tree->path(QStringLiteral("b.txt")), false), OB::History::FilesViewed);
        m_actions->m_recentFilesAction->trigger();
        QCOMPARE(OB::RecentFilesWindow::instance(), window.data());
        // A second file was added to the history, yet the open window still shows one row, since
        // bringing it forward does not read the history again.
        QCOMPARE(window->model()->itemCount(), 1);

        window->close();
        QTRY_VERIFY(!window);
        QCOMPARE(OB::RecentFilesWindow::instance(), nullptr);
        m_actions->m_recentFilesAction->trigger();
        window = OB::RecentFilesWindow::instance();
        QVERIFY(window);
        // Only a newly made window reads the history again, and now finds both the opened and the
        // viewed file.
        QCOMPARE(window->model()->itemCount(), 2);
        delete window;
    }

    void changelogOpensTheHomePagesChangelog()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        remakeWithService();
        // Records addresses that would otherwise be handed to the browser, so it has to exist
        // before the action is triggered.
        OB::Test::UrlRecorder browser;
        m_actions->m_showChangeLogAction->trigger();
        QUrl expected = OB::ServiceAddresses::homePageUrl();
        // Only the path of the configured home page is replaced, so the expectation follows
        // whatever address the environment supplies.
        expected.setPath(QStringLiteral("/changelog"));
        QCOMPARE(browser.urls, QStringList{expected.toString()});
        QVERIFY(browser.urls.first().endsWith(QLatin1String("/changelog")));
    }

    void reportIssueNamesTheTrackerAndTheMailAddress()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        remakeWithService();
        QVERIFY(m_actions->m_reportIssueAction->isEnabled());
        OB::Test::ModalAnswerer answerer;
        // The answer is prepared before triggering, because the message box blocks inside trigger
        // until someone presses its button.
        answerer.answer(OB::Test::ModalAnswer::button(QStringLiteral("OK")));
        OB::Test::UrlRecorder browser;
        m_actions->m_reportIssueAction->trigger();
        QVERIFY(answerer.waitUntilDone());
        const OB::Test::SeenModal seen = answerer.seen().value(0);
        QCOMPARE(seen.title, QCoreApplication::applicationName());
        QVERIFY(seen.richText);
        const QUrl tracker = OB::ServiceAddresses::reportIssuesUrl();
        // The visible part of the link is only scheme and host, while its target keeps the full
        // address with the path.
        const QString site = tracker.scheme() + QStringLiteral("://") + tracker.authority();
        QVERIFY2(seen.text.contains(QStringLiteral("<a href='%1'>%2</a>").arg(tracker.toString(), site)),
                 qPrintable(seen.text));
        QVERIFY(seen.text.contains(OB::ServiceAddresses::emailHtmlElement()));
        QVERIFY(seen.text.startsWith(QLatin1String("The current reporting service on ")));
        // Showing the message must not open anything by itself; the user decides by following the
        // link.
        QVERIFY(browser.urls.isEmpty());
    }

    // A build without the maker's addresses keeps the entries that would
    // reach them, disabled, saying why; help and the key list are the
    // program's own key-shortcut table, also for F1 in the main window.
    void helpEntriesWithoutTheService_data()
    {
        // Three ways to the same list: its own entry, the Help entry, and the key in the main
        // window.
        QTest::addColumn<QString>("how");
        QTest::newRow("Keyboard shortcuts") << "keys entry";
        QTest::newRow("Help") << "help entry";
        QTest::newRow("F1") << "F1";
    }

    void helpEntriesWithoutTheService()
    {
        QFETCH(QString, how);
        // The expectations only hold for a build without these addresses, so with them the test is
        // skipped and not failed.
        if (OB::ServiceAddresses::hasWebService())
            QSKIP("this build has the maker's addresses");
        // A QMenu does not show its entries' tooltips by default, so without this the reasons
        // checked below would never be seen by the user.
        QVERIFY(m_actions->m_helpMenu->toolTipsVisible());
        const QString noSite = QStringLiteral("No help site is configured for this build of Ombrix.");
        const QList<std::pair<Action*, QString>> disabled = {
            {m_actions->m_showChangeLogAction, noSite},
            {m_actions->m_checkForUpdatesAction, QStringLiteral("No update service is configured for this build of Ombrix.")},
            {m_actions->m_reportIssueAction, QStringLiteral("No issue tracker is configured for this build of Ombrix.")}};
        for (const auto& [action, tip] : disabled) {
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
            QCOMPARE(action->toolTip(), tip);
            QVERIFY(m_actions->m_helpMenu->actions().contains(action));
        }
        // Help stays enabled although no site is configured, because it has a substitute to show;
        // its tooltip says so after the common first sentence.
        QVERIFY(m_actions->m_helpAction->isEnabled());
        QCOMPARE(m_actions->m_helpAction->toolTip(), noSite + QStringLiteral(" Help shows the key shortcuts instead."));
        QVERIFY(m_actions->m_keyShortcutsAction->isEnabled());
        QVERIFY(m_actions->m_aboutAction->isEnabled());

        OB::Test::UrlRecorder browser;
        if (how == "keys entry") {
            m_actions->m_keyShortcutsAction->trigger();
        } else if (how == "help entry") {
            m_actions->m_helpAction->trigger();
        } else {
            // A shortcut only reacts while a window of the program is active, so the window has to
            // be shown and activated before the key is sent.
            m_window->show();
            QApplication::setActiveWindow(m_window.get());
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            QTest::keyClick(m_window.get(), Qt::Key_F1);
        }
        // Recognised by title among the main window's own dialogs. Closed or hidden ones are left
        // out, so the result tells what the user sees.
        const auto shownLists = [this] {
            QList<QDialog*> shown;
            for (QDialog* dialog : m_window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
                if (dialog->isVisible() && dialog->windowTitle() == QStringLiteral("Key shortcuts"))
                    shown.append(dialog);
            }
            return shown;
        };
        QCOMPARE(shownLists().size(), 1);
        QDialog* shortcuts = shownLists().first();
        // One row per entry of the table, with its current keys.
        QVERIFY(shortcuts->findChildren<OB::KeyShortcutEditGroup*>().size()
                == OB::Application::shortcutManager()->shortcuts().size());
        // Help asked again while it is open brings the same list forward.
        m_actions->m_helpAction->trigger();
        // Compares the list with the same object, so a second copy fails and so does a
        // replacement.
        QCOMPARE(shownLists(), QList<QDialog*>{shortcuts});
        QVERIFY(browser.urls.isEmpty());
        shortcuts->close();
    }

    void helpEntriesWithTheService()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        remakeWithService();
        // The counterpart of helpEntriesWithoutTheService: the same entries are enabled once the
        // addresses exist.
        for (Action* action : {m_actions->m_helpAction, m_actions->m_showChangeLogAction,
                               m_actions->m_checkForUpdatesAction, m_actions->m_reportIssueAction})
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        OB::Test::UrlRecorder browser;
        m_actions->m_keyShortcutsAction->trigger();
        QCOMPARE(browser.urls, QStringList{QStringLiteral("https://ombrix.example.org/keyshortcuts")});
        m_actions->m_helpAction->trigger();
        // The second address recorded, after that of the key list. With a site configured, both
        // entries lead there instead of to the built-in list.
        QCOMPARE(browser.urls.value(1), QStringLiteral("https://ombrix.example.org/help"));
    }

    void clonePanelShowsTheSameItemInTheOtherPanel()
    {
        makePanels();
        // The panels have no parent of their own, and keyboard focus needs a visible window, so a
        // host widget is shown with both inside. Adding them to its layout makes them its
        // children.
        QWidget host;
        auto* layout = new QHBoxLayout(&host);
        layout->addWidget(m_left.get());
        layout->addWidget(m_right.get());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(m_left->listView()->goToDir(treeDir(QStringLiteral("d"))));
        m_left->listView()->setCurrentIndex(row(*m_left, QStringLiteral("inner")));

        m_actions->m_clonePanelAction->trigger();
        QCOMPARE(m_right->currentDir(), treeDir(QStringLiteral("d")));
        // Not only the folder but also the current item is taken over.
        QCOMPARE(m_right->currentPath(), treeDir(QStringLiteral("d/inner")));
        // Focus may be on the panel itself or on one of its child widgets, so both are accepted.
        QVERIFY(m_right->isAncestorOf(QApplication::focusWidget()) || m_right.get() == QApplication::focusWidget());
        // The panels belong to the unique_ptrs. The host would delete its children when it goes
        // out of scope, and they would then be deleted twice, so they are taken out and detached
        // first.
        layout->removeWidget(m_left.get());
        layout->removeWidget(m_right.get());
        m_left->setParent(nullptr);
        m_right->setParent(nullptr);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file here and not in a header.
OB_GUI_TEST_MAIN(TestMainActions)

#include "tst_mainactions.moc"
