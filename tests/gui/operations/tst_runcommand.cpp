/*
 * Runs commands through Operations::runCommand and checks what reaches the started program, what
 * the user is asked and told, and what the call returns. The item's path takes the place of $1,
 * and prompts in braces are answered in a CommandParametersDialog, which keeps the answers in the
 * settings. Fake programs record their arguments and working folder, so quoting can be compared
 * word by word. Dialogs may run their event loop inside the call, so whatever answers them has to
 * be set up before run(). Programs that run on their own are waited for afterwards.
 */
#include "core/paths/filenamecodec.h"
#include "core/services/command.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/commandoutputdialog.h"
#include "gui/operations/commandparametersdialog.h"
#include "gui/operations/operations.h"

#include "fakeprogram.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "temptree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QScopeGuard>
#include <QTimer>

#include <functional>
#include <optional>

using OB::Command;
using OB::CommandParametersDialog;
using OB::Operations;
using OB::Path;
using OB::Test::FakeProgram;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Under this key the settings hold a map from prompt name to its answers, newest first. The tests
// write it beforehand and read it back to see what a dialog stored.
const QString parametersHistoryKey = QStringLiteral("CommandParametersHistory");

// Mode 0 waits for the program and reports in a message box; the other modes have constants in
// Command. Filter, environment, working folder and title keep their defaults unless a test sets
// them.
Command makeCommand(const QString& code, int mode, bool shell = false)
{
    Command command;
    command.code = code;
    command.executionMode = mode;
    command.runInShell = shell;
    return command;
}

// Item names that a shell or the command splitting would read as more than
// one word, or as a command of their own.
QStringList trickyNames()
{
    // $(...) and backquotes would leave a file named pwned if a shell ran them, which
    // itemPathIsOneArgument looks for. {Size} would be asked for if the name were scanned for
    // prompts, and QProcess's splitting reads three quotes in a row as one literal quote.
    return {QStringLiteral("two words.txt"), QStringLiteral("say \"hi\".txt"), QStringLiteral("it's.txt"),
            QStringLiteral("$(touch pwned).txt"), QStringLiteral("`touch pwned`;x.txt"),
            QStringLiteral("{Size}.txt"), QStringLiteral("a\"\"\" b.txt"), QStringLiteral("line\nfeed.txt"),
            QStringLiteral("-rf x.txt")};
}

}

// Two parts of a run are also tested by themselves: the scan for prompts in extractPrompts and the
// answer lists of the parameters dialog in history.
class TestRunCommand : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;
    // Parent for the windows that a run opens. An output window is its child and would be
    // destroyed along with it.
    std::unique_ptr<QWidget> m_widget;

    Path folder() const { return Path::fromString(m_dir->root(), true); }
    // Only builds a path. The tests that use it create no such file, so the commands get paths of
    // items that are not on disk.
    Path item(const QString& name) const { return folder().childFile(name); }
    // The folder passed is the root of the tree, which is why the tests expect the root as the
    // program's working folder.
    bool run(const Command& command, const Path& current) const
    {
        return Operations::runCommand(current, folder(), command, m_widget.get());
    }

    // Acts on the parameters dialog once it is up, from inside its own loop.
    // Acts on the dialog once it is the active window, as the user meets it. A
    // check that fails in `act` closes the dialog, so that the run it holds
    // up ends and the failure is reported.
    void whenParametersAsked(std::function<void(CommandParametersDialog*)> act)
    {
        // The lambda holds a copy of act and the timer belongs to the test object, so both outlast
        // this function, which returns before there is a dialog. What act captures by reference
        // must live until run() has returned.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, act] {
            auto* dialog = qobject_cast<CommandParametersDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isActiveWindow()) {
                // Stopped first, since act may run events and must not be called twice.
                // deleteLater() is needed because this code runs inside the timer's own signal.
                timer->stop();
                timer->deleteLater();
                // A failed check returns from act alone and would leave the dialog up. After
                // accept() or reject() the dialog is hidden and the guard does nothing.
                const auto closeUnanswered = qScopeGuard([dialog] {
                    if (dialog->isVisible())
                        dialog->reject();
                });
                act(dialog);
            }
        });
        timer->start(10);
    }

    // Reads the label column from top to bottom, which gives the prompts in the order they are
    // asked. Without a form the list is empty.
    static QStringList rowLabels(CommandParametersDialog* dialog)
    {
        QStringList labels;
        auto* form = dialog->findChild<QFormLayout*>();
        for (int row = 0; form && row < form->rowCount(); ++row) {
            if (auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
                labels.append(label->text());
        }
        return labels;
    }

    // Holds one entry for each row, so an index is the place of the prompt in the dialog. A field
    // of another type would stand as null and not shift those after it.
    static QList<OB::LineComboBox*> fields(CommandParametersDialog* dialog)
    {
        QList<OB::LineComboBox*> result;
        auto* form = dialog->findChild<QFormLayout*>();
        for (int row = 0; form && row < form->rowCount(); ++row)
            result.append(qobject_cast<OB::LineComboBox*>(form->itemAt(row, QFormLayout::FieldRole)->widget()));
        return result;
    }

    static void closeOutputWindows()
    {
        // topLevelWidgets() returns a list of its own, so deleting a dialog does not change what
        // the loop walks through.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<OB::CommandOutputDialog*>(window))
                delete dialog;
        }
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        m_widget = std::make_unique<QWidget>();
    }

    void cleanupFunction() override
    {
        // The output windows go first, then their parent, and last the tree whose root the
        // commands use as working folder.
        closeOutputWindows();
        m_widget.reset();
        m_dir.reset();
    }

private slots:
    void extractPrompts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("prompts");
        QTest::newRow("none") << "echo hi" << QStringList();
        // Repeats are kept because each becomes a row of its own in the dialog. The part after the
        // colon is still attached at this stage.
        QTest::newRow("in order, repeats kept") << "a {X:1} b {Y} {X:1}" << QStringList{"X:1", "Y", "X:1"};
        QTest::newRow("empty braces") << "{}" << QStringList{""};
        // A prompt runs from the first opening brace to the next closing one, so the brace in
        // between belongs to its text.
        QTest::newRow("no nesting") << "{a{b}" << QStringList{"a{b"};
        // Without a closing brace there is no prompt, so " {b" adds nothing.
        QTest::newRow("unclosed ends the scan") << "{a} {b" << QStringList{"a"};
        QTest::newRow("closing brace alone is skipped") << "} {c}" << QStringList{"c"};
    }

    void extractPrompts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, prompts);
        QCOMPARE(OB::extractPrompts(text), prompts);
    }

    void itemFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("runs");
        QTest::newRow("extension in another case") << "jpg png" << "photo.JPG" << true;
        QTest::newRow("extension not listed") << "jpg png" << "notes.txt" << false;
        QTest::newRow("empty filter, any item") << "" << "notes.txt" << true;
        QTest::newRow("empty filter, no item") << "" << "" << true;
    }

    void itemFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(bool, runs);
        FakeProgram tool(QStringLiteral("obtool"));
        QVERIFY(tool.isValid());
        Command command = makeCommand(QStringLiteral("obtool $1"), Command::Detached);
        command.itemFilter = filter;
        const Path current = name.isEmpty() ? Path() : item(name);
        QCOMPARE(run(command, current), runs);
        if (runs) {
            // A detached program runs on its own, so its call has to be waited for. Without an
            // item $1 leaves no argument at all, not an empty one.
            QVERIFY(tool.waitForCalls(1));
            QCOMPARE(tool.calls().first().arguments,
                     name.isEmpty() ? QStringList() : QStringList{current.toNativePath()});
            QCOMPARE(tool.calls().first().workingDir, m_dir->root());
        } else {
            QVERIFY(tool.calls().isEmpty());
        }
    }

    // Whatever reads the command and whatever quotes stand around "$1", the
    // item's path arrives within one argument, unchanged, and nothing in the
    // name runs or asks anything.
    void itemPathIsOneArgument_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shell");
        QTest::addColumn<QString>("name");
        // Seven ways times nine names make 63 rows. The terminal has no shell row because its line
        // goes to bash even without the flag.
        const QList<std::tuple<const char*, int, bool>> ways{
            {"message", 0, false},  {"message, shell", 0, true}, {"window", Command::OutputDialog, false},
            {"window, shell", Command::OutputDialog, true},     {"detached", Command::Detached, false},
            {"detached, shell", Command::Detached, true},       {"terminal", Command::Terminal, false}};
        for (const auto& [way, mode, shell] : ways) {
            for (const QString& name : trickyNames()) {
                // The line feed becomes a bar in the row's title only, which keeps the title on
                // one line. The test itself gets the real name.
                QTest::addRow("%s: %s", way, qPrintable(QString(name).replace(QLatin1Char('\n'), QLatin1Char('|'))))
                    << mode << shell << name;
            }
        }
    }

    void itemPathIsOneArgument()
    {
        QFETCH(int, mode);
        QFETCH(bool, shell);
        QFETCH(QString, name);
        FakeProgram tool(QStringLiteral("obtool"));
        FakeProgram terminal(QStringLiteral("obterm"));
        QVERIFY(tool.isValid() && terminal.isValid());
        // The fake terminal records the line it is given and does not run it, so the test can
        // inspect it first.
        OB::Preferences::terminal.setValue(terminal.path());
        const Path current = item(name);

        // The output window stays open until the cleanup.
        std::optional<ModalAnswerer> answerer;
        // Only mode 0 opens a message box here. The optional lets the answerer exist before run()
        // and still be asked at the end.
        if (mode == 0) {
            answerer.emplace();
            answerer->answer(ModalAnswer::button(QStringLiteral("OK")));
        }
        // The path is used bare, in double quotes, in single quotes and with letters on both
        // sides. Each use has to come out as one argument, the last as x, the path and y.
        QVERIFY(run(makeCommand(QStringLiteral("obtool $1 \"$1\" '$1' \"x$1y\""), mode, shell), current));
        if (mode == Command::Terminal) {
            // The terminal runs the line in bash; run it the same way.
            QVERIFY(terminal.waitForCalls(1));
            const QStringList arguments = terminal.calls().first().arguments;
            QCOMPARE(arguments.mid(0, 3), (QStringList{"-e", "bash", "-c"}));
            QCOMPARE(terminal.calls().first().workingDir, m_dir->root());
            QProcess bash;
            bash.setWorkingDirectory(m_dir->root());
            // The fourth recorded argument is the whole command line. Closing the write channel
            // after the start gives anything that reads input an end of file, so that it cannot
            // wait for more.
            bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), arguments.value(3)});
            QVERIFY(bash.waitForStarted());
            bash.closeWriteChannel();
            QVERIFY(bash.waitForFinished());
        }
        QVERIFY(tool.waitForCalls(1));
        // Without a shell single quotes are text, as the command splitting reads them.
        const QString path = current.toNativePath();
        // For a path /d/two words.txt the third argument is that path when a shell reads the line,
        // and '/d/two words.txt' with its quotes when none does.
        const bool shellRead = shell || mode == Command::Terminal;
        QCOMPARE(tool.calls().first().arguments,
                 (QStringList{path, path, shellRead ? path : QLatin1Char('\'') + path + QLatin1Char('\''),
                              QLatin1Char('x') + path + QLatin1Char('y')}));
        if (answerer)
            QVERIFY(answerer->waitUntilDone());
        // The commands run in the root of the tree, so a touch from one of the names would have
        // made its file here.
        QVERIFY(!m_dir->exists(QStringLiteral("pwned")));
    }

    // The toolkit would hand the program a changed name.
    void nameThatIsNotUtf8()
    {
        FakeProgram tool(QStringLiteral("obtool"));
        QVERIFY(tool.isValid());
        // The byte 0xE9 followed by a dot is not valid UTF-8, so the run has to be refused with a
        // message before the program starts.
        const Path current = item(OB::FileNameCodec::decode(QByteArray("caf\xe9.txt")));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QVERIFY(!run(makeCommand(QStringLiteral("obtool $1"), Command::Detached), current));
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Command error"));
        QVERIFY(tool.calls().isEmpty());
    }

    void promptRows()
    {
        FakeProgram tool(QStringLiteral("obtool"));
        QVERIFY(tool.isValid());
        // Only Output has a history, so its newest entry fills the field. Size starts with
        // 800x600, the part after its first colon, and the part after the second is dropped.
        OB::CoreObjects::settings()->setValue(parametersHistoryKey,
                                              QVariantMap{{"Output", QStringList{"last.png", "older.png"}}});
        QStringList labels;
        QStringList initial;
        // Runs while run() is waiting for the dialog, so the labels and first texts are collected
        // here and compared after the call.
        whenParametersAsked([&](CommandParametersDialog* dialog) {
            labels = rowLabels(dialog);
            for (OB::LineComboBox* field : fields(dialog))
                initial.append(field->currentText());
            // The first answer is ready to be typed over. The others lost their
            // selection to it: a window system has one selection of text.
            QVERIFY(fields(dialog).at(0)->lineEdit()->hasFocus());
            QCOMPARE(fields(dialog).at(0)->lineEdit()->selectedText(), QStringLiteral("800x600"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Command parameters"));
            fields(dialog).at(1)->setEditText(QStringLiteral("out b.png"));
            dialog->accept();
        });
        const Path current = item(QStringLiteral("photo.jpg"));
        QVERIFY(run(makeCommand(QStringLiteral("obtool $1 -resize {Size:800x600:ignored} {Output}"),
                                Command::Detached),
                    current));
        QCOMPARE(labels, (QStringList{"Size", "Output"}));
        QCOMPARE(initial, (QStringList{"800x600", "last.png"}));
        QVERIFY(tool.waitForCalls(1));
        // Answers go in as typed: the command splitting reads the blank.
        QCOMPARE(tool.calls().first().arguments,
                 (QStringList{current.toNativePath(), "-resize", "800x600", "out", "b.png"}));
        const QVariantMap history = OB::CoreObjects::settings()->value(parametersHistoryKey).toMap();
        QCOMPARE(history.value("Size").toStringList(), QStringList{"800x600"});
        // The new answer goes in front of the older ones. Size had no list before and gets one
        // with the default that was left standing.
        QCOMPARE(history.value("Output").toStringList(), (QStringList{"out b.png", "last.png", "older.png"}));
    }

    void repeatedPromptTakesTheFirstAnswer()
    {
        FakeProgram tool(QStringLiteral("obtool"));
        QVERIFY(tool.isValid());
        // Three prompts in the code and one in the environment text give four rows, those of the
        // code first.
        Command command = makeCommand(QStringLiteral("obtool {N} {N} {Var}"), Command::Detached);
        command.environment = QStringLiteral("OBT_X={Var}");
        int rows = 0;
        whenParametersAsked([&](CommandParametersDialog* dialog) {
            const QList<OB::LineComboBox*> edits = fields(dialog);
            rows = edits.size();
            edits.at(0)->setEditText(QStringLiteral("first"));
            edits.at(1)->setEditText(QStringLiteral("second"));
            edits.at(2)->setEditText(QStringLiteral("v"));
            edits.at(3)->setEditText(QStringLiteral("w"));
            dialog->accept();
        });
        QVERIFY(run(command, Path()));
        QCOMPARE(rows, 4);
        QVERIFY(tool.waitForCalls(1));
        // Both {N} take "first", the answer in the upper row, and {Var} takes "v". The answers
        // "second" and "w" do not reach the arguments.
        QCOMPARE(tool.calls().first().arguments, (QStringList{"first", "first", "v"}));
        // Rows of one name update the same list in turn.
        QCOMPARE(OB::CoreObjects::settings()->value(parametersHistoryKey).toMap().value("N").toStringList(),
                 (QStringList{"second", "first"}));
    }

    void cancelledParametersRunNothing()
    {
        FakeProgram tool(QStringLiteral("obtool"));
        QVERIFY(tool.isValid());
        // An old answer is stored beforehand, so the check can tell that a rejected dialog writes
        // nothing: "new" is typed and must not appear in the list.
        OB::CoreObjects::settings()->setValue(parametersHistoryKey, QVariantMap{{"X", QStringList{"old"}}});
        QStringList buttons;
        whenParametersAsked([&](CommandParametersDialog* dialog) {
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                buttons.append(button->text());
            fields(dialog).first()->setEditText(QStringLiteral("new"));
            dialog->reject();
        });
        QVERIFY(!run(makeCommand(QStringLiteral("obtool {X}"), Command::Detached), Path()));
        QCOMPARE(buttons, (QStringList{"OK", "Cancel"}));
        QCOMPARE(OB::CoreObjects::settings()->value(parametersHistoryKey).toMap().value("X").toStringList(),
                 QStringList{"old"});
        QVERIFY(tool.calls().isEmpty());
    }

    void history_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("after");
        // Holds "1" to "10", with "1" as the newest.
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten.append(QString::number(i));
        QTest::newRow("first answer") << QStringList() << "a" << QStringList{"a"};
        QTest::newRow("older answer moves to the front")
            << QStringList{"a", "b", "c"} << "c" << QStringList{"c", "a", "b"};
        QTest::newRow("exact comparison") << QStringList{"a"} << "A" << QStringList{"A", "a"};
        // "new" and "1" to "9" make ten entries again, so "10" at the end falls out.
        QTest::newRow("eleventh drops the oldest") << ten << "new" << (QStringList{"new"} + ten.mid(0, 9));
        // "10" is taken from the end and put in front, so the list still has ten entries and none
        // is lost.
        QTest::newRow("repeat within the ten keeps all") << ten << "10" << (QStringList{"10"} + ten.mid(0, 9));
    }

    void history()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, answer);
        QFETCH(QStringList, after);
        // This dialog does not ask for "Other", whose list must survive: accepting updates the
        // stored map and does not replace it with its own rows.
        OB::CoreObjects::settings()->setValue(parametersHistoryKey, QVariantMap{{"Name", before}, {"Other", QStringList{"o"}}});
        CommandParametersDialog dialog({QStringLiteral("Name")}, nullptr);
        QList<OB::LineComboBox*> edits = fields(&dialog);
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first()->count(), before.size());
        // The newest answer is offered first. With no history value(0) gives an empty string,
        // which is what the field then holds.
        QCOMPARE(edits.first()->currentText(), before.value(0));
        edits.first()->setEditText(answer);
        dialog.accept();
        const QVariantMap stored = OB::CoreObjects::settings()->value(parametersHistoryKey).toMap();
        QCOMPARE(stored.value("Name").toStringList(), after);
        QCOMPARE(stored.value("Other").toStringList(), QStringList{"o"});
    }

    void environment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("output");
        QTest::newRow("set") << "OBT_A=1" << "[1]";
        QTest::newRow("among empty lines") << "\n\nOBT_A=2\n" << "[2]";
        QTest::newRow("no '='") << "OBT_A" << "[]";
        // A line counts only when splitting it at '=' gives two parts. OBT_A=B=C gives three and
        // is ignored.
        QTest::newRow("three parts") << "OBT_A=B=C" << "[]";
        // Empty parts do not count, so OBT_A and B are left and the variable is set.
        QTest::newRow("doubled '='") << "OBT_A==B" << "[B]";
        QTest::newRow("empty value") << "OBT_A=" << "[]";
        // The blank in the answer stays in the value, unlike in the command's code, where it would
        // separate two words.
        QTest::newRow("prompt in the value") << "OBT_A={V:x y}" << "[x y]";
    }

    void environment()
    {
        QFETCH(QString, text);
        QFETCH(QString, output);
        // An unset variable and an empty one both print [], so the rows expecting that need OBT_A
        // to be absent from the environment the tests run in.
        Command command = makeCommand(QStringLiteral("printf '[%s]' \"$OBT_A\""), 0, true);
        command.environment = text;
        ModalAnswerer answerer;
        // With a prompt two dialogs come up in turn, the parameters and then the output, which is
        // why last() is read below. OK on the first accepts the default "x y".
        if (text.contains(QLatin1Char('{')))
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QVERIFY(run(command, Path()));
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().last().title, QStringLiteral("Command output"));
        QCOMPARE(answerer.seen().last().text, output);
    }

    void waitedOutcome_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("shell");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The program prints nothing, so the error message has an empty text and only its title
        // and the returned false tell of the exit code.
        QTest::newRow("false") << "false" << false << false << "Command error" << "";
        QTest::newRow("echo") << "echo hi" << false << true << "Command output" << "hi\n";
        QTest::newRow("pipe through the shell") << "echo a b c | wc -w" << true << true << "Command output" << "3\n";
        // Exit code 3 makes the run a failure, but the output is still shown, with standard error
        // in its place after standard output.
        QTest::newRow("errors merged, exit code") << "echo out; echo err >&2; exit 3" << true << false
                                                  << "Command error" << "out\nerr\n";
        // The shell takes off the single quotes, and the tags must then appear as characters and
        // not as bold text.
        QTest::newRow("markup stays text") << "echo '<b>bold</b>'" << true << true << "Command output"
                                           << "<b>bold</b>\n";
        // cat ends only when its input does. With the input left open it would wait, and the run
        // would wait with it.
        QTest::newRow("input is closed") << "cat; echo done" << true << true << "Command output" << "done\n";
    }

    void waitedOutcome()
    {
        QFETCH(QString, code);
        QFETCH(bool, shell);
        QFETCH(bool, success);
        QFETCH(QString, title);
        QFETCH(QString, text);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QCOMPARE(run(makeCommand(code, 0, shell), Path()), success);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).title, title);
        QCOMPARE(answerer.seen().value(0).text, text);
        QVERIFY(!answerer.seen().value(0).richText);
    }

    void startFailures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("workDir");
        QTest::newRow("no such program, waited") << "ob-no-such-program" << 0 << "";
        // The cast gives the cell the type int, because Qt Test checks the type of each value
        // against that of its column.
        QTest::newRow("no such program, detached") << "ob-no-such-program" << int(Command::Detached) << "";
        QTest::newRow("missing working folder") << "true" << 0 << "/ob-no-such-folder";
        QTest::newRow("no words at all") << "{Blank}" << int(Command::Detached) << "";
    }

    void startFailures()
    {
        QFETCH(QString, code);
        QFETCH(int, mode);
        QFETCH(QString, workDir);
        Command command = makeCommand(code, mode);
        command.workDir = workDir;
        ModalAnswerer answerer;
        // The parameter's empty answer leaves no program.
        if (code.contains(QLatin1Char('{')))
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QVERIFY(!run(command, Path()));
        QVERIFY(answerer.waitUntilDone());
        // In the row with a prompt the parameters dialog is seen first, so the error is the last
        // one seen and not always the first.
        QCOMPARE(answerer.seen().last().title, QStringLiteral("Command error"));
        QVERIFY(!answerer.seen().last().text.isEmpty());
    }

    void terminalFailure()
    {
        OB::Preferences::terminal.setValue(QStringLiteral("ob-no-such-terminal"));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QVERIFY(!run(makeCommand(QStringLiteral("true"), Command::Terminal), Path()));
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Terminal failed to start."));
        // No override cursor may be set while the message is up, or a busy cursor would lie over a
        // box that waits for a click.
        QCOMPARE(answerer.seen().value(0).overrideCursor, std::nullopt);
    }

    void outputWindow()
    {
        Command command = makeCommand(QStringLiteral("echo a b | wc -w"), Command::OutputDialog, true);
        command.title = QStringLiteral("Count");
        // Returns true once the command is started in its window. It may still be running then, so
        // the output and the closing line are polled below.
        QVERIFY(run(command, Path()));
        // Becomes null by itself when the window is deleted, which lets the last check see that
        // closing the window also destroys it.
        QPointer<OB::CommandOutputDialog> dialog;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* output = qobject_cast<OB::CommandOutputDialog*>(window))
                dialog = output;
        }
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->parentWidget(), m_widget.get());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Command output - Count"));
        auto* output = dialog->findChild<QPlainTextEdit*>();
        QTRY_COMPARE(output->toPlainText(), QStringLiteral("2\n"));
        QTRY_COMPARE(dialog->findChild<QLabel*>()->text(), QStringLiteral("The process has successfully finished."));
        dialog->close();
        // The deletion may come only with a later turn of the event loop, so the pointer is polled
        // while events run.
        QTRY_VERIFY(!dialog);
    }
};

// As the class has Q_OBJECT in a .cpp file, its moc output has to be included after the definition
// for the slots to be found and run.
OB_GUI_TEST_MAIN(TestRunCommand)

#include "tst_runcommand.moc"
