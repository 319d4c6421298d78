/*
 * Checks the form that edits one entry of Commands, chosen by its index. setCommandIndex() loads
 * the entry into the fields, and a change in a field goes straight back to that entry, with
 * commandChanged from the form and changed from the list as the notice. There is no save step, so
 * the tests change a field and then read Commands::at(). The commands have to be appended before
 * the form is given an index, which makeEditor() does last.
 */
#include "core/services/commands.h"
#include "gui/app/application.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/multilineedit.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/operations/pathlineedit.h"
#include "gui/preferences/commandeditwidget.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <memory>

using OB::Command;
using OB::CommandEditWidget;
using OB::Commands;
using OB::Test::ModalAnswer;

namespace {

// The mode is a plain integer like the stored field, so a test can also load a mode that the
// form's list has no entry for. Without keys the command has no shortcut.
Command makeCommand(const QString& code, qint32 mode, const QKeySequence& keys = QKeySequence())
{
    Command command;
    command.code = code;
    command.executionMode = mode;
    command.keyShortcut = keys;
    return command;
}

// Which of the two check boxes the form shows.
QStringList shownChecks(const CommandEditWidget& editor)
{
    // "pause" stands for the closeTerminal box and "shell" for the runInShell box. isVisibleTo()
    // asks whether a box would show if the form did, so the answer does not depend on the form
    // being on screen.
    QStringList shown;
    if (editor.closeTerminalCheck()->isVisibleTo(&editor))
        shown.append(QStringLiteral("pause"));
    if (editor.runInShellCheck()->isVisibleTo(&editor))
        shown.append(QStringLiteral("shell"));
    return shown;
}

}

class TestCommandEditWidget : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // The form has no parent, so this pointer owns it. cleanupFunction() destroys it after each
    // test, before the next one fills Commands.
    std::unique_ptr<CommandEditWidget> m_editor;

    // Shows the form first and loads the command afterwards, so the index must already exist in
    // Commands. looksRight() needs the opposite order and builds its form itself.
    void makeEditor(int index)
    {
        m_editor = std::make_unique<CommandEditWidget>(nullptr);
        m_editor->resize(500, 700);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        m_editor->setCommandIndex(index);
    }

protected:

    void cleanupFunction() override
    {
        m_editor.reset();
    }

private slots:
    void loadingShowsEveryFieldAndKeepsTheCommand()
    {
        // The fields get values that differ from one another, so a value loaded into the wrong
        // field cannot pass unnoticed.
        Command full = makeCommand(QStringLiteral("ls $1"), Command::Detached, QKeySequence(QStringLiteral("Ctrl+Alt+L")));
        full.title = QStringLiteral("List *");
        full.runInShell = true;
        full.environment = QStringLiteral("A=1\nB=2");
        full.workDir = QStringLiteral("/tmp/some where");
        full.iconSource = QStringLiteral("/icons/list.svg");
        full.description = QStringLiteral("Lists\nthe item");
        full.itemFilter = QStringLiteral("txt md");
        Commands::append(makeCommand(QStringLiteral("first"), Command::OutputDialog));
        Commands::append(full);
        // The form holds "first" before it is moved to the full command. Anything left over from
        // the earlier command would then show in the checks below.
        makeEditor(0);
        QSignalSpy changed(m_editor.get(), &CommandEditWidget::commandChanged);
        m_editor->setCommandIndex(1);
        QCOMPARE(m_editor->commandIndex(), 1);
        QCOMPARE(m_editor->titleEdit()->text(), full.title);
        QCOMPARE(m_editor->codeEdit()->text(), full.code);
        QCOMPARE(m_editor->runOptions()->currentText(), QStringLiteral("No output"));
        QVERIFY(m_editor->runInShellCheck()->isChecked());
        QCOMPARE(m_editor->environmentEdit()->toPlainText(), full.environment);
        QCOMPARE(m_editor->workDirEdit()->text(), full.workDir);
        QCOMPARE(m_editor->iconEdit()->text(), full.iconSource);
        QCOMPARE(m_editor->keyShortcutEdit()->shortcut(), full.keyShortcut);
        QCOMPARE(m_editor->descriptionEdit()->toPlainText(), full.description);
        QCOMPARE(m_editor->filterEdit()->text(), full.itemFilter);
        QCOMPARE(shownChecks(*m_editor), QStringList{"shell"});
        // Filling the form writes the loaded command back, never a mix of two.
        QVERIFY(changed.count() > 0);
        const Command stored = Commands::at(1);
        QCOMPARE(stored.title, full.title);
        QCOMPARE(stored.code, full.code);
        QCOMPARE(stored.executionMode, full.executionMode);
        QCOMPARE(stored.environment, full.environment);
        QCOMPARE(stored.workDir, full.workDir);
        QCOMPARE(stored.keyShortcut, full.keyShortcut);
        QCOMPARE(stored.itemFilter, full.itemFilter);
        // If the fields were filled while the form still pointed at index 0, their write-back
        // would overwrite this command.
        QCOMPARE(Commands::at(0).code, QStringLiteral("first"));
        QCOMPARE(Commands::count(), 2);
    }

    void editsAreStoredAtOnce()
    {
        Commands::append(makeCommand(QString(), Command::OutputDialog));
        makeEditor(0);
        QSignalSpy changed(m_editor.get(), &CommandEditWidget::commandChanged);
        QSignalSpy listChanged(Commands::instance(), &Commands::changed);
        QTest::keyClicks(m_editor->codeEdit(), QStringLiteral("ab"));
        // One notice for each key, from the form and from the list alike: a half-typed code is
        // stored as well.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(listChanged.count(), 2);
        QCOMPARE(Commands::at(0).code, QStringLiteral("ab"));
        QVERIFY(Commands::at(0).isValid());

        // Typed, set by the program or clicked, each kind of change has to reach the command on
        // its own.
        QTest::keyClicks(m_editor->titleEdit(), QStringLiteral("Run * now"));
        m_editor->descriptionEdit()->setPlainText(QStringLiteral("one\ntwo"));
        m_editor->workDirEdit()->setText(QString());
        m_editor->environmentEdit()->setPlainText(QStringLiteral("X=y"));
        m_editor->iconEdit()->setText(QStringLiteral("<svg></svg>"));
        m_editor->filterEdit()->setText(QStringLiteral("png"));
        m_editor->runInShellCheck()->click();
        const Command stored = Commands::at(0);
        // The title keeps its placeholder; only the list's text fills it in.
        QCOMPARE(stored.title, QStringLiteral("Run * now"));
        // label() puts the code in place of the "*": "Run * now" with code "ab" gives "Run ab
        // now".
        QCOMPARE(stored.label(), QStringLiteral("Run ab now"));
        QCOMPARE(stored.description, QStringLiteral("one\ntwo"));
        QCOMPARE(stored.workDir, QString());
        QCOMPARE(stored.environment, QStringLiteral("X=y"));
        QCOMPARE(stored.iconSource, QStringLiteral("<svg></svg>"));
        QCOMPARE(stored.itemFilter, QStringLiteral("png"));
        QVERIFY(stored.runInShell);

        // Emptying the code leaves a command that cannot run.
        m_editor->codeEdit()->selectAll();
        QTest::keyClick(m_editor->codeEdit(), Qt::Key_Backspace);
        QVERIFY(!Commands::at(0).isValid());
    }

    void runOptionsSetTheMode_data()
    {
        QTest::addColumn<int>("loadedMode");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<QStringList>("checks");
        // Loaded and stored mode differ in each row, so the check cannot pass by the form doing
        // nothing. The last column lists the boxes shown after the entry is picked.
        QTest::newRow("no output") << int(Command::OutputDialog) << "No output" << int(Command::Detached)
                                   << QStringList{"shell"};
        QTest::newRow("run in dialog") << int(Command::Detached) << "Run in dialog" << int(Command::OutputDialog)
                                       << QStringList{"shell"};
        QTest::newRow("terminal until an entry is picked")
            << int(Command::Terminal) << "No output" << int(Command::Detached) << QStringList{"shell"};
    }

    void runOptionsSetTheMode()
    {
        QFETCH(int, loadedMode);
        QFETCH(QString, entry);
        QFETCH(int, storedMode);
        QFETCH(QStringList, checks);
        // The list shows "Run in dialog" from the first command when the
        // second has a mode it has no entry for.
        Commands::append(makeCommand(QStringLiteral("a"), Command::OutputDialog));
        Commands::append(makeCommand(QStringLiteral("b"), loadedMode));
        // Starts on the command with mode OutputDialog, so that the list has "Run in dialog"
        // selected before the second command is loaded.
        makeEditor(0);
        m_editor->setCommandIndex(1);
        // Loading must leave the mode alone. Otherwise merely looking at a terminal command would
        // turn it into one that runs in a dialog.
        QCOMPARE(Commands::at(1).executionMode, loadedMode);
        if (loadedMode == Command::Terminal) {
            QCOMPARE(m_editor->runOptions()->currentText(), QStringLiteral("Run in dialog"));
            // The boxes follow the stored mode and not the entry shown: the list says "Run in
            // dialog", yet the box for terminals is the visible one.
            QCOMPARE(shownChecks(*m_editor), QStringList{"pause"});
            // Picking the entry already shown changes nothing.
            m_editor->runOptions()->setCurrentIndex(0);
            QCOMPARE(Commands::at(1).executionMode, int(Command::Terminal));
        }
        // Here the entry differs from the one shown, so the list reports a change and the mode is
        // stored. For the terminal row this turns Terminal into Detached and swaps "pause" for
        // "shell".
        m_editor->runOptions()->setCurrentIndex(m_editor->runOptions()->findText(entry));
        QCOMPARE(Commands::at(1).executionMode, storedMode);
        QCOMPARE(shownChecks(*m_editor), checks);
    }

    void keyShortcutsInUseAreRefused_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means that the keys are accepted without a message.
        QTest::newRow("free") << QKeySequence(QStringLiteral("Ctrl+Alt+J")) << QString();
        QTest::newRow("another command's") << QKeySequence(QStringLiteral("Ctrl+Alt+K"))
                                           << "Shortcut \"Ctrl+Alt+K\" is already in use by \"other\" command.";
        // Ctrl+Alt+M already belongs to the command being edited, so the search for a conflict has
        // to leave that command out.
        QTest::newRow("its own") << QKeySequence(QStringLiteral("Ctrl+Alt+M")) << QString();
        QTest::newRow("plain letter") << QKeySequence(QStringLiteral("J")) << "Shortcut \"J\" is not allowed.";
    }

    void keyShortcutsInUseAreRefused()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, refusal);
        Commands::append(makeCommand(QStringLiteral("mine"), Command::OutputDialog,
                                     QKeySequence(QStringLiteral("Ctrl+Alt+M"))));
        Commands::append(makeCommand(QStringLiteral("other"), Command::OutputDialog,
                                     QKeySequence(QStringLiteral("Ctrl+Alt+K"))));
        makeEditor(0);
        OB::KeyShortcutEdit* edit = m_editor->keyShortcutEdit();
        edit->setFocus();
        // Created for the accepted keys too, where no answer is queued, so that an unexpected
        // message is recorded and fails the size check further down.
        OB::Test::ModalAnswerer answerer;
        if (!refusal.isEmpty())
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // Each data row holds a single combination, so entry 0 is the whole shortcut. keyClick()
        // wants it split: Ctrl+Alt+K becomes the key K with Ctrl and Alt as modifiers.
        const QKeyCombination combination = keys[0];
        QTest::keyClick(edit, combination.key(), combination.keyboardModifiers());
        if (!refusal.isEmpty()) {
            QVERIFY(answerer.waitUntilDone());
            QCOMPARE(answerer.seen().value(0).text, refusal);
            // A refused shortcut leaves the earlier one in place and does not clear it.
            QCOMPARE(Commands::at(0).keyShortcut, QKeySequence(QStringLiteral("Ctrl+Alt+M")));
        } else {
            QCOMPARE(Commands::at(0).keyShortcut, keys);
        }
        QVERIFY(answerer.seen().size() == (refusal.isEmpty() ? 0 : 1));
        // Backspace brings back the empty default, and it is stored.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(Commands::at(0).keyShortcut, QKeySequence());
        // The other command keeps its keys through both the refusal and the reset.
        QCOMPARE(Commands::at(1).keyShortcut, QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    }

    void everyRowIsShown()
    {
        Commands::append(makeCommand(QStringLiteral("a"), Command::OutputDialog));
        makeEditor(0);
        // The list type is spelled out because the fields are of different classes, from which the
        // compiler could not deduce a common pointer type.
        for (QWidget* field : std::initializer_list<QWidget*>{m_editor->environmentEdit(), m_editor->iconEdit(),
                                                              m_editor->keyShortcutEdit(), m_editor->filterEdit()})
            QVERIFY(field->isVisible());
        // Folding the options hides the filter, while the code field, which is not one of them,
        // stays.
        m_editor->showMoreOptions(false);
        QVERIFY(!m_editor->filterEdit()->isVisible());
        QVERIFY(m_editor->codeEdit()->isVisible());
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    // A terminal command shows the longer of the two check boxes.
    void looksRight()
    {
        OB_TAKE_LOOK();
        Command terminal = makeCommand(QStringLiteral("htop --sort-key PERCENT_CPU"), Command::Terminal);
        terminal.title = QStringLiteral("Processes");
        Commands::append(terminal);
        // Built without makeEditor(), so the form keeps the size it chooses itself and already
        // holds the terminal command when it is first shown.
        m_editor = std::make_unique<CommandEditWidget>(nullptr);
        m_editor->setCommandIndex(0);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        // Finishes any pending layout before the picture is taken, since loading the command
        // changes which box is shown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(shownChecks(*m_editor), QStringList{"pause"});
        const QPixmap picture = m_editor->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("commandeditwidget"), look));
        // An empty list means that no widget reaches beyond the form, also with the large font and
        // the scaled look.
        QCOMPARE(OB::Test::widgetsOutside(*m_editor), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestCommandEditWidget)

#include "tst_commandeditwidget.moc"
