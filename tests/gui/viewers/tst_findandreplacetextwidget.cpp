/*
 * Drives the find-and-replace bar against a real editor in a shown window. Each test builds its
 * own Fixture, puts the caret or selection at known character offsets, acts on the bar through
 * keys or its methods, and then compares the editor's selection and text with the offsets
 * expected. A search result is thus read from the editor's cursor, which the bar moves. Where a
 * message box is expected, its answer is registered with a ModalAnswerer before the call that
 * raises it, and waitUntilDone() is checked afterwards.
 */
#include "gui/viewers/findandreplacetextwidget.h"

#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/viewers/texteditor.h"

#include "guitestmain.h"
#include "modalanswerer.h"

#include <QLineEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

using OB::FindAndReplaceTextWidget;
using OB::TextEditor;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// The order of the fields matters, as the tests fill them by position: {false, true, false} asks
// for whole words only. The defaults give a plain, case-insensitive search.
struct Options
{
    bool caseSensitive = false;
    bool wholeWords = false;
    bool regularExpression = false;
};

// A window with the bar over an editor, as the file viewer has them.
struct Fixture
{
    // The text goes into the editor before the bar is given that editor, so the bar meets a
    // document that is already filled.
    explicit Fixture(const QString& text)
    {
        auto* layout = new QVBoxLayout(&window);
        bar = new FindAndReplaceTextWidget(&window);
        editor = new TextEditor(&window);
        layout->addWidget(bar);
        layout->addWidget(editor);
        editor->setPlainText(text);
        bar->setEditor(editor);
        window.show();
    }

    // Hands over the text and the three options in one step, without typing. Tests that depend on
    // the starting point call place() after this, so that it does not matter where this call
    // leaves the caret.
    void search(const QString& text, Options options = {})
    {
        bar->useSearch({text, options.caseSensitive, options.wholeWords, options.regularExpression});
    }

    // Equal arguments give a bare caret; otherwise the characters from anchor up to, but not
    // including, position are selected, so place(5, 7) selects two. The first setPosition() moves
    // both ends, the second only the free one. textCursor() returns a copy, hence the
    // setTextCursor() at the end.
    void place(int anchor, int position)
    {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

    // The lower offset comes first, whichever way the selection was made. Without a selection both
    // values are the caret's position, which is how the tests recognise that nothing was found.
    std::pair<int, int> selection() const
    {
        return {editor->textCursor().selectionStart(), editor->textCursor().selectionEnd()};
    }

    // Finds a button by its exact caption and returns null when there is none, so a caller has to
    // check before using the result.
    OB::LinePushButton* button(const QString& text) const
    {
        for (auto* button : bar->findChildren<OB::LinePushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Held by value and the Qt parent of the bar and the editor, so both are destroyed with it.
    // The two pointers below are for access only.
    QWidget window;
    FindAndReplaceTextWidget* bar;
    TextEditor* editor;
};

using Selection = std::pair<int, int>;

}

// Lets Options be a column of test data, as replaceAllIsOneStep() needs. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Options)

class FindAndReplaceTextWidgetTest : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void typingRefinesTheMatchInPlace()
    {
        // The words start at 0, 5, 9 and 13. With the caret at 4, the "c" of "cart" lies behind
        // it, so the first match is the one at 5.
        Fixture f(QStringLiteral("cart car cat cat"));
        f.place(4, 4);
        QLineEdit* edit = f.bar->searchBox()->lineEdit();
        QVERIFY(edit);
        QTest::keyClick(edit, Qt::Key_C);
        QCOMPARE(f.selection(), Selection(5, 6));
        // The longer text still matches at 5, so the match grows in place instead of moving on to
        // the next one.
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(f.selection(), Selection(5, 7));
        // "car" at 5 no longer fits, so the search goes on to "cat" at 9.
        QTest::keyClick(edit, Qt::Key_T);
        QCOMPARE(f.selection(), Selection(9, 12));
        QTest::keyClick(edit, Qt::Key_X);
        // No match: the caret stays at the old selection start.
        QCOMPARE(f.selection(), Selection(9, 9));
    }

    // An empty message means that no box may appear. In "ab ab ab" the matches start at 0, 3 and
    // 6, and `start` is where the selection has to begin after the search.
    void searchesWrapWithMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("start");
        // Position 7 is inside the last match, which starts at 6, so nothing begins at or after
        // the caret and the search continues from the top.
        QTest::newRow("next after the last match wraps") << QStringLiteral("ab ab ab") << true << 7
                                                         << QStringLiteral("Reached the end of the document.") << 0;
        QTest::newRow("next finds the following match") << QStringLiteral("ab ab ab") << true << 2 << QString() << 3;
        // At position 0 there is nothing to search backwards, so the last match is taken without a
        // message. The row that starts at 1 has one character before the caret and does get the
        // message.
        QTest::newRow("previous at the start takes the last match at once")
            << QStringLiteral("ab ab ab") << false << 0 << QString() << 6;
        QTest::newRow("previous takes the match before the selection")
            << QStringLiteral("ab ab ab") << false << 6 << QString() << 3;
        QTest::newRow("previous before the first match wraps")
            << QStringLiteral("x ab ab") << false << 1 << QStringLiteral("Reached the end of the document.") << 5;
        // When nothing is found, the caret has to stay where it was, here at 1.
        QTest::newRow("next without any match") << QStringLiteral("xyz") << true << 1
                                                << QStringLiteral("Searched text not found.") << 1;
        QTest::newRow("previous without any match") << QStringLiteral("xyz") << false << 1
                                                    << QStringLiteral("Searched text not found.") << 1;
    }

    void searchesWrapWithMessages()
    {
        QFETCH(QString, text);
        QFETCH(bool, forward);
        QFETCH(int, from);
        QFETCH(QString, message);
        QFETCH(int, start);
        Fixture f(text);
        f.search(QStringLiteral("ab"));
        f.place(from, from);
        ModalAnswerer answerer;
        // The answer is registered only for rows that expect a box; for the others the list of
        // seen boxes has to stay empty.
        if (!message.isEmpty())
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        if (forward)
            f.bar->searchForward();
        else
            f.bar->searchBackward();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (message.isEmpty()) {
            QVERIFY(answerer.seen().isEmpty());
        } else {
            QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Find text"));
            QCOMPARE(answerer.seen().value(0).text, message);
        }
        QCOMPARE(f.editor->textCursor().selectionStart(), start);
    }

    // A row whose start equals its end stands for a search that must find nothing.
    void optionsShapeTheMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<bool>("regularExpression");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("case-insensitive") << QStringLiteral("x CAT") << QStringLiteral("cat") << false << false
                                          << false << 0 << 2 << 5;
        QTest::newRow("case-sensitive") << QStringLiteral("CAT cat") << QStringLiteral("cat") << true << false << false
                                        << 0 << 4 << 7;
        QTest::newRow("whole words") << QStringLiteral("catalog cat") << QStringLiteral("cat") << false << true
                                     << false << 0 << 8 << 11;
        // The word around the cursor counts: "cat" inside "concat" is no word.
        QTest::newRow("whole words from inside a word") << QStringLiteral("concat cat") << QStringLiteral("cat")
                                                        << false << true << false << 3 << 7 << 10;
        // "a1" has one digit where the expression wants two, so the match is "b22", from 3 to 6.
        QTest::newRow("expression") << QStringLiteral("a1 b22") << QStringLiteral("[a-z]\\d{2}") << false << false
                                    << true << 0 << 3 << 6;
        QTest::newRow("characters of an expression taken literally")
            << QStringLiteral("a.b axb") << QStringLiteral("x.b") << false << false << false << 0 << 0 << 0;
    }

    void optionsShapeTheMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWords);
        QFETCH(bool, regularExpression);
        QFETCH(int, from);
        QFETCH(int, start);
        QFETCH(int, end);
        Fixture f(text);
        f.place(from, from);
        ModalAnswerer answerer;
        // Only a search without a match raises a box here, so only then is there something to
        // answer.
        if (start == end)
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        f.search(pattern, {caseSensitive, wholeWords, regularExpression});
        // Placed again because useSearch() may have moved the selection; searchForward() has to
        // start from `from`.
        f.place(from, from);
        f.bar->searchForward();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (start == end)
            QCOMPARE(f.selection(), Selection(from, from));
        else
            QCOMPARE(f.selection(), Selection(start, end));
    }

    // Each call replaces the selection only if it is a match, and then selects the next one. From
    // a bare caret the first call therefore changes nothing and selects 4 to 7; the second
    // replaces that and selects 12 to 15; the third replaces the last. "dog" is as long as "cat",
    // so the offsets do not shift.
    void replaceSelectsFirstThenReplaces()
    {
        Fixture f(QStringLiteral("one cat two cat"));
        f.search(QStringLiteral("cat"));
        f.place(0, 0);
        f.bar->replaceBox()->setCurrentText(QStringLiteral("dog"));
        f.bar->doReplaceText();
        QCOMPARE(f.editor->toPlainText(), QStringLiteral("one cat two cat"));
        QCOMPARE(f.selection(), Selection(4, 7));
        f.bar->doReplaceText();
        QCOMPARE(f.editor->toPlainText(), QStringLiteral("one dog two cat"));
        QCOMPARE(f.selection(), Selection(12, 15));
        f.bar->doReplaceText();
        QCOMPARE(f.editor->toPlainText(), QStringLiteral("one dog two dog"));
    }

    void replaceAllIsOneStep_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::newRow("whole words") << QStringLiteral("cat catalog cat") << QStringLiteral("cat")
                                     << Options{false, true, false} << QStringLiteral("dog")
                                     << QStringLiteral("dog catalog dog") << 2;
        // The C++ literal is a backslash and a 1. It has to arrive in the text as those two
        // characters, not as the "a" captured by the group.
        QTest::newRow("group reference is literal")
            << QStringLiteral("ab ab") << QStringLiteral("(a)b") << Options{false, false, true} << QStringLiteral("\\1")
            << QStringLiteral("\\1 \\1") << 2;
        QTest::newRow("case-sensitive") << QStringLiteral("Cat cat") << QStringLiteral("cat")
                                        << Options{true, false, false} << QStringLiteral("dog")
                                        << QStringLiteral("Cat dog") << 1;
        QTest::newRow("case-insensitive") << QStringLiteral("Cat cat") << QStringLiteral("cat")
                                          << Options{false, false, false} << QStringLiteral("dog")
                                          << QStringLiteral("dog dog") << 2;
        // Inserted text must not be searched again: each "a" becomes "aa" once, giving a count of
        // 2. Otherwise the replacing would feed itself and not end.
        QTest::newRow("replacement holding the pattern") << QStringLiteral("a a") << QStringLiteral("a")
                                                         << Options{} << QStringLiteral("aa")
                                                         << QStringLiteral("aa aa") << 2;
        // "a*" also matches the empty string, for instance before the first "x". Only the match
        // with a length, the "a" at 1, is replaced and counted, and the loop still has to move
        // past the empty ones.
        QTest::newRow("expression that matches nothing ends")
            << QStringLiteral("xax") << QStringLiteral("a*") << Options{false, false, true} << QStringLiteral("-")
            << QStringLiteral("x-x") << 1;
        QTest::newRow("no match") << QStringLiteral("abc") << QStringLiteral("z") << Options{} << QStringLiteral("y")
                                  << QStringLiteral("abc") << 0;
    }

    // One undo() has to bring back the whole original text, however many matches were replaced, so
    // the replacements must form a single undo step.
    void replaceAllIsOneStep()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(Options, options);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QFETCH(int, count);
        Fixture f(text);
        ModalAnswerer answerer;
        // Registered for every row, because the count is reported even when it is 0.
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        f.search(pattern, options);
        f.place(0, 0);
        f.bar->replaceBox()->setCurrentText(replacement);
        f.bar->doReplaceAllText();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Replace text"));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("%1 occurrence(s) replaced.").arg(count));
        QCOMPARE(f.editor->toPlainText(), result);
        f.editor->undo();
        QCOMPARE(f.editor->toPlainText(), text);
    }

    void readOnlyTextIsNotReplaced()
    {
        Fixture f(QStringLiteral("cat cat"));
        f.editor->setReadOnly(true);
        f.search(QStringLiteral("cat"));
        f.bar->replaceBox()->setCurrentText(QStringLiteral("dog"));
        // Called twice because the first call may only select a match; the second is the one that
        // would change the text.
        f.bar->doReplaceText();
        f.bar->doReplaceText();
        f.bar->doReplaceAllText();
        QCOMPARE(f.editor->toPlainText(), QStringLiteral("cat cat"));
    }

    void matchesAreColouredAndButtonsFollowTheText()
    {
        Fixture f(QStringLiteral("a cat\ncat"));
        // The lookup is tested before isEnabled() is called, so a missing button fails the test
        // rather than crashing it. The later loop relies on this check.
        for (const char* text : {"Next", "Previous", "Replace", "Replace all"})
            QVERIFY2(f.button(QLatin1String(text)) && !f.button(QLatin1String(text))->isEnabled(), text);
        f.search(QStringLiteral("cat"));
        for (const char* text : {"Next", "Previous", "Replace", "Replace all"})
            QVERIFY2(f.button(QLatin1String(text))->isEnabled(), text);
        // Matches are recognised by this text colour, so other formats in the layout are passed
        // over.
        const QColor bright = QApplication::palette().color(QPalette::BrightText);
        QList<std::pair<int, int>> coloured;
        for (QTextBlock block = f.editor->document()->firstBlock(); block.isValid(); block = block.next()) {
            // A range counts from the start of its block, so the block's position is added to get
            // an offset in the document. The second line starts at 6, which makes its match {6,
            // 3}.
            for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                if (range.format.foreground().color() == bright)
                    coloured.append({block.position() + range.start, range.length});
            }
        }
        QCOMPARE(coloured, (QList<std::pair<int, int>>{{2, 3}, {6, 3}}));

        // An invalid expression colours nothing and finds nothing.
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // The third option turns the text into an expression, and its unclosed parenthesis makes
        // that invalid.
        f.search(QStringLiteral("(cat"), {false, false, true});
        f.bar->searchForward();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Searched text not found."));
        QVERIFY(f.editor->document()->firstBlock().layout()->formats().isEmpty());
    }

    // Every option starts unchecked, since a single click has to leave it checked. The tip's part
    // before the colon has to stay the same while the tip as a whole changes.
    void optionTipsFollowTheirState()
    {
        Fixture f(QStringLiteral("x"));
        const QList<OB::ActionButton*> options = f.bar->findChildren<OB::ActionButton*>();
        QCOMPARE(options.size(), 3);
        for (OB::ActionButton* option : options) {
            const QString before = option->toolTip();
            QTest::mouseClick(option, Qt::LeftButton);
            QVERIFY(option->isChecked());
            const QString after = option->toolTip();
            QVERIFY2(before != after, qPrintable(after));
            QCOMPARE(after.section(QLatin1Char(':'), 0, 0), before.section(QLatin1Char(':'), 0, 0));
        }
    }

    void activateTakesTheSelectionOfTheFocusedEditor()
    {
        Fixture f(QStringLiteral("find me here"));
        f.window.activateWindow();
        // Keyboard focus only takes effect in an active window, so the test waits for that before
        // it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.bar->hide();
        f.editor->setFocus();
        f.place(5, 7);
        f.bar->activate();
        QVERIFY(f.bar->isVisible());
        QCOMPARE(f.bar->searchBox()->currentText(), QStringLiteral("me"));
        QVERIFY(OB::WidgetUtils::hasFocusInside(f.bar));
        // The text taken over is also selected in the box, so that typing replaces it.
        QCOMPARE(f.bar->searchBox()->lineEdit()->selectedText(), QStringLiteral("me"));
    }

    // The editor went with its window: the bar neither searches nor tells
    // that nothing was found; it still keeps the text it was given.
    void searchesNothingWithoutEditor()
    {
        Fixture f(QStringLiteral("cat"));
        // The editor removes itself from its parent window when deleted, so the window does not
        // delete it again. f.editor dangles from here on: place() and selection() must not be
        // called any more.
        delete f.editor;
        ModalAnswerer answerer;
        f.search(QStringLiteral("cat"));
        f.bar->searchForward();
        f.bar->searchBackward();
        f.bar->doReplaceText();
        f.bar->doReplaceAllText();
        // Gives a box that waits in the event loop the chance to open before the test concludes
        // that there was none.
        QCoreApplication::processEvents();
        QCOMPARE(answerer.seen().size(), 0);
        QCOMPARE(f.bar->searchBox()->currentText(), QStringLiteral("cat"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file, not in a header.
OB_GUI_TEST_MAIN(FindAndReplaceTextWidgetTest)

#include "tst_findandreplacetextwidget.moc"
