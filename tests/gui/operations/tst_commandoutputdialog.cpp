/*
 * Runs real shell scripts through the command output dialog and checks its title, status text and
 * collected output, and what closing it does while a program runs and after it has ended. A named
 * pipe in a temporary directory keeps script and test in step: start() turns each "wait" into a
 * blocking read from the pipe, and proceed() releases one such read. A test checks the state
 * before a wait, calls proceed() and then polls for the state after it. The helpers that look into
 * the dialog go through a shared pointer, so a dialog has to be stored there first.
 */
#include "core/paths/commandline.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/commandoutputdialog.h"

#include "guitestmain.h"
#include "modalanswerer.h"
#include "temptree.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTextBlock>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

using OB::CommandOutputDialog;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestCommandOutputDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;
    // Turns null when the dialog is destroyed. Tests poll it to see that closing really took the
    // dialog away.
    QPointer<CommandOutputDialog> m_dialog;

    QString fifo() const { return m_dir->path(QStringLiteral("go")); }

    // A shell line run by the dialog; it waits at each "wait" until the test lets it go on.
    void start(QString script)
    {
        // "wait; echo late" becomes "read x < DIR/go; echo late". Each occurrence of these letters
        // is replaced, so a script must not contain them for another purpose.
        script.replace(QStringLiteral("wait"), QStringLiteral("read x < ") + fifo());
        m_dialog = new CommandOutputDialog(nullptr);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_dialog->show();
        // sh takes the script as the single argument after -c, so the whole script has to stay one
        // word of the command line.
        m_dialog->runCommand(QStringLiteral("Job"),
                             QStringLiteral("sh -c ") + OB::CommandLine::splitCommandWord(script),
                             QProcessEnvironment(), m_dir->root());
    }

    // Opening fails at once when nobody reads: the script has ended.
    bool hasReader() const
    {
        // Without O_NONBLOCK, opening a pipe for writing would block until somebody opens it for
        // reading, and the test would hang on a script that has ended.
        const int fd = ::open(QFile::encodeName(fifo()).constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

    // Lets the script past one "wait". The line goes through the descriptor
    // that found the reader: opening and closing without writing would end
    // the reader's wait too, with nothing read.
    void proceed() const
    {
        // Declared outside the macro because the write below needs the descriptor. The script may
        // not have reached its read yet, so the open is tried repeatedly for up to 60 seconds,
        // with the event loop running in between so that the dialog keeps working.
        int fd = -1;
        QTRY_VERIFY_WITH_TIMEOUT((fd = ::open(QFile::encodeName(fifo()).constData(), O_WRONLY | O_NONBLOCK)) >= 0,
                                 60000);
        const bool written = ::write(fd, "\n", 1) == 1;
        ::close(fd);
        // Checked only after the close, because a failing QVERIFY returns from the function at
        // once.
        QVERIFY(written);
    }

    QString status() const { return m_dialog->findChild<OB::MultilineLabel*>()->text(); }
    QPlainTextEdit* output() const { return m_dialog->findChild<QPlainTextEdit*>(); }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_dir->makeFifo(QStringLiteral("go")));
    }

    void cleanupFunction() override
    {
        // Null when the test has already seen the dialog go, and deleting null does nothing. The
        // dialog goes before the directory in which its program was started.
        delete m_dialog;
        m_dir.reset();
    }

private slots:
    void idle()
    {
        CommandOutputDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Command output"));
        QVERIFY(dialog.findChild<OB::MultilineLabel*>()->text().isEmpty());
        QVERIFY(dialog.findChild<QPlainTextEdit*>()->isReadOnly());
    }

    void endStatus_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("status");
        QTest::newRow("success") << "true" << "The process has successfully finished.";
        QTest::newRow("exit code") << "exit 3" << "The process has failed with exit code 3.";
        // $$ is the shell's own process id, so the shell ends by signal 9 and has no exit code of
        // its own to report.
        QTest::newRow("signal") << "kill -9 $$" << "The process has crashed.";
    }

    void endStatus()
    {
        QFETCH(QString, script);
        QFETCH(QString, status);
        start(script);
        // Compared without polling: runCommand() has to set the title before it returns.
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Command output - Job"));
        // The fetched column hides the method of the same name, hence this->.
        QTRY_COMPARE(this->status(), status);
        // Nothing runs any more: closing asks nothing.
        ModalAnswerer answerer;
        m_dialog->reject();
        // The deletion that follows closing is left to the event loop, so it has to be polled for.
        QTRY_VERIFY(!m_dialog);
        QVERIFY(answerer.seen().isEmpty());
    }

    void programThatCannotStart()
    {
        // Not set to delete itself on closing, unlike in start(), so its visibility can still be
        // asked after reject(). cleanupFunction() deletes it.
        m_dialog = new CommandOutputDialog(nullptr);
        m_dialog->show();
        m_dialog->runCommand(QStringLiteral("Job"), QStringLiteral("ob-no-such-program --x"), QProcessEnvironment(),
                             m_dir->root());
        QTRY_VERIFY(!status().isEmpty());
        // The wording of the failure is left open; it just must not claim that the program runs.
        QVERIFY(status() != QStringLiteral("The process is running..."));
        QVERIFY(output()->toPlainText().isEmpty());
        ModalAnswerer answerer;
        m_dialog->reject();
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(answerer.seen().isEmpty());
    }

    void noWordsStartsNothing()
    {
        m_dialog = new CommandOutputDialog(nullptr);
        m_dialog->runCommand(QStringLiteral("Job"), QStringLiteral("   "), QProcessEnvironment(), m_dir->root());
        // Blanks alone hold no program name. The status has to be there as soon as runCommand()
        // returns, and closing must not ask about a running process.
        QVERIFY(!status().isEmpty());
        ModalAnswerer answerer;
        m_dialog->reject();
        QVERIFY(answerer.seen().isEmpty());
    }

    // Each chunk starts a line of its own; errors are red among the output.
    void chunks()
    {
        // The waits keep the three writes apart. Without them the dialog could read "a" and "c"
        // together, and the order of the two channels would not be fixed.
        start(QStringLiteral("printf a; wait; printf b >&2; wait; printf c"));
        QTRY_COMPARE(output()->toPlainText(), QStringLiteral("a"));
        QTRY_COMPARE(status(), QStringLiteral("The process is running..."));
        proceed();
        QTRY_COMPARE(output()->toPlainText(), QStringLiteral("a\nb"));
        proceed();
        QTRY_COMPARE(output()->toPlainText(), QStringLiteral("a\nb\nc"));
        const QTextDocument* document = output()->document();
        QCOMPARE(document->blockCount(), 3);
        // Each chunk is a block of its own here, so the first fragment of a block tells the colour
        // of the whole chunk.
        const QList<QColor> colors{document->findBlockByNumber(0).begin().fragment().charFormat().foreground().color(),
                                   document->findBlockByNumber(1).begin().fragment().charFormat().foreground().color(),
                                   document->findBlockByNumber(2).begin().fragment().charFormat().foreground().color()};
        QCOMPARE(colors.at(1), QColor(Qt::red));
        QVERIFY(colors.at(0) != QColor(Qt::red));
        QVERIFY(colors.at(2) != QColor(Qt::red));
    }

    // A character whose bytes come in two reads is shown whole, on each
    // channel on its own.
    void characterSplitBetweenReads()
    {
        // \303\251 is é in UTF-8 and \342\202\254 is the euro sign. Before the first wait,
        // standard output ends with one byte of é and standard error holds two bytes of the euro
        // sign, so only "caf" may show. A decoder shared by both channels would mix these halves.
        start(QStringLiteral("printf 'caf\\303'; printf '\\342\\202' >&2; wait; printf '\\251!'; wait; printf '\\254' >&2"));
        QTRY_COMPARE(output()->toPlainText(), QStringLiteral("caf"));
        proceed();
        QTRY_COMPARE(output()->toPlainText(), QStringLiteral("caf\n\u00e9!"));
        proceed();
        QTRY_COMPARE(output()->toPlainText(), QStringLiteral("caf\n\u00e9!\n\u20ac"));
    }

    void closeWhileRunning()
    {
        start(QStringLiteral("wait; echo late; wait; touch done"));
        QTRY_COMPARE(status(), QStringLiteral("The process is running..."));
        ModalAnswerer answerer;
        // Queued before reject(), which raises the question.
        answerer.answer(ModalAnswer::button(QStringLiteral("Cancel")));
        m_dialog->reject();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("The process is still running."));
        QCOMPARE(answerer.seen().value(0).buttons, (QStringList{"Abort process", "Keep running", "Cancel"}));
        QVERIFY(m_dialog->isVisible());
        // Still reading, still writing into the window.
        proceed();
        QTRY_COMPARE(output()->toPlainText(), QStringLiteral("late\n"));

        answerer.answer(ModalAnswer::button(QStringLiteral("Abort process")));
        m_dialog->reject();
        QVERIFY(answerer.waitUntilDone());
        QTRY_VERIFY(!m_dialog);
        // The script was blocked at its second wait, so a reader on the pipe would mean that it
        // outlived the abort.
        QVERIFY(!hasReader());
        QVERIFY(!m_dir->exists(QStringLiteral("done")));
    }

    void keepRunning()
    {
        start(QStringLiteral("wait; echo late; touch done"));
        QTRY_COMPARE(status(), QStringLiteral("The process is running..."));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("Keep running")));
        m_dialog->reject();
        QVERIFY(answerer.waitUntilDone());
        QTRY_VERIFY(!m_dialog);
        // Output now goes nowhere, and the program runs to its end.
        proceed();
        // The script could only pass its wait if it was still alive after the dialog had gone. The
        // file is made after the echo, so writing output that nobody shows has not stopped it
        // either.
        QTRY_VERIFY(m_dir->exists(QStringLiteral("done")));
    }

    void fixedWidthFontFollowsPreference()
    {
        CommandOutputDialog dialog(nullptr);
        auto* edit = dialog.findChild<QPlainTextEdit*>();
        QCOMPARE(edit->font(), OB::Preferences::fixedWidthFont());
        QFont font = OB::Preferences::fixedWidthFont();
        // Any size other than the current one would do. The dialog already exists, so the change
        // has to reach a widget that was built with the old font.
        font.setPointSize(font.pointSize() + 7);
        OB::Preferences::setFixedWidthFont(font);
        QCOMPARE(edit->font().pointSize(), font.pointSize());
    }
};

OB_GUI_TEST_MAIN(TestCommandOutputDialog)

#include "tst_commandoutputdialog.moc"
