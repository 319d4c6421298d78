/*
 * Checks the main toolbar as part of a real MainWindow: which buttons it shows, in what order, and
 * how they follow the preferences and the user's commands. Tests change the shared Preferences and
 * Commands state, then emit the change signal by hand and look at the bar again. A button is tied
 * to its action only through its tool tip, so the helpers turn the bar's layout into a list of
 * actions that can be compared with an expected list. Command tests prove that a command ran by
 * the file it leaves in the temporary directory.
 */
#include "gui/app/maintoolbar.h"

#include "core/services/commands.h"
#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"
#include "looktest.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPointer>

using OB::ActionButton;
using OB::MainActions;
using OB::MainToolBar;
using OB::Preferences;

namespace {

using Position = Preferences::ActionPosition;
using Member = OB::Action* MainActions::*;

// Handed to a command as its iconSource, so the icon is SVG text held in memory and no image file
// is needed.
const QString svgIcon = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect width=\"16\" height=\"16\"/></svg>");

// The path holds a space after "ran", which is why command() puts it in quotes: for the title
// "First" the file name is "ran First".
QString ranMarker(const QString& title)
{
    return QDir::tempPath() + QStringLiteral("/ran ") + title;
}

// An empty icon or the default empty key sequence gives a command without that part; the tests
// combine the two to see which commands get a button or an action.
OB::Command command(const QString& title, const QString& icon, const QKeySequence& keys = QKeySequence())
{
    OB::Command result;
    result.title = title;
    // Leaves a file named after the title, which tells that it ran.
    result.code = QStringLiteral("touch \"%1\"").arg(ranMarker(title));
    result.runInShell = true;
    // The process runs on its own, so the marker file may appear some time after the trigger.
    // Tests have to poll for it with QTRY_VERIFY.
    result.executionMode = OB::Command::Detached;
    result.iconSource = icon;
    result.keyShortcut = keys;
    return result;
}

// The bar's buttons in layout order.
QList<ActionButton*> buttons(const MainToolBar& bar)
{
    QList<ActionButton*> result;
    // Hidden buttons stay in the layout and are counted too. A layout item without a widget, such
    // as a spacer, gives null here, and qobject_cast passes null through, so it is skipped.
    for (int i = 0; i < bar.layout()->count(); ++i) {
        if (auto* button = qobject_cast<ActionButton*>(bar.layout()->itemAt(i)->widget()))
            result.append(button);
    }
    return result;
}

// Whether the button shows the action: its tool tip is the action's, with the key.
bool mirrors(const ActionButton* button, const QAction* action)
{
    // For example, an action with tool tip "Copy" and key Ctrl+C needs the button tip "Copy
    // (Ctrl+C)"; without a key it needs plain "Copy". Native text is used, so the key is spelled
    // as the platform shows it.
    const QString key = action->shortcut().toString(QKeySequence::NativeText);
    return button->toolTip()
           == (key.isEmpty() ? action->toolTip() : QStringLiteral("%1 (%2)").arg(action->toolTip(), key));
}

// The actions of the buttons the bar shows, found among the candidates.
QList<QAction*> shownActions(const MainToolBar& bar, const QList<QAction*>& candidates)
{
    QList<QAction*> result;
    for (ActionButton* button : buttons(bar)) {
        // isHidden() rather than !isVisible(): most tests never show the window, and until then no
        // child counts as visible. isHidden() tells only whether the button itself is hidden.
        if (button->isHidden())
            continue;
        // A button that matches no candidate adds a null entry instead of being dropped, so an
        // unexpected button makes the comparison with the expected list fail. If two candidates
        // match, the later one is taken.
        QAction* found = nullptr;
        for (QAction* action : candidates)
            if (mirrors(button, action))
                found = action;
        result.append(found);
    }
    return result;
}

}

class TestMainToolBar : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::MainWindow> m_window;

    MainToolBar* bar() const { return m_window->findChild<MainToolBar*>(); }
    MainActions* actions() const { return m_window->mainActions(); }

    // The order is part of the expectation: it is compared with the buttons from left to right, so
    // it must change together with the bar.
    QList<QAction*> fixedActions() const
    {
        const MainActions* a = actions();
        return {a->m_showHideHiddenItemsAction, a->m_toggleThumbnailModeAction, a->m_setFilterAction,
                a->m_cutAction, a->m_copyAction, a->m_pasteAction, a->m_renameAction, a->m_viewFileAction,
                a->m_editFileAction, a->m_createFileAction, a->m_copyToAction, a->m_moveToAction,
                a->m_makeFolderAction, a->m_compressToArchiveAction, a->m_extractFromArchiveAction,
                a->m_moveToTrashAction, a->m_deleteAction, a->m_folderContentAction, a->m_propertiesAction,
                a->m_copyPathAction, a->m_terminalAction, a->m_editCommandsAction, a->m_findFilesAndFoldersAction,
                a->m_findTextInFilesAction, a->m_compareAndSynchronizeAction, a->m_recentFilesAction,
                a->m_preferencesAction};
    }

    // Command actions are not among the candidates, so a visible command button would come out as
    // null here. Use it while the command list is empty.
    QList<QAction*> shown() const
    {
        const MainActions* a = actions();
        return shownActions(*bar(), QList<QAction*>{a->m_changeLocationAction, a->m_goToPreviousLocationAction,
                                                    a->m_goToNextLocationAction, a->m_goToParentAction,
                                                    a->m_editBookmarkAction, a->m_helpAction}
                                        + fixedActions());
    }

    void makeWindow()
    {
        // Preferences that the bar reads only while it is built must be set before this call.
        m_window = std::make_unique<OB::MainWindow>();
        QVERIFY(bar());
    }

protected:
    void initFunction() override
    {
        // Tests count on these four defaults: they keep the movable actions out of the bar, and a
        // test that moves one would otherwise change the outcome of the next.
        for (OB::PreferencesValue<Position, int>* value :
             {&Preferences::changeLocationActionPosition, &Preferences::backwardAndForwardActionsPosition,
              &Preferences::goToParentActionPosition, &Preferences::bookmarkActionPosition})
            value->setValue(value->defaultValue());
    }

    void cleanupFunction() override
    {
        // Without this, the next makeWindow() would build its window while the old one is still
        // alive, since the assignment deletes the old one only after the new one is constructed.
        m_window.reset();
    }

private slots:
    void fixedButtonsInOrder()
    {
        makeWindow();
        const QList<QAction*> expected = fixedActions();
        // By default none of the movable actions is in this bar, and there is no help button.
        QCOMPARE(shown(), expected);
        // The five extra are the buttons of the movable actions: change location, back, forward,
        // parent and bookmark. They exist but are hidden, so buttons() counts them and shown()
        // does not: 27 fixed buttons make 32 in all.
        QCOMPARE(buttons(*bar()).size(), 5 + expected.size());
    }

    void helpButtonIsDecidedAtConstruction()
    {
        Preferences::showHelpButtons.setValue(true);
        makeWindow();
        // Last place holds because no commands have been added, whose buttons would follow.
        QCOMPARE(shown().last(), actions()->m_helpAction);
        const int count = int(buttons(*bar()).size());
        // Both signals are sent after the preference is turned off, and the number of buttons has
        // to stay as it was: neither may add or remove the help button.
        Preferences::showHelpButtons.setValue(false);
        emit Preferences::instance()->changed();
        emit Preferences::instance()->toolbarsChanged();
        QCOMPARE(buttons(*bar()).size(), count);
    }

    void movableButtonsFollowTheirPositions_data()
    {
        QTest::addColumn<int>("which");   // 0 change location, 1 back and forward, 2 parent, 3 bookmark
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("inMainBar");
        // Four actions or pairs times three positions give twelve rows.
        for (const auto& [which, name] : {std::pair{0, "change location"}, std::pair{1, "back and forward"},
                                          std::pair{2, "parent"}, std::pair{3, "bookmark"}}) {
            QTest::addRow("%s in main toolbar", name) << which << int(Position::MainToolBar)
                                                      << true;
            QTest::addRow("%s in panel toolbar", name) << which << int(Position::PanelToolBar) << false;
            QTest::addRow("%s not shown", name) << which << int(Position::NotShown) << false;
        }
    }

    void movableButtonsFollowTheirPositions()
    {
        QFETCH(int, which);
        QFETCH(int, position);
        QFETCH(bool, inMainBar);
        makeWindow();
        // The index is the "which" column, so the order here must match the numbers in the data
        // function. Back and forward share one preference and therefore one row with two members.
        const QList<QPair<OB::PreferencesValue<Position, int>*, QList<Member>>> rows{
            {&Preferences::changeLocationActionPosition, {&MainActions::m_changeLocationAction}},
            {&Preferences::backwardAndForwardActionsPosition,
             {&MainActions::m_goToPreviousLocationAction, &MainActions::m_goToNextLocationAction}},
            {&Preferences::goToParentActionPosition, {&MainActions::m_goToParentAction}},
            {&Preferences::bookmarkActionPosition, {&MainActions::m_editBookmarkAction}}};
        rows.at(which).first->setValue(Position(position));
        // Sent after the value is set, because the bar has to read the new position when it
        // handles the signal.
        emit Preferences::instance()->toolbarsChanged();

        QList<QAction*> expected;
        if (inMainBar) {
            for (Member member : rows.at(which).second)
                expected.append(actions()->*member);
        }
        // They come first, before the fixed buttons.
        QCOMPARE(shown().mid(0, expected.size()), expected);
        // With back and forward in the bar, expected has two entries and the first fixed button is
        // at index 2. In the other positions expected is empty, the comparison above holds
        // trivially, and this line does the work: index 0 must already be the first fixed button.
        QCOMPARE(shown().at(expected.size()), actions()->m_showHideHiddenItemsAction);
    }

    void commandButtonsFollowTheCommands()
    {
        makeWindow();
        OB::Commands::append(command(QStringLiteral("With icon"), svgIcon));
        OB::Commands::append(command(QStringLiteral("Keys only"), QString(), QKeySequence(QStringLiteral("Ctrl+F9"))));
        OB::Commands::append(command(QStringLiteral("Neither"), QString()));
        OB::Commands::append(command(QStringLiteral("Both"), svgIcon, QKeySequence(QStringLiteral("Ctrl+F11"))));
        emit OB::Commands::instance()->changed();

        QStringList actionTexts;
        for (const OB::Action* action : bar()->commandActions())
            actionTexts.append(action->text());
        // An icon or a key is enough for an action, so "Neither" gets none. Only commands with an
        // icon get a button, which leaves two buttons for three actions.
        QCOMPARE(actionTexts, (QStringList{"With icon", "Keys only", "Both"}));
        QCOMPARE(bar()->commandButtons().size(), 2);
        QVERIFY(mirrors(bar()->commandButtons().at(0), bar()->commandActions().at(0)));
        // The indexes differ because "Keys only" has an action but no button: the second button
        // belongs to the third action.
        QVERIFY(mirrors(bar()->commandButtons().at(1), bar()->commandActions().at(2)));
        // After the fixed buttons, in command order.
        QCOMPARE(buttons(*bar()).mid(buttons(*bar()).size() - 2), bar()->commandButtons());

        // A rebuild replaces everything made before.
        QPointer<ActionButton> old = bar()->commandButtons().first();
        OB::Commands::removeAt(0);
        emit OB::Commands::instance()->changed();
        // QPointer turns null when the button is destroyed. No event loop runs between the signal
        // and this check, so the rebuild must delete the old buttons at once; deleteLater() would
        // fail here.
        QVERIFY(!old);
        // "Keys only", "Neither" and "Both" remain: two have an icon or a key, one has an icon.
        QCOMPARE(bar()->commandActions().size(), 2);
        QCOMPARE(bar()->commandButtons().size(), 1);
    }

    void commandRunsWithTheCommandAsBuilt()
    {
        makeWindow();
        OB::Commands::append(command(QStringLiteral("First"), svgIcon));
        emit OB::Commands::instance()->changed();
        OB::Action* action = bar()->commandActions().first();
        // The list changed behind the bar's back does not reach the handler.
        OB::Commands::instance()->items()[0] = command(QStringLiteral("Edited"), svgIcon);
        action->trigger();
        QTRY_VERIFY(QFile::exists(ranMarker(QStringLiteral("First"))));
        // Checked only after the marker of "First" has appeared, so the command has had its time
        // to run.
        QVERIFY(!QFile::exists(ranMarker(QStringLiteral("Edited"))));
    }

    // Its key works in the whole window; where the Commands menu holds the
    // same key, the application runs the first of them.
    void commandKeyWorksAnywhereInTheWindow()
    {
        makeWindow();
        OB::Commands::append(command(QStringLiteral("Keys only"), QString(), QKeySequence(QStringLiteral("Ctrl+F9"))));
        emit OB::Commands::instance()->changed();
        QCOMPARE(bar()->commandActions().size(), 1);
        OB::Action* action = bar()->commandActions().first();
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+F9")));
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        // A shortcut works only for an action that has been added to a widget. With no button to
        // carry this one, the bar itself must hold it.
        QVERIFY(bar()->actions().contains(action));
        // Triggers the action directly, so this proves the handler; the key itself is covered by
        // the checks of shortcut, context and owner above.
        action->trigger();
        QTRY_VERIFY(QFile::exists(ranMarker(QStringLiteral("Keys only"))));
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        // Set before the window is built, so no signal is needed. It adds a movable button to the
        // picture.
        Preferences::bookmarkActionPosition.setValue(Position::MainToolBar);
        makeWindow();
        OB::Commands::append(command(QStringLiteral("With icon"), svgIcon));
        emit OB::Commands::instance()->changed();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Carries out layout requests still waiting in the queue, such as those from the new
        // command button, so that the pictures and the geometry below are final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = bar()->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("maintoolbar"), look));
        QVERIFY(OB::Test::keepGrab(m_window->grab(), QStringLiteral("mainwindow-with-toolbar"), look));

        // Every button whole inside the bar and the window, in one row of one
        // height, side by side, none smaller than its icon and text need.
        QCOMPARE(OB::Test::widgetsOutside(*m_window), QStringList());
        QCOMPARE(OB::Test::widgetsOutside(*bar()), QStringList());
        QList<ActionButton*> shown;
        // The window is on screen now, so isVisible() can be used. The local list hides the method
        // shown() within this function.
        for (ActionButton* button : buttons(*bar()))
            if (button->isVisible())
                shown.append(button);
        // With fewer than two buttons the side by side check below would never run.
        QVERIFY(shown.size() >= 2);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const ActionButton* button = shown.at(i);
            // Kept in a variable so that the text is there for each check; a failure then names
            // the button by its tool tip.
            const QByteArray name = button->toolTip().toUtf8();
            QVERIFY2(button->width() >= button->minimumSizeHint().width(), name);
            QVERIFY2(button->height() >= button->minimumSizeHint().height(), name);
            QVERIFY2(button->height() == shown.first()->height(), name);
            QVERIFY2(button->y() == shown.first()->y(), name);
            // right() is x + width - 1, so buttons that touch still pass: one at x 0 with width 24
            // ends at 23, and the next may start at 24.
            if (i > 0)
                QVERIFY2(shown.at(i - 1)->geometry().right() < button->geometry().left(), name);
        }
    }
};

// The moc file has to be included below because the class with Q_OBJECT is declared in a source
// file, not in a header.
OB_GUI_TEST_MAIN(TestMainToolBar)

#include "tst_maintoolbar.moc"
