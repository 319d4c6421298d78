/*
 * Checks the text editor on its own, without the window around it: the line number area, loading
 * files, and the keys for indenting and moving. Most cases are rows of a table that give a text, a
 * cursor and a key, and the text and cursor expected afterwards. Files come from a temporary tree
 * and are read through openFile(); the other tests set their text directly. A file over the limit
 * is cut and becomes read-only, so two tests belong together: one checks that loading makes it so,
 * the other that keys then change nothing.
 */
#include "gui/viewers/texteditor.h"

#include "core/paths/filenamecodec.h"
#include "gui/foundation/scopedcursoroverride.h"

#include "guitestmain.h"
#include "modalanswerer.h"
#include "treeguitest.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

using OB::TextEditor;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// The editor with the cursor (and anchor) at the given positions.
void place(TextEditor& editor, int anchor, int position)
{
    // textCursor() returns a copy, which takes effect only through setTextCursor(). The first move
    // sets both ends and the second drags one along, so equal positions mean no selection.
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

}

// The editors here are local objects without a parent, and most are never shown; keys are sent to
// them directly.
class TextEditorTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private slots:
    void lineNumbersTakeTheirDigits_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("digits");
        // An empty document still has one line, numbered 1, so it needs one digit as well.
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("9 lines") << 9 << 1;
        QTest::newRow("10 lines") << 10 << 2;
        QTest::newRow("100 lines") << 100 << 3;
    }

    void lineNumbersTakeTheirDigits()
    {
        QFETCH(int, lines);
        QFETCH(int, digits);
        TextEditor editor(nullptr);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("line");
        editor.setPlainText(text.join(QLatin1Char('\n')));
        const QFontMetrics metrics(editor.font());
        // The width is that of the digits in the last line number, measured as nines, plus a blank
        // on either side. If a nine takes 8 pixels and a blank 4, 100 lines need 3 * 8 + 2 * 4 =
        // 32.
        QCOMPARE(editor.lineNumberAreaWidth(), digits * metrics.horizontalAdvance(QLatin1Char('9')) +
                                                   2 * metrics.horizontalAdvance(QLatin1Char(' ')));
    }

    void loadsUpToTheLimit_data()
    {
        QTest::addColumn<qint64>("characters");
        QTest::addColumn<bool>("cut");
        // Both sides of the boundary: a file of exactly the limit is whole and editable, and a
        // single character more makes it a cut one.
        QTest::newRow("exactly the limit") << TextEditor::maxLoadedCharacters << false;
        QTest::newRow("one more") << TextEditor::maxLoadedCharacters + 1 << true;
    }

    void loadsUpToTheLimit()
    {
        QFETCH(qint64, characters);
        QFETCH(bool, cut);
        // Two bytes a character: the limit counts characters, not bytes.
        QByteArray content;
        content.reserve(characters * 2);
        // A newline ends every 80th character, so the text has lines of ordinary length. 80
        // characters make 159 bytes, 79 times two and one for the newline; a limit on bytes would
        // therefore cut the first row too.
        for (qint64 i = 0; i < characters; ++i)
            content += (i % 80 == 79) ? QByteArray("\n") : QByteArray("\xc3\xa9");
        QVERIFY(m_tree->makeFile(QStringLiteral("big.txt"), content));
        TextEditor editor(nullptr);
        ModalAnswerer answerer;
        // Arranged before the file is opened: the message is modal, and openFile() would not
        // return until somebody answers it.
        if (cut)
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        {
            // The window loads under a wait cursor; the message shows an arrow.
            ScopedCursorOverride wait(Qt::WaitCursor);
            editor.openFile(m_tree->path(QStringLiteral("big.txt")));
        }
        if (cut) {
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QVERIFY(answerer.seen().value(0).text.contains(QStringLiteral("does not support viewing of large files")));
            QCOMPARE(answerer.seen().value(0).overrideCursor, std::optional<Qt::CursorShape>(Qt::ArrowCursor));
        } else {
            QVERIFY(answerer.seen().isEmpty());
        }
        QCOMPARE(editor.isReadOnly(), cut);
        // The document counts the separator that ends its last paragraph, hence the 1 taken off.
        // Both rows keep exactly the limit, the longer file losing its last character.
        QCOMPARE(editor.document()->characterCount() - 1, TextEditor::maxLoadedCharacters);
        // Extra selections are expected in the editable text and none in a cut one, so `cut` is
        // compared with the list being empty.
        QCOMPARE(editor.extraSelections().isEmpty(), cut);
    }

    void readsEncodingsAndOddNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("UTF-8") << QByteArray("a.txt") << QByteArray("gr\xc3\xbc\xc3\x9f") << QStringLiteral("grüß")
                               << false;
        // The length 6 is given because the content holds zero bytes; without it the text would
        // end at the first one, after "h".
        QTest::newRow("UTF-16 with a byte-order mark")
            << QByteArray("b.txt") << QByteArray("\xff\xfeh\0i\0", 6) << QStringLiteral("hi") << false;
        QTest::newRow("name with a newline") << QByteArray("new\nline.txt") << QByteArray("x") << QStringLiteral("x")
                                             << false;
        QTest::newRow("name that is not UTF-8") << QByteArray("\xe9t\xe9.txt") << QByteArray("y")
                                                << QStringLiteral("y") << false;
        // Each byte as its Latin-1 character, so that none is lost unseen.
        QTest::newRow("invalid bytes") << QByteArray("c.txt") << QByteArray("a\xff" "b")
                                       << QStringLiteral("a\u00ff" "b") << true;
    }

    void readsEncodingsAndOddNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QFETCH(bool, readOnly);
        QVERIFY(m_tree->makeFileRaw(name, content));
        TextEditor editor(nullptr);
        // The name is decoded by the file name codec, so bytes that are not UTF-8 must still lead
        // back to the same file. The newline in a name is an ordinary character here.
        editor.openFile(m_tree->root() + QLatin1Char('/') + OB::FileNameCodec::decode(name));
        QCOMPARE(editor.toPlainText(), text);
        QCOMPARE(editor.isReadOnly(), readOnly);
    }

    void keysIndentAndMove_data()
    {
        // Positions count characters from the start of the text, a newline as one. Shift+Tab
        // reaches a widget as Backtab with Shift held, which is why those rows name that key.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursor");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("shift+tab removes one of two tabs") << QStringLiteral("\t\tx") << 3 << 3 << int(Qt::Key_Backtab)
                                                           << shift << QStringLiteral("\tx") << 2;
        // One level is a tab or up to four spaces: of six spaces two are left, and the cursor
        // moves from 7 to 3.
        QTest::newRow("shift+tab removes four of six spaces")
            << QStringLiteral("      x") << 7 << 7 << int(Qt::Key_Backtab) << shift << QStringLiteral("  x") << 3;
        // The space and the tab are not taken together: the first press removes the space alone
        // and leaves the tab.
        QTest::newRow("shift+tab removes the space before a tab")
            << QStringLiteral(" \tx") << 3 << 3 << int(Qt::Key_Backtab) << shift << QStringLiteral("\tx") << 2;
        QTest::newRow("shift+tab at column 0 does nothing")
            << QStringLiteral("\tx") << 0 << 0 << int(Qt::Key_Backtab) << shift << QStringLiteral("\tx") << 0;
        // Position 4 lies in "l2" and 10 in "l4", so three lines get a tab. All three are inserted
        // before the cursor, which moves from 10 to 13.
        QTest::newRow("tab on a selection indents lines 2 to 4")
            << QStringLiteral("l1\nl2\nl3\nl4\nl5") << 4 << 10 << int(Qt::Key_Tab) << none
            << QStringLiteral("l1\n\tl2\n\tl3\n\tl4\nl5") << 13;
        // Position 9 is the very start of "l4", where nothing of the line is selected. Two tabs
        // are inserted, and the cursor goes from 9 to 11.
        QTest::newRow("tab on a selection ending at column 0 spares that line")
            << QStringLiteral("l1\nl2\nl3\nl4\nl5") << 4 << 9 << int(Qt::Key_Tab) << none
            << QStringLiteral("l1\n\tl2\n\tl3\nl4\nl5") << 11;
        QTest::newRow("tab without selection inserts a tab")
            << QStringLiteral("ab") << 1 << 1 << int(Qt::Key_Tab) << none << QStringLiteral("a\tb") << 2;
        QTest::newRow("home goes to the first non-blank")
            << QStringLiteral("    abc") << 7 << 7 << int(Qt::Key_Home) << none << QStringLiteral("    abc") << 4;
        QTest::newRow("home from the first non-blank goes to column 0")
            << QStringLiteral("    abc") << 4 << 4 << int(Qt::Key_Home) << none << QStringLiteral("    abc") << 0;
        QTest::newRow("home from column 0 goes to the first non-blank")
            << QStringLiteral("    abc") << 0 << 0 << int(Qt::Key_Home) << none << QStringLiteral("    abc") << 4;
        QTest::newRow("home on blanks only goes to column 0")
            << QStringLiteral("   ") << 2 << 2 << int(Qt::Key_Home) << none << QStringLiteral("   ") << 0;
        // The new line repeats the four spaces: from 7 the cursor passes the newline and the
        // indentation, to 7 + 1 + 4 = 12.
        QTest::newRow("return keeps the indentation")
            << QStringLiteral("    abc") << 7 << 7 << int(Qt::Key_Return) << none << QStringLiteral("    abc\n    ")
            << 12;
        QTest::newRow("enter keeps a tab indentation")
            << QStringLiteral("\tabc") << 4 << 4 << int(Qt::Key_Enter) << none << QStringLiteral("\tabc\n\t") << 6;
        // A line of blanks only has no text whose indentation could be kept, so just the newline
        // is added and the cursor goes from 3 to 4.
        QTest::newRow("return after blanks only adds none")
            << QStringLiteral("   ") << 3 << 3 << int(Qt::Key_Return) << none << QStringLiteral("   \n") << 4;
    }

    void keysIndentAndMove()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, result);
        QFETCH(int, cursor);
        TextEditor editor(nullptr);
        editor.setPlainText(text);
        place(editor, anchor, position);
        QTest::keyClick(&editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(editor.toPlainText(), result);
        QCOMPARE(editor.textCursor().position(), cursor);
        // An indentation change is one step back.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // One undo has to take back the tabs of several lines together. Where the key changed
            // nothing, there is nothing to undo, because setPlainText() clears the history.
            editor.undo();
            QCOMPARE(editor.toPlainText(), text);
        }
    }

    void shiftHomeSelectsToTheIndentation()
    {
        TextEditor editor(nullptr);
        editor.setPlainText(QStringLiteral("  abc"));
        place(editor, 5, 5);
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ShiftModifier);
        // Home stops at the first non-blank, position 2, and Shift keeps the anchor at 5. Going to
        // column 0 would select the two blanks as well.
        QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("abc"));
    }

    void cutViewKeepsItsText_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
        QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier);
    }

    void cutViewKeepsItsText()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TextEditor editor(nullptr);
        editor.setPlainText(QStringLiteral("\tone\n\ttwo"));
        editor.setReadOnly(true);
        // The selection runs from inside "one" to inside "two". A tab would otherwise indent both
        // lines, and a letter or Return would replace the selected text.
        place(editor, 2, 7);
        QTest::keyClick(&editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(editor.toPlainText(), QStringLiteral("\tone\n\ttwo"));
        // An equal text is not enough: an edit that was made and taken back could still leave the
        // document marked as modified.
        QVERIFY(!editor.document()->isModified());
    }

    void wheelOverTheNumbersScrollsTheText()
    {
        TextEditor editor(nullptr);
        QStringList lines;
        for (int i = 0; i < 500; ++i)
            lines << QString::number(i);
        editor.setPlainText(lines.join(QLatin1Char('\n')));
        editor.resize(300, 200);
        editor.show();
        // The number area is a direct child, but a frame may be something else as well, so its
        // property is checked before it is used.
        QWidget* area = editor.findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(area && area->property("lineNumberArea").toBool());
        QCOMPARE(editor.verticalScrollBar()->value(), 0);
        const QPointF at(area->width() / 2.0, 20);
        // A delta of -120 is one notch towards the user, which scrolls down. The event goes to the
        // number area itself, which has to pass it on for the text to move; sendEvent() delivers
        // it before returning.
        QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &wheel);
        QVERIFY(editor.verticalScrollBar()->value() > 0);
    }

    void unreadableFileLeavesAnEditableEmptyEditor()
    {
        TextEditor editor(nullptr);
        // No answer to a message is arranged here, so openFile() is expected to return by itself
        // and leave the editor as it was, empty and open for typing.
        editor.openFile(m_tree->path(QStringLiteral("missing.txt")));
        QVERIFY(editor.toPlainText().isEmpty());
        QVERIFY(!editor.isReadOnly());
    }
};

OB_GUI_TEST_MAIN(TextEditorTest)

#include "tst_texteditor.moc"
