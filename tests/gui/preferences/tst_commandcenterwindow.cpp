/*
 * Drives the command list window through key presses and its actions, and checks that the stored
 * Commands, the rows, the form beside them and the enabled actions stay in step. A test that needs
 * commands puts them into Commands before makeWindow(), then compares storedCodes() with
 * rowTexts() to tell what is stored from what is displayed. Rows and commands share their index,
 * also under a search, because a search hides rows and removes none. The expected lists count from
 * an empty Commands, so no test may start with commands left by another.
 */
#include "core/services/commands.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/action.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/searchlineedit.h"
#include "gui/preferences/commandcenterwindow.h"
#include "gui/preferences/commandeditwidget.h"

#include "commandrecorder.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "temptree.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>

#include <memory>

using OB::Command;
using OB::CommandCenterWindow;
using OB::Commands;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Fields other than code and title keep the defaults of Command. A "*" in the title stands for the
// code in the row's text: code "c" with title "Run *" is listed as "Run c".
Command makeCommand(const QString& code, const QString& title = QString())
{
    Command command;
    command.code = code;
    command.title = title;
    return command;
}

// Appends to what is already stored and clears nothing. An empty string gives a command without
// code, whose row reads "(blank)" and which cannot be run.
void setCommands(const QStringList& codes)
{
    for (const QString& code : codes)
        Commands::append(makeCommand(code));
}

// Reads the codes from Commands and not from the widget, so a row that was updated without its
// command, or the other way round, shows up as a difference to rowTexts().
QStringList storedCodes()
{
    QStringList codes;
    for (int i = 0; i < Commands::count(); ++i)
        codes.append(Commands::at(i).code);
    return codes;
}

// By default hidden rows are included, which keeps the position in the result equal to the row
// number. With visibleOnly those positions close up: when row 1 of three is hidden, row 2 becomes
// entry 1. isHidden() is the item's own flag, so rows scrolled out of view still count as shown.
QStringList rowTexts(const QListWidget& list, bool visibleOnly = false)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        if (!visibleOnly || !list.item(row)->isHidden())
            texts.append(list.item(row)->text());
    }
    return texts;
}

// The tooltips of the enabled actions, in toolbar order.
QStringList enabledActions(const CommandCenterWindow& window)
{
    // The tooltip serves as the action's name, so a reworded tooltip breaks the expected lists.
    // Their order is that of the array below, which must not change without them.
    QStringList names;
    for (OB::Action* action : {window.newAction(), window.cloneAction(), window.removeAction(),
                               window.moveUpAction(), window.moveDownAction(), window.runAction()}) {
        if (action->isEnabled())
            names.append(action->toolTip());
    }
    return names;
}

}

class TestCommandCenterWindow : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Holds the folder and file the window is opened on, so it has to outlive the window;
    // cleanupFunction() therefore deletes the window first.
    std::unique_ptr<OB::Test::TempTree> m_tree;
    // A QPointer, because the window may delete itself on closing. It then turns null, and the
    // delete in cleanupFunction() does nothing.
    QPointer<CommandCenterWindow> m_window;

    // Opens the window on the file d/item.txt in the folder d. Returns null when the window does
    // not become active in time, so callers wrap the call in QVERIFY. Being active matters, since
    // hasFocus() is false for the widgets of an inactive window. The fixed size makes the splitter
    // sizes of two windows comparable.
    CommandCenterWindow* makeWindow()
    {
        m_window = new CommandCenterWindow(Path::fromString(m_tree->path(QStringLiteral("d/item.txt")), false),
                                           Path::fromString(m_tree->path(QStringLiteral("d")), true));
        m_window->resize(700, 500);
        m_window->show();
        if (!QTest::qWaitForWindowActive(m_window.data()))
            return nullptr;
        return m_window;
    }

    QListWidget* list() const { return m_window->commandList(); }
    OB::CommandEditWidget* editor() const { return m_window->commandEditor(); }

protected:
    // Makes a fresh tree for each test, before the test body can call makeWindow(). The file must
    // exist by then, as its path is given to the window.
    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->isValid());
        QVERIFY(m_tree->makeDir(QStringLiteral("d")));
        QVERIFY(m_tree->makeFile(QStringLiteral("d/item.txt")));
    }

    void cleanupFunction() override
    {
        delete m_window.data();
        m_tree.reset();
    }

private slots:
    void opensOnTheFirstCommand()
    {
        // Two commands without a title are listed by their code; the third has a title whose
        // placeholder has to be filled in for the row.
        setCommands({QStringLiteral("a"), QStringLiteral("b")});
        Commands::append(makeCommand(QStringLiteral("c"), QStringLiteral("Run *")));
        QVERIFY(makeWindow());
        QCOMPARE(m_window->windowTitle(),
                 QStringLiteral("%1 - Commands (experimental)").arg(QCoreApplication::applicationName()));
        QCOMPARE(rowTexts(*list()), (QStringList{"a", "b", "Run c"}));
        QCOMPARE(list()->currentRow(), 0);
        QVERIFY(list()->hasFocus());
        QCOMPARE(editor()->commandIndex(), 0);
        QCOMPARE(editor()->codeEdit()->text(), QStringLiteral("a"));
        QVERIFY(editor()->isEnabled());
    }

    void emptyListOffersOnlyNew()
    {
        QVERIFY(makeWindow());
        QCOMPARE(list()->count(), 0);
        QCOMPARE(enabledActions(*m_window), QStringList{"New"});
        QVERIFY(!editor()->isEnabled());
        // Created after the window, so that it counts just what the two key presses below cause.
        // Delete has no row to act on, and the letter goes to the search box even though there is
        // nothing to find.
        QSignalSpy changed(Commands::instance(), &Commands::changed);
        QTest::keyClick(list(), Qt::Key_Delete);
        QTest::keyClicks(list(), QStringLiteral("x"));
        QCOMPARE(m_window->searchEdit()->text(), QStringLiteral("x"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(list()->count(), 0);
        QCOMPARE(enabledActions(*m_window), QStringList{"New"});
    }

    void actionsFollowTheCurrentRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("first") << 0 << QStringList{"New", "Clone", "Remove", "Down", "Run"};
        QTest::newRow("middle") << 1 << QStringList{"New", "Clone", "Remove", "Up", "Down", "Run"};
        // Two reasons meet in this row: Down is off because no row follows, and Run is off because
        // the command has no code.
        QTest::newRow("last, without code") << 2 << QStringList{"New", "Clone", "Remove", "Up"};
    }

    void actionsFollowTheCurrentRow()
    {
        QFETCH(int, row);
        QFETCH(QStringList, enabled);
        // The empty code belongs to row 2, the one that the data expects to be without Run.
        setCommands({QStringLiteral("a"), QStringLiteral("b"), QString()});
        QVERIFY(makeWindow());
        list()->setCurrentRow(row);
        QCOMPARE(enabledActions(*m_window), enabled);
        QCOMPARE(editor()->commandIndex(), row);
    }

    // The row and Run follow the code as it is typed.
    void editingUpdatesTheRowButNotTheSearch()
    {
        setCommands({QStringLiteral("abc"), QStringLiteral("abd")});
        QVERIFY(makeWindow());
        // Typed into the list, the letters land in the search box. Both codes contain "ab", so
        // both rows stay shown.
        QTest::keyClicks(list(), QStringLiteral("ab"));
        QCOMPARE(rowTexts(*list(), true), (QStringList{"abc", "abd"}));
        OB::LineEdit* code = editor()->codeEdit();
        code->selectAll();
        QTest::keyClick(code, Qt::Key_Backspace);
        QCOMPARE(list()->item(0)->text(), QStringLiteral("(blank)"));
        QVERIFY(!m_window->runAction()->isEnabled());
        // "(blank)" does not match the search "ab", yet the row stays. If the search were applied
        // again on each edit, the row would vanish while its code is being typed.
        QVERIFY(!list()->item(0)->isHidden());
        QTest::keyClicks(code, QStringLiteral("zz"));
        QCOMPARE(list()->item(0)->text(), QStringLiteral("zz"));
        QVERIFY(m_window->runAction()->isEnabled());
        QCOMPARE(storedCodes(), (QStringList{"zz", "abd"}));
    }

    void newCommandIsAppendedAndEdited()
    {
        setCommands({QStringLiteral("abc"), QStringLiteral("xyz")});
        QVERIFY(makeWindow());
        // Hides "abc" and so moves the current row from 0 to 1, which gives New a search and a
        // hidden row to deal with.
        QTest::keyClicks(list(), QStringLiteral("xy"));
        QCOMPARE(list()->currentRow(), 1);
        QSignalSpy changed(Commands::instance(), &Commands::changed);
        m_window->newAction()->trigger();
        QVERIFY(changed.count() > 0);
        QCOMPARE(Commands::count(), 3);
        const Command added = Commands::at(2);
        // A new command starts with output in a dialog, outside a shell, and with its text fields
        // empty.
        QCOMPARE(added.executionMode, int(Command::OutputDialog));
        QVERIFY(!added.runInShell && !added.closeTerminal);
        QVERIFY(added.code.isEmpty() && added.title.isEmpty() && added.keyShortcut.isEmpty());
        // The search text is still "xy", but "abc" is shown again and so is the new row, although
        // "(blank)" does not match. A new row hidden by the search could not be seen while it is
        // edited.
        QCOMPARE(rowTexts(*list(), true), (QStringList{"abc", "xyz", "(blank)"}));
        QCOMPARE(m_window->searchEdit()->text(), QStringLiteral("xy"));
        QCOMPARE(list()->currentRow(), 2);
        QCOMPARE(editor()->commandIndex(), 2);
        QVERIFY(editor()->codeEdit()->hasFocus());
        // Down is missing because the new command is last, Run because it has no code yet.
        QCOMPARE(enabledActions(*m_window), (QStringList{"New", "Clone", "Remove", "Up"}));
    }

    void cloneInsertsACopyBelow()
    {
        setCommands({QStringLiteral("a"), QStringLiteral("b")});
        // Writes straight into the stored command, so it must happen before the window reads the
        // list. The reference must not be used after the clone, which inserts into that same list.
        Command& first = Commands::instance()->items()[0];
        first.title = QStringLiteral("T *");
        first.environment = QStringLiteral("A=1");
        QVERIFY(makeWindow());
        m_window->cloneAction()->trigger();
        QCOMPARE(storedCodes(), (QStringList{"a", "a", "b"}));
        QCOMPARE(Commands::at(1).title, QStringLiteral("T *"));
        QCOMPARE(Commands::at(1).environment, QStringLiteral("A=1"));
        QCOMPARE(rowTexts(*list()), (QStringList{"T a", "T a", "b"}));
        QCOMPARE(list()->currentRow(), 1);
        QCOMPARE(editor()->commandIndex(), 1);
        // Clone leaves the focus in the list, unlike New, which moves it to the code field because
        // there is nothing to keep.
        QVERIFY(list()->hasFocus());
        // The copy is a command of its own.
        QTest::keyClicks(editor()->codeEdit(), QStringLiteral("2"));
        QCOMPARE(storedCodes(), (QStringList{"a", "a2", "b"}));
    }

    // The form always edits the command of the current row: after a removal
    // it holds the command that took the removed one's place.
    void removeLoadsTheFollowingCommand_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("current");
        const QStringList three{"a", "b", "c"};
        QTest::newRow("first") << three << 0 << QStringList{"b", "c"} << 0;
        QTest::newRow("middle") << three << 1 << QStringList{"a", "c"} << 1;
        // No command follows the last one, so the one before it is loaded. With n commands,
        // removing row r leaves row min(r, n - 2) current: here min(2, 1) = 1, and for "middle"
        // min(1, 1) = 1.
        QTest::newRow("last") << three << 2 << QStringList{"a", "b"} << 1;
        QTest::newRow("first of two") << QStringList{"a", "b"} << 0 << QStringList{"b"} << 0;
    }

    void removeLoadsTheFollowingCommand()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, row);
        QFETCH(QStringList, left);
        QFETCH(int, current);
        setCommands(codes);
        QVERIFY(makeWindow());
        list()->setCurrentRow(row);
        {
            // The answer is queued before the key press, so that it is ready when the question
            // comes up. The block ends the answerer before the checks on the window.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QDialogButtonBox::Yes));
            QTest::keyClick(list(), Qt::Key_Delete);
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Remove the command \"%1\"?").arg(codes.at(row)));
        }
        QCOMPARE(storedCodes(), left);
        QCOMPARE(rowTexts(*list()), left);
        QCOMPARE(list()->currentRow(), current);
        QCOMPARE(editor()->commandIndex(), current);
        // In the case "first" the index is 0 before and after, while the command behind it changes
        // from "a" to "b". A form that reloaded just on a new index would still show "a".
        QCOMPARE(editor()->codeEdit()->text(), left.at(current));
        // The window may be inactive after the question: ask it where its focus is.
        QCOMPARE(m_window->focusWidget(), list());
        // An edit reaches the command that is shown.
        QTest::keyClicks(editor()->codeEdit(), QStringLiteral("!"));
        // The loaded text has the cursor at its end, so the key is appended: for "middle", {"a",
        // "c"} becomes {"a", "c!"}.
        left[current] += QLatin1Char('!');
        QCOMPARE(storedCodes(), left);
    }

    void removingTheOnlyCommandEmptiesTheWindow()
    {
        setCommands({QStringLiteral("a")});
        QVERIFY(makeWindow());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QDialogButtonBox::Yes));
        // With no row left there is no command for the form to edit, so the form is disabled and
        // the window ends up in the state that emptyListOffersOnlyNew() starts from.
        m_window->removeAction()->trigger();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(Commands::count(), 0);
        QCOMPARE(list()->count(), 0);
        QVERIFY(!editor()->isEnabled());
        QCOMPARE(enabledActions(*m_window), QStringList{"New"});
    }

    // Remove asks first, and takes only the command that is shown and
    // selected: a current row that the search hides, or one that is not
    // selected, keeps its command, whatever Delete or the action says.
    void removeAsksAndTakesOnlyTheShownCommand()
    {
        setCommands({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QVERIFY(makeWindow());
        list()->setCurrentRow(1);
        {
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
            QTest::keyClick(list(), Qt::Key_Delete);
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        }
        QCOMPARE(storedCodes(), (QStringList{"a", "b", "c"}));
        // The question may have taken the activation away. The window and then the list get it
        // back before more keys are sent.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.data()));
        list()->setFocus();

        // A search that hides every row leaves the current one current.
        QTest::keyClicks(list(), QStringLiteral("zzz"));
        QCOMPARE(rowTexts(*list(), true), QStringList());
        QCOMPARE(list()->currentRow(), 1);
        QVERIFY(!m_window->removeAction()->isEnabled());
        // No answer is queued here; this one records any question that appears. Its empty seen()
        // shows that Remove did not even ask, which a check of the stored codes alone would miss.
        ModalAnswerer answerer;
        QTest::keyClick(list(), Qt::Key_Delete);
        m_window->removeAction()->trigger();
        QCOMPARE(storedCodes(), (QStringList{"a", "b", "c"}));
        QVERIFY(answerer.seen().isEmpty());

        // Shown but not selected.
        m_window->searchEdit()->clear();
        // Deselect makes row 2 current without selecting it. The search was cleared first, so a
        // hidden row cannot be the reason that Remove is off.
        list()->setCurrentRow(2, QItemSelectionModel::Deselect);
        QCOMPARE(list()->currentRow(), 2);
        QVERIFY(!m_window->removeAction()->isEnabled());
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(storedCodes(), (QStringList{"a", "b", "c"}));
        QVERIFY(answerer.seen().isEmpty());
    }

    void moveSwapsNeighboursAndKeepsHiddenRows()
    {
        // Only the outer two codes contain "x", so the search below hides row 1, the direct
        // neighbour of the row that is moved.
        setCommands({QStringLiteral("ax"), QStringLiteral("b"), QStringLiteral("cx")});
        QVERIFY(makeWindow());
        list()->setCurrentRow(2);
        QTest::keyClicks(list(), QStringLiteral("x"));
        QCOMPARE(rowTexts(*list(), true), (QStringList{"ax", "cx"}));
        QSignalSpy changed(Commands::instance(), &Commands::changed);
        m_window->moveUpAction()->trigger();
        QVERIFY(changed.count() > 0);
        // The swap is with the stored neighbour, hidden or not: "cx" changes places with the
        // hidden "b" and does not jump over it to "ax".
        QCOMPARE(storedCodes(), (QStringList{"ax", "cx", "b"}));
        QCOMPARE(rowTexts(*list()), (QStringList{"ax", "cx", "b"}));
        // Row 1 was hidden and stays so; now it shows "cx".
        QCOMPARE(rowTexts(*list(), true), (QStringList{"ax", "b"}));
        QCOMPARE(list()->currentRow(), 1);
        QCOMPARE(editor()->codeEdit()->text(), QStringLiteral("cx"));
        // The current row 1 is hidden now, and it still moves. This differs from Remove, which
        // leaves a hidden row alone.
        m_window->moveUpAction()->trigger();
        QCOMPARE(storedCodes(), (QStringList{"cx", "ax", "b"}));
        QVERIFY(!m_window->moveUpAction()->isEnabled());
        m_window->moveDownAction()->trigger();
        m_window->moveDownAction()->trigger();
        // Two steps down from {"cx", "ax", "b"}: first {"ax", "cx", "b"}, then {"ax", "b", "cx"}.
        QCOMPARE(storedCodes(), (QStringList{"ax", "b", "cx"}));
        QCOMPARE(list()->currentRow(), 2);
        QVERIFY(!m_window->moveDownAction()->isEnabled());
    }

    void searchHidesRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("current");
        // Rows refer to the four commands that the test appends: 0 "obtool", 1 "ls", 2 "Show
        // obtool", 3 "(blank)". Upper case "OBT" finds both obtool rows, so case is ignored, and
        // row 2 stays current because it matches.
        QTest::newRow("current stays") << 2 << "OBT" << QStringList{"obtool", "Show obtool"} << 2;
        QTest::newRow("first shown becomes current") << 3 << "obt" << QStringList{"obtool", "Show obtool"} << 0;
        QTest::newRow("blank") << 0 << "(bl" << QStringList{"(blank)"} << 3;
        // With no row shown there is none to move to, so the current row remains where it was.
        QTest::newRow("nothing matches") << 1 << "zzz" << QStringList{} << 1;
    }

    void searchHidesRows()
    {
        QFETCH(int, row);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QFETCH(int, current);
        Commands::append(makeCommand(QStringLiteral("obtool")));
        Commands::append(makeCommand(QStringLiteral("ls")));
        Commands::append(makeCommand(QStringLiteral("obtool"), QStringLiteral("Show *")));
        Commands::append(makeCommand(QString()));
        QVERIFY(makeWindow());
        list()->setCurrentRow(row);
        QTest::keyClicks(list(), search);
        QCOMPARE(m_window->searchEdit()->text(), search);
        QCOMPARE(rowTexts(*list(), true), shown);
        QCOMPARE(list()->currentRow(), current);
        QCOMPARE(editor()->commandIndex(), current);
        // Backspace in the list shortens the search; emptied, it shows all.
        QTest::keyClick(list(), Qt::Key_Backspace);
        QCOMPARE(m_window->searchEdit()->text(), search.chopped(1));
        m_window->searchEdit()->clear();
        QCOMPARE(rowTexts(*list(), true).size(), 4);
    }

    void escapeClearsTheSearchThenCloses()
    {
        setCommands({QStringLiteral("a"), QStringLiteral("b")});
        QVERIFY(makeWindow());
        QTest::keyClicks(list(), QStringLiteral("b"));
        QTest::keyClick(list(), Qt::Key_Escape);
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->searchEdit()->text(), QString());
        // Set after the first Escape, so that closing on the second one destroys the window. Qt
        // defers that deletion to the event loop, hence the waiting check on m_window.
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        QTest::keyClick(list(), Qt::Key_Escape);
        QTRY_VERIFY(!m_window);
        QVERIFY(!CommandCenterWindow::instance());
    }

    void runsOnTheItemAndFolderItWasOpenedWith()
    {
        const OB::Test::CommandRecorder recorder(QStringLiteral("command center"));
        Commands::append(recorder.command());
        Commands::append(makeCommand(QString(), QStringLiteral("Nothing")));
        QVERIFY(makeWindow());
        m_window->runAction()->trigger();
        QVERIFY(recorder.settlesAt(1));
        QCOMPARE(recorder.runs().value(0).item, m_tree->path(QStringLiteral("d/item.txt")));
        // The folder is compared with symbolic links resolved, so the test also holds where the
        // temporary folder lies behind a link. The item is compared as the path the window was
        // given.
        QCOMPARE(recorder.runs().value(0).folder, QFileInfo(m_tree->path(QStringLiteral("d"))).canonicalFilePath());
        // Enter on a row runs it; a row without code runs nothing.
        list()->setCurrentRow(1);
        QTest::keyClick(list(), Qt::Key_Return);
        list()->setCurrentRow(0);
        QTest::keyClick(list(), Qt::Key_Return);
        // Two runs in all: one from the action and one from Return on row 0.
        QVERIFY(recorder.settlesAt(2));
    }

    void hidingStoresTheList()
    {
        setCommands({QStringLiteral("a")});
        QVERIFY(makeWindow());
        m_window->newAction()->trigger();
        QTest::keyClicks(editor()->codeEdit(), QStringLiteral("b"));
        QSettings* settings = OB::CoreObjects::settings();
        // The new command and its code are in Commands by now, but not in the settings. Hiding the
        // window is what writes them.
        QCOMPARE(settings->value(QStringLiteral("Commands")).toList().size(), 0);
        m_window->hide();
        QCOMPARE(settings->value(QStringLiteral("Commands")).toList().size(), 2);
        // What the next start loads.
        Commands::instance()->items().clear();
        Commands::load();
        QCOMPARE(storedCodes(), (QStringList{"a", "b"}));
    }

    void splitterStartsAtOneToTwoThenRemembers()
    {
        QVERIFY(makeWindow());
        QList<int> sizes = m_window->splitter()->sizes();
        QCOMPARE(sizes.size(), 2);
        // The second pane is to be twice as wide as the first. Sizes are whole pixels, so 2 pixels
        // of tolerance are allowed: 230 and 461 are off by 1 and pass.
        QVERIFY2(qAbs(sizes.at(1) - 2 * sizes.at(0)) <= 2, qPrintable(QString::number(sizes.at(0))));
        m_window->splitter()->setSizes({400, 300});
        // Read back instead of trusting {400, 300}, because QSplitter fits the requested sizes to
        // the room it has.
        sizes = m_window->splitter()->sizes();
        // The window is destroyed without being closed, so the sizes must be stored by the end of
        // its destruction. The next window has the same size and can take them over unchanged.
        delete m_window.data();
        QVERIFY(makeWindow());
        QCOMPARE(m_window->splitter()->sizes(), sizes);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        // Provides look, the variant for this data row, which the checks below use.
        OB_TAKE_LOOK();
        Commands::append(makeCommand(QStringLiteral("obtool --with-a-long-option $1"), QStringLiteral("Show *")));
        Command terminal = makeCommand(QStringLiteral("htop"));
        terminal.executionMode = Command::Terminal;
        Commands::append(terminal);
        QVERIFY(makeWindow());
        m_window->resize(900, 650);
        // Delivers the layout requests still waiting after the resize; otherwise the picture could
        // show widgets at their old places.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = m_window->grab();
        // Confirms that the scale of the look really applied to the picture. Without it a scaled
        // row could pass on an unscaled one.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("command center"), look));
        QCOMPARE(OB::Test::widgetsOutside(*m_window), QStringList());
    }
};

// The test class is declared in this source file, so the .moc include has to follow it.
OB_GUI_TEST_MAIN(TestCommandCenterWindow)

#include "tst_commandcenterwindow.moc"
