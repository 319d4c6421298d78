/*
 * Drives the file viewer window the way a user would: it writes small files, opens them, sends
 * keys and menu actions, answers the dialogs that come up, and then compares the bytes on the
 * disk. Most tests follow one path: make a file in the test tree, open it through openWindow, act
 * on the editor or hex view, and check the window state and the file together. Dialogs block the
 * code that raises them, so a ModalAnswerer has to be given its answers before the step that asks;
 * waitUntilDone then tells whether the expected questions came. The slots ending in _data supply
 * the rows for the test of the same name. One piece runs in a separate unprivileged process, which
 * reports back through its exit code alone.
 */
#include "core/paths/textsearchparams.h"
#include "gui/viewers/fileviewerwindow.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/commands.h"
#include "core/services/corepreferences.h"
#include "gui/app/application.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/operations.h"
#include "gui/tasks/archiveupdater.h"
#include "gui/tasks/taskmanager.h"
#include "gui/viewers/findandreplacetextwidget.h"
#include "gui/viewers/hexview.h"
#include "gui/viewers/texteditor.h"

#include "archivertesthelpers.h"
#include "commandrecorder.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "smallvolume.h"
#include "testfiles.h"
#include "textsamples.h"
#include "treeguitest.h"
#include "unprivileged.h"

#include <QFileInfo>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>

#include <sys/stat.h>

using OB::FileViewerWindow;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Matches the whole text, so an action that renames itself is found only under its present text; a
// test that switches views therefore looks the action up once and keeps the pointer. The result is
// null when nothing matches, and callers that use it directly rely on the action being there.
QAction* findAction(const QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Collects the non-empty labels that count as shown within the window, in the order of the child
// search. isVisibleTo asks about visibility relative to the window, so a hidden notice is left out
// even though its label still exists and keeps its text.
QStringList visibleLabelTexts(const QWidget& window)
{
    QStringList texts;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// How another program changes the file behind the window: writing into the same file, or putting a
// new file in its place. The test hands the choice to rewriteUnseen as a bool that is true for
// Replaced.
enum class Unseen { InPlace, Replaced };

}

// QFETCH and addColumn need the enum known to the meta-type system. The macro specializes a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Unseen)

// Opens the file as an ordinary user, who may not write it, and tries to
// change it: each failed expectation has a code of its own.
OB_UNPRIVILEGED_PIECE(editReadOnlyFile, arguments)
{
    // The session has to exist before any widget is made. Its failure has the code 10, apart from
    // the codes 1 to 5 of the expectations below, so that a missing session is not taken for a
    // viewer that misbehaves.
    OB::Test::GuiSession session;
    if (!session.isValid())
        return 10;
    FileViewerWindow window;
    window.resize(800, 500);
    window.show();
    if (!window.openFile(Path::fromString(arguments.value(0), false)))
        return 1;
    // A null editor here means that the file was opened in another kind of view; that and an
    // editor open for writing share the code 2.
    auto* editor = qobject_cast<OB::TextEditor*>(window.currentView());
    if (!editor || !editor->isReadOnly())
        return 2;
    if (!visibleLabelTexts(window).contains(QStringLiteral("You may not change this file. It is shown read-only.")))
        return 3;
    // The key goes to the editor itself, as a user's typing would. It must leave no trace in two
    // places: Save stays disabled and the document stays unmodified.
    QTest::keyClick(editor, Qt::Key_X);
    if (findAction(window, QStringLiteral("Save"))->isEnabled() || editor->document()->isModified())
        return 4;
    // With nothing modified, close has to succeed without a question. Nobody in this process would
    // answer a dialog.
    return window.close() ? 0 : 5;
}

// Three ways for the opened path to differ from a plain writable file. Each needs its own setup
// and its own check of what the save left behind, so the test switches on the value instead of
// taking columns of expected bytes.
enum class Opened { ThroughLink, ReadOnlyFile, ArchiveMember };
Q_DECLARE_METATYPE(Opened)

class FileViewerWindowTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:

    // Turns a name relative to the test tree into the absolute Path that the window takes. The
    // file need not exist: the test for a missing file passes a name that was never created.
    Path treeFile(const QString& relative) const { return Path::fromString(m_tree->path(relative), false); }

    // Returns null when the window refuses the file, so callers check the pointer before using it.
    // If opening raises a dialog, as for a file too large to show whole, the caller must have set
    // up a ModalAnswerer before this call. The caller owns the window, and resetting the pointer
    // destroys it.
    static std::unique_ptr<FileViewerWindow> openWindow(const Path& file)
    {
        auto window = std::make_unique<FileViewerWindow>();
        window->resize(800, 500);
        // Shown before the file is loaded, so that later isVisible checks on its children tell
        // about the children and not about a window still hidden.
        window->show();
        if (!window->openFile(file))
            return nullptr;
        return window;
    }

    // Null while the hex view is shown. The editor does not outlive a switch of views, so a
    // pointer taken earlier must not be used after one; ask again instead.
    static OB::TextEditor* editorOf(const FileViewerWindow& window)
    {
        return qobject_cast<OB::TextEditor*>(window.currentView());
    }

private slots:
    void choosesTheViewByContent_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("text");
        QTest::newRow("text") << QByteArray("notes.txt") << QByteArray("hello\n") << true;
        QTest::newRow("text without extension") << QByteArray("README") << QByteArray("plain words\n") << true;
        // The length is given because the content holds NULs, at which a plain conversion from a
        // literal would stop: 4 bytes up to the F, two NULs and four control bytes make 10. The
        // literal is split after \x7f because the E that follows is a hex digit and would be read
        // as part of the escape.
        QTest::newRow("binary") << QByteArray("data.bin") << QByteArray("\x7f" "ELF\0\0\1\2\3\4", 10) << false;
        // No content gives no sign of binary data, and the extension does not decide: an empty
        // .png opens as text.
        QTest::newRow("empty file of a binary type") << QByteArray("empty.png") << QByteArray() << true;
        QTest::newRow("name with a newline") << QByteArray("two\nlines.txt") << QByteArray("x\n") << true;
        // The name holds the single byte E9, which is not valid UTF-8, while the content spells
        // the same letter as C3 A9. Name and content are decoded separately, so the one must not
        // affect the other.
        QTest::newRow("name that is not UTF-8") << QByteArray("caf\xe9.txt") << QByteArray("caf\xc3\xa9\n") << true;
    }

    void choosesTheViewByContent()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, text);
        // The name is written as raw bytes and only then decoded for the Path. Going through the
        // codec is what lets a name that is not UTF-8 lead back to the same file.
        QVERIFY(m_tree->makeFileRaw(name, content));
        const Path file = treeFile(OB::FileNameCodec::decode(name));
        auto window = openWindow(file);
        QVERIFY(window);
        QCOMPARE(window->filePath(), file);
        QCOMPARE(window->isTextMode(), text);
        // The title shows the path in its display form, since a name may hold a newline or bytes
        // that have no plain text form. Only the beginning is compared, up to the fixed words
        // after the path.
        QVERIFY(window->windowTitle().startsWith(OB::FileNameCodec::displayText(file.toFormattedPath()) +
                                                 QStringLiteral(" - File viewer - ")));
        const QStringList labels = visibleLabelTexts(*window);
        QVERIFY2(labels.contains(QStringLiteral("Size: %1").arg(OB::CorePreferences::formatSize(content.size()))),
                 qPrintable(labels.join('|')));
        if (text) {
            OB::TextEditor* editor = editorOf(*window);
            QVERIFY(editor);
            // Comparing as UTF-8 bytes also catches a wrong decoding: had C3 A9 been read as two
            // Latin-1 characters, it would come back as four bytes.
            QCOMPARE(editor->toPlainText().toUtf8(), content);
            // The cursor starts on the first line, and the total is the number of text blocks. A
            // final newline opens one more block, so "hello\n" gives 1/2, while the empty file
            // gives 1/1.
            QVERIFY(labels.contains(QStringLiteral("Line: 1/%1").arg(editor->document()->blockCount())));
        } else {
            auto* hex = qobject_cast<OB::HexView*>(window->currentView());
            QVERIFY(hex);
            QCOMPARE(hex->data(), content);
            QVERIFY(!labels.join('|').contains(QStringLiteral("Line:")));
        }
        // Actions that make sense for text alone. They exist in both views, so each must be found,
        // and the hex view must have every one of them disabled.
        const QStringList textOnly{"Save", "Undo", "Redo", "Find and replace", "Wrap lines", "Go to line"};
        for (const QString& entry : textOnly) {
            QAction* action = findAction(*window, entry);
            QVERIFY2(action, qPrintable(entry));
            // Nothing to save, undo or redo before the first edit.
            if (!text || entry == QStringLiteral("Save") || entry == QStringLiteral("Undo") ||
                entry == QStringLiteral("Redo"))
                QVERIFY2(!action->isEnabled(), qPrintable(entry));
            else
                QVERIFY2(action->isEnabled(), qPrintable(entry));
        }
    }

    // The window names the member by its path in the archive but works on an extracted copy. The
    // test checks both paths, and that the copy lives no longer than the window.
    void showsAFileInsideAnArchive()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("src/inner.txt"), "from the archive\n"));
        const QString archive = m_tree->path(QStringLiteral("a.zip"));
        // The archiver runs with src as its folder, so that the member is stored as inner.txt
        // without a leading src/; the member path below depends on that.
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", archive, "inner.txt"}, m_tree->path(QStringLiteral("src"))), 0);
        const Path member = Path::archiveRoot(treeFile(QStringLiteral("a.zip"))).childFile(QStringLiteral("inner.txt"));
        auto window = openWindow(member);
        QVERIFY(window);
        QCOMPARE(window->filePath(), member);
        QVERIFY(window->isTextMode());
        QCOMPARE(editorOf(*window)->toPlainText(), QStringLiteral("from the archive\n"));
        // The watcher knows the real file behind the view. Its path has to be taken now, because
        // the window that holds the watcher is destroyed two steps further on.
        const Path copy = window->fileWatcher().fileInfo().path;
        QVERIFY(!copy.isArchived());
        // Destroying the window is what removes the extracted copy, so the check for its absence
        // can only come after this.
        window.reset();
        QVERIFY(!OB::FileSystem::exists(copy.toString()));
    }

    // Opening must fail with a message and return false. The window is made here and not through
    // openWindow, because the answerer has to be ready between making the window and opening the
    // file.
    void missingFileIsRefusedWithAMessage()
    {
        auto window = std::make_unique<FileViewerWindow>();
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QVERIFY(!window->openFile(treeFile(QStringLiteral("gone.txt"))));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // Only the first line of the message is compared, as further lines may follow it. value(0)
        // gives an empty entry when no dialog was seen, so the comparison fails instead of reading
        // past the end.
        QCOMPARE(answerer.seen().value(0).text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("File does not exist."));
    }

    // The content column is what the file holds after the switch. Only Yes writes: "xyz" typed at
    // the start of "abc" gives "xyzabc", while No and Cancel leave "abc".
    void switchingTheViewAsksAboutEdits_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cancel keeps the edits") << QStringLiteral("Cancel") << false << QByteArray("abc");
        QTest::newRow("no drops them") << QStringLiteral("No") << true << QByteArray("abc");
        QTest::newRow("yes saves them") << QStringLiteral("Yes") << true << QByteArray("xyzabc");
    }

    void switchingTheViewAsksAboutEdits()
    {
        QFETCH(QString, answer);
        QFETCH(bool, switched);
        QFETCH(QByteArray, content);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "abc"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        // A QPointer turns null when the editor is deleted, which is how the test later tells a
        // view that was replaced from one that was merely hidden.
        QPointer<OB::TextEditor> first = editorOf(*window);
        QTest::keyClicks(first, QStringLiteral("xyz"));
        QVERIFY(window->isWindowModified());
        QAction* toBinary = findAction(*window, QStringLiteral("View as binary file"));
        QVERIFY(toBinary);
        {
            // The block ends the answerer before the switch back below, so this answer covers the
            // first switch alone.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(answer));
            toBinary->trigger();
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Do you want to save changes?"));
        }
        QCOMPARE(OB::Test::readFile(m_tree->path(QStringLiteral("a.txt"))), content);
        // After Cancel nothing may have moved: the same editor object, its text, the modified
        // mark, and the action still offering the binary view.
        if (!switched) {
            QCOMPARE(editorOf(*window), first.data());
            QCOMPARE(first->toPlainText(), QStringLiteral("xyzabc"));
            QVERIFY(window->isWindowModified());
            QCOMPARE(toBinary->text(), QStringLiteral("View as binary file"));
            return;
        }
        QVERIFY(!first);
        QVERIFY(!window->isTextMode());
        // The hex view must show what the file holds, not what the editor held. After No that is
        // "abc" although "xyzabc" had been typed.
        QCOMPARE(qobject_cast<OB::HexView*>(window->currentView())->data(), content);
        QCOMPARE(toBinary->text(), QStringLiteral("View as text file"));
        QVERIFY(!findAction(*window, QStringLiteral("Find next"))->isEnabled());
        // Back to text: nothing was edited since, so nothing is asked.
        toBinary->trigger();
        OB::TextEditor* second = editorOf(*window);
        QVERIFY(second);
        QCOMPARE(second->toPlainText().toUtf8(), content);
        // The text is loaded into a fresh document. An undo history carried over from the first
        // editor would let the user step back to edits already dropped or saved.
        QVERIFY(!second->document()->isUndoAvailable());
        QVERIFY(!window->isWindowModified());
    }

    // Each saved once unedited (a character typed and taken back) and once
    // with one character typed at the start, byte for byte.
    void savingKeepsTheBytesNotEdited_data()
    {
        QTest::addColumn<QByteArray>("content");
        // What the file holds after the unedited save; null when it cannot be saved.
        QTest::addColumn<QByteArray>("unedited");
        QTest::addColumn<QByteArray>("typed");
        // The beginning of the line that says why the text is read-only.
        QTest::addColumn<QString>("notice");
        const QString notUtf8 = QStringLiteral("This file is not valid UTF-8 text.");
        // Saved unedited as it was read; literals keep their NULs.
        const auto same = []<qsizetype N, qsizetype M>(const char (&content)[N], const char (&typed)[M]) {
            return std::make_tuple(QByteArray(content, N - 1), QByteArray(content, N - 1), QByteArray(typed, M - 1));
        };
        const auto row = [](const char* tag, const std::tuple<QByteArray, QByteArray, QByteArray>& bytes,
                            const QString& notice = QString()) {
            QTest::newRow(tag) << std::get<0>(bytes) << std::get<1>(bytes) << std::get<2>(bytes) << notice;
        };
        row("UTF-8", same("caf\xc3\xa9\n", "Xcaf\xc3\xa9\n"));
        // The byte-order mark has to stay in front: the typed X goes after EF BB BF, not before
        // it. The first literal is split because the c of "caf" is a hex digit and would be taken
        // into the escape; an X is none, so the second needs no split there.
        row("UTF-8 with a byte-order mark", same("\xef\xbb\xbf" "caf\xc3\xa9\n", "\xef\xbb\xbfXcaf\xc3\xa9\n"));
        // An X typed here must be written as two bytes, 58 00, after the mark FF FE; in the
        // big-endian row below it is 00 58.
        row("UTF-16LE with a byte-order mark", same("\xff\xfeh\0i\0\n\0", "\xff\xfeX\0h\0i\0\n\0"));
        row("UTF-16BE with a byte-order mark", same("\xfe\xff\0h\0i\0\n", "\xfe\xff\0X\0h\0i\0\n"));
        row("CR LF", same("one\r\ntwo\r\n", "Xone\r\ntwo\r\n"));
        row("CR", same("one\rtwo\r", "Xone\rtwo\r"));
        // QTextDocument::toPlainText turns a no-break space into an ordinary one and U+2028 into a
        // newline, so this row and the next fail if saving takes the text by that way.
        row("no-break space", same("a\xc2\xa0" "b\n", "Xa\xc2\xa0" "b\n"));
        row("line separator", same("a\xe2\x80\xa8" "b\n", "Xa\xe2\x80\xa8" "b\n"));
        row("last line without a line end", same("one\ntwo", "Xone\ntwo"));
        row("empty", same("", "X"));
        // Read as Latin-1, editable when the user says so.
        row("Latin-1", same("caf\xe9\n", "Xcaf\xe9\n"), notUtf8);
        // The valid pair C3 A9 next to a stray FF: the whole file is read as Latin-1, so both
        // bytes of the pair are characters of their own and go back unchanged.
        row("invalid bytes", same("ok \xc3\xa9, bad \xff\n", "Xok \xc3\xa9, bad \xff\n"), notUtf8);
        // The editor keeps one line end: the user was told before editing.
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc") << QByteArray("a\r\nb\r\nc")
                                         << QByteArray("Xa\r\nb\r\nc")
                                         << QStringLiteral("This file ends its lines in more than one way.");
        // U+2029, the bytes E2 80 A9, is what Qt's text document itself uses between blocks. Once
        // loaded it cannot be told from a line end, so it is saved as a newline.
        QTest::newRow("paragraph separator") << QByteArray("a\xe2\x80\xa9" "b") << QByteArray("a\nb")
                                             << QByteArray("Xa\nb")
                                             << QStringLiteral("This file holds characters that the editor takes");
        // NUL in every other byte: UTF-16 without its mark, kept so.
        row("UTF-16LE without a byte-order mark", same("h\0i\0\n\0", "X\0h\0i\0\n\0"));
        // The letter E9 stands as 00 E9, so not every character is ASCII, and yet the NUL in each
        // pair still shows the width and the byte order.
        row("UTF-16BE without a byte-order mark", same("\0h\0\xe9\0\n", "\0X\0h\0\xe9\0\n"));
        // Three NULs of every four: UTF-32 without its mark, kept so too.
        row("UTF-32LE without a byte-order mark",
            same("h\0\0\0\xe9\0\0\0\n\0\0\0", "X\0\0\0h\0\0\0\xe9\0\0\0\n\0\0\0"));
        // The second character is 00 00 04 10, beyond Latin-1, so only two of its four bytes are
        // NUL. The encoding has to be recognized with such characters present.
        row("UTF-32BE without a byte-order mark",
            same("\0\0\0h\0\0\x04\x10\0\0\0\n", "\0\0\0X\0\0\0h\0\0\x04\x10\0\0\0\n"));
        // What could not be read cannot be written back.
        QTest::newRow("UTF-32 without a mark, a stray last byte")
            << QByteArray("h\0\0\0i\0\0\0\n\0\0\0x", 13) << QByteArray() << QByteArray()
            << QStringLiteral("This file is not valid UTF-32 text.");
        QTest::newRow("UTF-16 without a mark, a stray last byte")
            << QByteArray("h\0i\0\n\0x", 7) << QByteArray() << QByteArray()
            << QStringLiteral("This file is not valid UTF-16 text.");
        // The mark takes two bytes and h two more, which leaves the i with half a unit. The mark
        // settles the encoding, so the file counts as damaged UTF-16 and not as text of another
        // kind.
        QTest::newRow("UTF-16 cut in a character") << QByteArray("\xff\xfeh\0i", 5) << QByteArray()
                                                   << QByteArray() << QStringLiteral("This file is not valid UTF-16 text.");
        // A few NULs in a short file are no evidence of UTF-16: 8-bit text
        // holding NULs, whatever byte comes last.
        row("NULs in a short file", same("a\0b\nc\0\n", "Xa\0b\nc\0\n"));
        // The hardest of the three: eight bytes, an even number, with all the NULs in the second
        // place of a pair. Read in pairs, three out of four look like little-endian Latin letters,
        // yet the pair of b and the newline does not.
        row("NULs in a short file, a NUL more", same("a\0b\nc\0\n\0", "Xa\0b\nc\0\n\0"));
        row("NULs in a short file, a letter more", same("a\0b\nc\0\nd", "Xa\0b\nc\0\nd"));
        // NULs in pairs, but too many controls to be sure of UTF-16: shown
        // so, but neither edited as UTF-16 nor with a byte typed between the pairs.
        QTest::newRow("NULs beside controls")
            << QByteArray("a\0\x01\0b\0\x02\0c\0d\0e\0f\0", 16) << QByteArray() << QByteArray()
            << QStringLiteral("This file may be UTF-16 text without a byte-order mark, but its bytes do not tell for "
                              "sure. It is shown as UTF-16 and read-only");
        // The second argument of utf16 chooses big-endian, so false gives little-endian bytes
        // here. The ideographs hold few NULs, and the Latin letters and the line ends are too few
        // to settle the matter.
        QTest::newRow("Chinese with a few Latin letters, UTF-16 without a mark")
            << OB::Test::utf16(QStringLiteral("在 shell 中設定屬性。\n允許應用程式阻止自動系統暫停\n"), false) << QByteArray()
            << QByteArray()
            << QStringLiteral("This file may be UTF-16 text without a byte-order mark, but its bytes do not tell for "
                              "sure. It is shown as UTF-16 and read-only");
        // No Latin letter, no NUL: still UTF-16, never 8-bit text with a byte
        // typed between the pairs. Of one script it is sure; of two
        // (ideographs and Hangul) it is shown so, read-only.
        const QString chinese = QStringLiteral("允許應用程式阻止自動系統暫停，並在螢幕保護程式啟動時鎖定電腦。");
        // The notice is empty, so this text is expected to open for editing at once. The typed X
        // goes in as a full unit in front of the first ideograph.
        QTest::newRow("Chinese without a Latin letter, UTF-16 without a mark")
            << OB::Test::utf16(chinese, false) << OB::Test::utf16(chinese, false)
            << OB::Test::utf16(QStringLiteral("X") + chinese, false) << QString();
        QTest::newRow("Korean with ideographs, UTF-16 without a mark")
            << OB::Test::utf16(QStringLiteral("大韓民國憲法은國民의自由와權利를保障한다。國會는法律을制定한다。"), true)
            << QByteArray()
            << QByteArray()
            << QStringLiteral("This file may be UTF-16 text without a byte-order mark, but its bytes do not tell for "
                              "sure. It is shown as UTF-16 and read-only");
        // Six bytes, which would also divide into three pairs. An even length alone must not make
        // Latin-1 text pass for UTF-16.
        row("Latin-1 of even length", same("r\xe9sum\xe9", "Xr\xe9sum\xe9"), notUtf8);
        // UTF-16 that holds a lone surrogate could never be written back.
        QTest::newRow("UTF-16 with a lone surrogate") << QByteArray("\xff\xfeh\0\x00\xd8i\0\n\0", 10) << QByteArray()
                                                      << QByteArray()
                                                      << QStringLiteral("This file is not valid UTF-16 text.");
        // The unit DC00 is the second half of a surrogate pair with no first half before it. The
        // seven Latin characters ahead of it make the encoding plain without a mark, so the text
        // is reported as damaged and not as doubtful.
        QTest::newRow("UTF-16 without a mark, a lone surrogate")
            << QByteArray("o\0n\0e\0 \0t\0w\0o\0\x00\xdc\n\0", 18) << QByteArray() << QByteArray()
            << QStringLiteral("This file is not valid UTF-16 text.");
    }

    // Takes one row through the whole life of a file: open, allow editing if a notice asks for it,
    // save unedited, save with an X in front. The notice column doubles as the expected state,
    // since a row with a notice opens read-only and a row without one does not.
    void savingKeepsTheBytesNotEdited()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, unedited);
        QFETCH(QByteArray, typed);
        QFETCH(QString, notice);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), content));
        const QString name = m_tree->path(QStringLiteral("a.txt"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        QVERIFY(window->isTextMode());
        OB::TextEditor* editor = editorOf(*window);
        QAction* save = findAction(*window, QStringLiteral("Save"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(editor->isReadOnly(), !notice.isEmpty());
        const QStringList labels = visibleLabelTexts(*window);
        if (notice.isEmpty()) {
            QVERIFY(!labels.join('|').contains(QStringLiteral("read-only")));
        } else {
            // The notice is matched by its beginning, because the label goes on to say what
            // follows from the problem, and that part changes once editing is allowed.
            QVERIFY2(std::any_of(labels.begin(), labels.end(),
                                 [&](const QString& label) { return label.startsWith(notice); }),
                     qPrintable(labels.join('|')));
            auto* editAnyway = window->findChild<QPushButton*>(QStringLiteral("editAnyway"));
            QVERIFY(editAnyway);
            // A null array stands for a file that cannot be saved, which differs from an empty
            // one. The button is always there as an object, so its visibility is what tells
            // whether editing is offered.
            QCOMPARE(editAnyway->isVisible(), !unedited.isNull());
            if (unedited.isNull()) {
                // The file cannot be written back, so a key must neither enable Save nor reach the
                // disk. The row ends here, as it has no bytes to compare a save with.
                QTest::keyClick(editor, Qt::Key_X);
                QVERIFY(!save->isEnabled());
                QCOMPARE(OB::Test::readFile(name), content);
                return;
            }
            QTest::mouseClick(editAnyway, Qt::LeftButton);
            QVERIFY(!editor->isReadOnly());
            // The line now tells what saving does, no longer that the text is read-only.
            const QStringList editing = visibleLabelTexts(*window);
            QVERIFY2(std::any_of(editing.begin(), editing.end(),
                                 [&](const QString& label) { return label.startsWith(notice); }),
                     qPrintable(editing.join('|')));
            QVERIFY2(!editing.join('|').contains(QStringLiteral("read-only")), qPrintable(editing.join('|')));
        }

        // Typing and taking the character back leaves the text as it was but the document marked
        // modified. That enables Save, so the whole file is written out although nothing in it was
        // edited.
        QTest::keyClicks(editor, QStringLiteral("X"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        QVERIFY(save->isEnabled());
        save->trigger();
        QCOMPARE(OB::Test::readFile(name), unedited);
        QVERIFY(!save->isEnabled());

        // The cursor is put at the very start, so that the X comes before the first character, as
        // the typed column expects. A byte-order mark is no character of the text and stays ahead
        // of it.
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("X"));
        save->trigger();
        QCOMPARE(OB::Test::readFile(name), typed);
        // The status row tells the new size.
        QVERIFY(visibleLabelTexts(*window).contains(
            QStringLiteral("Size: %1").arg(OB::CorePreferences::formatSize(typed.size()))));
    }

    // UTF-16 without a mark in any script, with a control or typographic
    // punctuation, is shown and edited as UTF-16: a character typed at the
    // start and one at the end, and every other byte as it was.
    void wideTextIsEditedAsItIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bigEndian");
        // Each sample is tested in both byte orders, so the encoding must be found from the bytes
        // whichever half of a unit comes first.
        for (const OB::Test::TextSample& sample : OB::Test::textSamples()) {
            QTest::addRow("%s, UTF-16LE", sample.tag) << sample.text << false;
            QTest::addRow("%s, UTF-16BE", sample.tag) << sample.text << true;
        }
    }

    void wideTextIsEditedAsItIs()
    {
        QFETCH(QString, text);
        QFETCH(bool, bigEndian);
        // The sample is encoded here without a mark, and the same helper builds the expected bytes
        // at the end. The two can therefore differ only by the characters typed.
        const QByteArray content = OB::Test::utf16(text, bigEndian);
        QVERIFY(m_tree->makeFile(QStringLiteral("wide.txt"), content));
        auto window = openWindow(treeFile(QStringLiteral("wide.txt")));
        QVERIFY(window);
        QVERIFY(window->isTextMode());
        OB::TextEditor* editor = editorOf(*window);
        QVERIFY(!editor->isReadOnly());
        // The raw text is used because it keeps no-break spaces and line separators, which the
        // plain text would replace. It puts U+2029 between blocks, so that is turned into a
        // newline, and CR LF in the sample is reduced to the single line end that the editor
        // holds.
        QCOMPARE(editor->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
                 QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Nothing to say about it, and no other way to edit it offered.
        const QString labels = visibleLabelTexts(*window).join('|');
        // The notices in the table of the saving test begin with these words, so finding none of
        // them means that the window reports no problem.
        QVERIFY2(!labels.contains(QStringLiteral("This file")), qPrintable(labels));
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("editAnyway"))->isVisible());

        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("X"));
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        // keyClicks is made for characters that have a key code in Qt's test library. The Cyrillic
        // letter has none there, so it is sent as an event that carries the text itself.
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("Я"), Qt::NoModifier);
        findAction(*window, QStringLiteral("Save"))->trigger();
        QCOMPARE(OB::Test::readFile(m_tree->path(QStringLiteral("wide.txt"))),
                 OB::Test::utf16(QStringLiteral("X") + text + QStringLiteral("Я"), bigEndian));
    }

    // A view that holds only the beginning of the file offers no way to edit
    // it, whatever else it says about the file, and never saves.
    void cutOffViewIsNeverSaved_data()
    {
        QTest::addColumn<QByteArray>("firstLine");
        // How the notice goes on after saying that the view is cut off.
        QTest::addColumn<QString>("problem");
        QTest::newRow("one byte that is not UTF-8") << QByteArray("caf\xe9\n")
                                                    << QStringLiteral("This file is not valid UTF-8 text.");
        QTest::newRow("mixed line ends") << QByteArray("one\r\n")
                                         << QStringLiteral("This file ends its lines in more than one way.");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9\n") << QString();
    }

    void cutOffViewIsNeverSaved()
    {
        QFETCH(QByteArray, firstLine);
        QFETCH(QString, problem);
        // The special line comes first so that it falls within the part that is shown. Whole lines
        // of 80 bytes follow until the size is more than one line beyond the limit. That margin
        // matters because the limit counts characters and the loop counts bytes: the é in the
        // UTF-8 row takes two bytes but is one character.
        QByteArray content = firstLine;
        const QByteArray line = QByteArray(79, 'a') + '\n';
        while (content.size() <= OB::TextEditor::maxLoadedCharacters + line.size())
            content += line;
        QVERIFY(m_tree->makeFile(QStringLiteral("big.txt"), content));
        const QString name = m_tree->path(QStringLiteral("big.txt"));
        // The message about large files comes up while the file is being opened, so the answer has
        // to be waiting before openWindow is called.
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        auto window = openWindow(treeFile(QStringLiteral("big.txt")));
        QVERIFY(window);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("Ombrix currently does not support viewing of large files. The view will be curtailed "
                                "and the file will not be editable. This limitation will be removed in future "
                                "versions."));
        OB::TextEditor* editor = editorOf(*window);
        QVERIFY(editor->isReadOnly());
        // Two of the rows have a problem that would offer this button in a short file. Being cut
        // off takes precedence, as a save would lose the part that was not loaded.
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("editAnyway"))->isVisible());
        const QString labels = visibleLabelTexts(*window).join('|');
        QVERIFY2(labels.contains(QStringLiteral("Only the beginning of this file is shown. It is shown read-only: "
                                                "saving it would cut the file off.")),
                 qPrintable(labels));
        QVERIFY2(labels.contains(problem), qPrintable(labels));
        // Not even when asked for.
        editor->allowEditing();
        QVERIFY(editor->isReadOnly());
        QTest::keyClick(editor, Qt::Key_X);
        QVERIFY(!editor->document()->isModified());
        QAction* save = findAction(*window, QStringLiteral("Save"));
        QVERIFY(!save->isEnabled());
        // Triggering a disabled action does nothing, so this checks from the user's side that no
        // path leads to a write. The file is compared whole, including the part that was never
        // shown.
        save->trigger();
        QCOMPARE(OB::Test::readFile(name), content);
    }

    // What the user sees when saving what was opened, and what is on the
    // disk afterwards.
    void savingWhatWasOpened_data()
    {
        QTest::addColumn<Opened>("opened");
        QTest::newRow("through a link") << Opened::ThroughLink;
        QTest::newRow("read-only file") << Opened::ReadOnlyFile;
        QTest::newRow("archive member") << Opened::ArchiveMember;
    }

    void savingWhatWasOpened()
    {
        QFETCH(Opened, opened);
        // The content ends in CR LF and the mode is 0640, so that a save which normalizes line
        // ends or creates the file with default permissions is noticed.
        QVERIFY(m_tree->makeFile(QStringLiteral("target.txt"), "one\r\n", 0640));
        const QString target = m_tree->path(QStringLiteral("target.txt"));
        switch (opened) {
        case Opened::ThroughLink: {
            QVERIFY(m_tree->makeSymlink(QStringLiteral("link.txt"), QStringLiteral("target.txt")));
            const Path link = treeFile(QStringLiteral("link.txt"));
            auto window = openWindow(link);
            QVERIFY(window);
            // The title keeps the name the user opened, that of the link, although the bytes come
            // from its target.
            QVERIFY(window->windowTitle().startsWith(link.toFormattedPath()));
            // Nothing else is asked on the way.
            ModalAnswerer answerer;
            QTest::keyClicks(editorOf(*window), QStringLiteral("X"));
            findAction(*window, QStringLiteral("Save"))->trigger();
            QVERIFY(!window->isWindowModified());
            // The X and the five bytes of "one\r\n" make 6.
            QVERIFY(visibleLabelTexts(*window).contains(QStringLiteral("Size: ") + OB::CorePreferences::formatSize(6)));
            // A save that puts a new file in place of the opened name would turn the link into a
            // regular file and leave the target as it was. The link must still point to the
            // target, and the target must hold the new text.
            QVERIFY(QFileInfo(link.toString()).isSymLink());
            QCOMPARE(QFileInfo(link.toString()).symLinkTarget(), target);
            QCOMPARE(OB::Test::readFile(target), QByteArray("Xone\r\n"));
            // Qt reports the rights of the current user beside those of the owner, so 0640 shows
            // up as owner and user reading and writing, and the group reading.
            QCOMPARE(QFileInfo(target).permissions(),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QVERIFY(answerer.seen().isEmpty());
            break;
        }
        case Opened::ReadOnlyFile:
            QVERIFY(m_tree->setMode(QStringLiteral("target.txt"), 0444));
            // A privileged user may write a file whatever its mode says, so the check runs in a
            // process without privileges. Zero means that every expectation there held; any other
            // value names the one that failed.
            QCOMPARE(OB::Test::runUnprivileged("editReadOnlyFile", {target}), 0);
            QCOMPARE(OB::Test::readFile(target), QByteArray("one\r\n"));
            break;
        case Opened::ArchiveMember: {
            QCOMPARE(OB::Test::runArchiver({"a", "-bd", m_tree->path(QStringLiteral("a.zip")), "target.txt"},
                                           m_tree->root()),
                     0);
            const Path member =
                Path::archiveRoot(treeFile(QStringLiteral("a.zip"))).childFile(QStringLiteral("target.txt"));
            // The task monitor of the main window writes the member back.
            OB::MainWindow mainWindow;
            OB::Preferences::autoMinimizeTasks.setValue(true);
            QWidget parent;
            // This opens the viewer by the way the application itself takes and hands back no
            // window, so the test has to look for it among the top-level widgets.
            OB::Operations::viewFile(member, &parent, OB::TextSearchParams());
            FileViewerWindow* window = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* viewer = qobject_cast<FileViewerWindow*>(widget))
                    window = viewer;
            }
            QVERIFY(window);
            // Takes ownership as soon as the window is found. Being declared last, it is destroyed
            // first, before the parent widget and the main window, even when a check below returns
            // early.
            const std::unique_ptr<FileViewerWindow> closer(window);
            QTest::keyClicks(editorOf(*window), QStringLiteral("X"));
            findAction(*window, QStringLiteral("Save"))->trigger();
            // The save is looked for first in the file that the window names. The archive is a
            // separate step, which needs the updater to notice the change and the user to agree.
            QCOMPARE(OB::Test::readFile(window->filePath().toString()), QByteArray("Xone\r\n"));
            {
                ModalAnswerer answerer;
                answerer.answer(ModalAnswer::button(QStringLiteral("Yes")));
                // Asks the updater to look for changed files now, so the test does not depend on
                // when it would do so by itself. The question comes up inside this call, so the
                // answer is set beforehand.
                OB::Application::archiveUpdater()->checkFiles();
                QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
                QCOMPARE(answerer.seen().value(0).text.section('\n', 0, 0),
                         QStringLiteral("Temporary file extracted from archive has been changed. Do you want to "
                                        "update the archive?"));
            }
            // The archive is updated by a task that may still be running when checkFiles returns.
            // Reading the archive before the task count is back to zero could give the old member.
            QVERIFY(QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000));
            QByteArray archived;
            QCOMPARE(OB::Test::runArchiver({"x", "-so", m_tree->path(QStringLiteral("a.zip")), "target.txt"},
                                           m_tree->root(), &archived),
                     0);
            QCOMPARE(archived, QByteArray("Xone\r\n"));
            // The member was made from this file, but the two have no link any more: only the
            // archive takes the edit.
            QCOMPARE(OB::Test::readFile(target), QByteArray("one\r\n"));
            break;
        }
        }
    }

    // The text is loaded as Latin-1 and must be saved as such, so a character outside it, here the
    // euro sign, leaves nothing right to write. The save must be refused as a whole, with neither
    // a substitute character nor a silent change of encoding.
    void characterLatin1CannotHoldIsNotSaved()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "caf\xe9"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        OB::TextEditor* editor = editorOf(*window);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("editAnyway")), Qt::LeftButton);
        editor->textCursor().insertText(QStringLiteral("\u20ac"));
        ModalAnswerer answerer;
        // The answers are used in order: Yes to the question about saving, then OK to the message
        // that the save failed.
        answerer.answer(ModalAnswer::button(QStringLiteral("Yes")));
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // A save that fails while closing has to stop the close, or the edits would be lost with
        // the window.
        QVERIFY(!window->close());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().at(1).text,
                 QStringLiteral("The file was not saved: Latin-1 (ISO 8859-1) cannot hold the character \"\u20ac\" "
                                "(U+20ac)."));
        QCOMPARE(OB::Test::readFile(m_tree->path(QStringLiteral("a.txt"))), QByteArray("caf\xe9"));
        QVERIFY(editor->document()->isModified());
    }

    void savesAsUtf8AndTakesItsOwnWrite()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "old"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        OB::TextEditor* editor = editorOf(*window);
        QAction* save = findAction(*window, QStringLiteral("Save"));
        QVERIFY(!save->isEnabled());
        editor->selectAll();
        // Four characters but six bytes, since ü and ß take two each in UTF-8. The watcher's size
        // below is counted in bytes, so it must be 6 and not 4.
        editor->textCursor().insertText(QStringLiteral("grüß"));
        QVERIFY(save->isEnabled());
        save->trigger();
        QCOMPARE(OB::Test::readFile(m_tree->path(QStringLiteral("a.txt"))), QByteArray("gr\xc3\xbc\xc3\x9f"));
        QVERIFY(!save->isEnabled());
        QVERIFY(!window->isWindowModified());
        // The watcher knows the new size, so its own write is no change.
        QCOMPARE(window->fileWatcher().fileInfo().size, 6);
        QCOMPARE(window->fileWatcher().status(), int(OB::FileWatcher::Ok));
    }

    void failedSaveKeepsTheEdits()
    {
        // The volume holds 64 KiB and the inserted text is 200 KiB, so the write must run out of
        // space. Where no volume can be mounted, the test is skipped with the reason.
        OB::Test::SmallVolume volume(64 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        const QString name = volume.path(QStringLiteral("a.txt"));
        QVERIFY(OB::Test::writeFile(name, "small"));
        auto window = openWindow(Path::fromString(name, false));
        QVERIFY(window);
        OB::TextEditor* editor = editorOf(*window);
        editor->textCursor().insertText(QString(200 * 1024, QLatin1Char('x')));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        findAction(*window, QStringLiteral("Save"))->trigger();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Save changes"));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Failed to save the file."));
        // After a failed save the text in the editor is the only copy of the edits, so the
        // document must stay modified and the window must go on asking about it.
        QVERIFY(editor->document()->isModified());
        // The disk had no room for the new text, and the old one is whole.
        QCOMPARE(OB::Test::readFile(name), QByteArray("small"));
    }

    // Cancel is the one answer that keeps the window open, and Yes the one that writes. With No
    // the window closes and the file stays as it was.
    void closingAsksAboutChanges_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cancel") << QStringLiteral("Cancel") << false << QByteArray("abc");
        QTest::newRow("no") << QStringLiteral("No") << true << QByteArray("abc");
        QTest::newRow("yes") << QStringLiteral("Yes") << true << QByteArray("Xabc");
    }

    void closingAsksAboutChanges()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        QFETCH(QByteArray, content);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "abc"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        QTest::keyClicks(editorOf(*window), QStringLiteral("X"));
        // close raises the question and returns only when it has been answered, so the answer is
        // prepared first. What close returns is the result that the row expects.
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(answer));
        QCOMPARE(window->close(), closed);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Do you want to save changes?"));
        QCOMPARE(OB::Test::readFile(m_tree->path(QStringLiteral("a.txt"))), content);
    }

    void changedFileIsOfferedForReload()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one"));
        // The file is given a modification time in the past, so that the rewrite below differs in
        // time as well as in size and does not depend on the resolution of the clock.
        QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1500000000));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("Yes")));
        // This write plays the part of another program. The answerer is already in place because
        // the watcher's question may come as soon as events are handled.
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one two"));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("The file has been changed. Do you want to reload the file?"));
        // The reload may finish after the dialog has closed, so the comparison is retried until
        // the new text is there.
        QTRY_COMPARE(editorOf(*window)->toPlainText(), QStringLiteral("one two"));
        QCOMPARE(window->fileWatcher().fileInfo().size, 7);
    }

    void reloadAsksAboutEdits_data()
    {
        QTest::addColumn<QString>("answer");
        // The answer to the question about the change the save would write over.
        QTest::addColumn<QString>("overwrite");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cancel keeps the edits") << QStringLiteral("Cancel") << QString() << QStringLiteral("Xone")
                                                << QByteArray("one two");
        QTest::newRow("no takes the new file") << QStringLiteral("No") << QString() << QStringLiteral("one two")
                                               << QByteArray("one two");
        // Yes saves the edits, but the file has changed on the disk since it was loaded, so the
        // save raises a question of its own. That is why the two Yes rows have an answer in the
        // overwrite column and the others have none.
        QTest::newRow("yes saves the edits first") << QStringLiteral("Yes") << QStringLiteral("Overwrite")
                                                   << QStringLiteral("Xone") << QByteArray("Xone");
        QTest::newRow("yes, then cancel keeps the edits") << QStringLiteral("Yes") << QStringLiteral("Cancel")
                                                          << QStringLiteral("Xone") << QByteArray("one two");
    }

    void reloadAsksAboutEdits()
    {
        QFETCH(QString, answer);
        QFETCH(QString, overwrite);
        QFETCH(QString, shown);
        QFETCH(QByteArray, content);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one"));
        QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1500000000));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        QTest::keyClicks(editorOf(*window), QStringLiteral("X"));
        ModalAnswerer answerer;
        // The first Yes agrees to the reload. As there are edits, the question about saving
        // follows, and after a Yes to that, the one about overwriting; the number of dialogs seen
        // below is therefore two or three.
        answerer.answer(ModalAnswer::button(QStringLiteral("Yes")));
        answerer.answer(ModalAnswer::button(answer));
        if (!overwrite.isEmpty())
            answerer.answer(ModalAnswer::button(overwrite));
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one two"));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), overwrite.isEmpty() ? 2 : 3);
        QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Do you want to save changes?"));
        QTRY_COMPARE(editorOf(*window)->toPlainText(), shown);
        // Marked modified exactly when the text shown is not what the file holds.
        QCOMPARE(window->isWindowModified(), content != shown.toUtf8());
        QCOMPARE(OB::Test::readFile(m_tree->path(QStringLiteral("a.txt"))), content);
    }

    // A change on the disk that the window never loaded is not written over
    // unasked, even one of the same size within the same second.
    void saveAsksBeforeOverwritingAnUnseenChange_data()
    {
        QTest::addColumn<Unseen>("how");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in place, overwrite") << Unseen::InPlace << false << QStringLiteral("Overwrite")
                                             << QByteArray("Xone\n") << QStringLiteral("Xone\n");
        QTest::newRow("in place, reload") << Unseen::InPlace << false << QStringLiteral("Reload")
                                          << QByteArray("two\n") << QStringLiteral("two\n");
        QTest::newRow("in place, cancel") << Unseen::InPlace << false << QStringLiteral("Cancel")
                                          << QByteArray("two\n") << QStringLiteral("Xone\n");
        QTest::newRow("replaced, overwrite") << Unseen::Replaced << false << QStringLiteral("Overwrite")
                                             << QByteArray("Xone\n") << QStringLiteral("Xone\n");
        QTest::newRow("through a link, cancel") << Unseen::InPlace << true << QStringLiteral("Cancel")
                                                << QByteArray("two\n") << QStringLiteral("Xone\n");
    }

    // Makes an edit, changes the file behind the window, then saves and follows the answer to the
    // end. With the link row the change is made to the target while the window has the link open,
    // so the comparison with the disk must go through the link.
    void saveAsksBeforeOverwritingAnUnseenChange()
    {
        QFETCH(Unseen, how);
        QFETCH(bool, throughLink);
        QFETCH(QString, answer);
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one\n"));
        const QString name = m_tree->path(QStringLiteral("a.txt"));
        if (throughLink)
            QVERIFY(m_tree->makeSymlink(QStringLiteral("link.txt"), QStringLiteral("a.txt")));
        auto window = openWindow(treeFile(throughLink ? QStringLiteral("link.txt") : QStringLiteral("a.txt")));
        QVERIFY(window);
        QTest::keyClicks(editorOf(*window), QStringLiteral("X"));
        // The new content has four bytes like the old, so the size cannot give the change away.
        QVERIFY(OB::Test::rewriteUnseen(name, "two\n", how == Unseen::Replaced));
        QAction* save = findAction(*window, QStringLiteral("Save"));
        {
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(answer));
            save->trigger();
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Save changes"));
            QCOMPARE(answerer.seen().at(0).text,
                     QStringLiteral("The file has been changed by another program since it was loaded. Overwrite "
                                    "that change with your edits, or reload the file and drop your edits?"));
            // The choice covers three outcomes, and the buttons are compared in order as well as
            // by text.
            QCOMPARE(answerer.seen().at(0).buttons,
                     (QStringList{QStringLiteral("Overwrite"), QStringLiteral("Reload"), QStringLiteral("Cancel")}));
        }
        QCOMPARE(OB::Test::readFile(name), content);
        QCOMPARE(editorOf(*window)->toPlainText(), shown);
        // Overwrite and Reload both end with the editor and the file alike. Only Cancel leaves
        // edits that are not on the disk.
        QCOMPARE(window->isWindowModified(), answer == QLatin1String("Cancel"));
        // In the rows without a link no link.txt exists, and the check gives false for it; in the
        // link row the link must not have been replaced by a file.
        QCOMPARE(QFileInfo(m_tree->path(QStringLiteral("link.txt"))).isSymLink(), throughLink);
        if (answer == QLatin1String("Cancel"))
            return;
        // What is on the disk now is what the window knows: the next save asks nothing.
        ModalAnswerer none;
        QTest::keyClick(editorOf(*window), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(editorOf(*window), QStringLiteral("Y"));
        save->trigger();
        // The Y goes before whatever the first save left: "YXone\n" after Overwrite, "Ytwo\n"
        // after Reload.
        QCOMPARE(OB::Test::readFile(name), QByteArray("Y") + content);
        QVERIFY2(none.waitUntilDone(), qPrintable(none.failures().join('\n')));
        QVERIFY(none.seen().isEmpty());
    }

    // "No" to reloading leaves the window watching: a later change is offered
    // again, and the change not loaded is still not saved over unasked.
    void declinedReloadKeepsWatching()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one"));
        QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1500000000));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        QTest::keyClicks(editorOf(*window), QStringLiteral("X"));
        ModalAnswerer answerer;
        // The answers in order: No to the first reload, No to the second, and Cancel when Save
        // finds the change that was never loaded.
        answerer.answer(ModalAnswer::button(QStringLiteral("No")));
        answerer.answer(ModalAnswer::button(QStringLiteral("No")));
        answerer.answer(ModalAnswer::button(QStringLiteral("Cancel")));
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one two"));
        // The second write must wait until the first question has come up. Two writes in quick
        // succession could be noticed as a single change, and one question would be missing.
        QTRY_COMPARE(answerer.seen().size(), 1);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one three"));
        QTRY_COMPARE(answerer.seen().size(), 2);
        findAction(*window, QStringLiteral("Save"))->trigger();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        const QString reload = QStringLiteral("The file has been changed. Do you want to reload the file?");
        QCOMPARE(answerer.seen().at(0).text, reload);
        QCOMPARE(answerer.seen().at(1).text, reload);
        QVERIFY(answerer.seen().at(2).text.startsWith(QStringLiteral("The file has been changed by another program")));
        // The edits made before the first change are still there, and the file keeps what the
        // other program wrote last.
        QCOMPARE(editorOf(*window)->toPlainText(), QStringLiteral("Xone"));
        QVERIFY(window->isWindowModified());
        QCOMPARE(OB::Test::readFile(m_tree->path(QStringLiteral("a.txt"))), QByteArray("one three"));
    }

    void removedFileIsOfferedForClosing()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("Yes")));
        QVERIFY(OB::FileSystem::removeFile(treeFile(QStringLiteral("a.txt"))));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("The file has been deleted. Do you want to close the viewer?"));
        // The window closes after the dialog has been answered, so its disappearance is waited for
        // and not expected at once.
        QTRY_VERIFY(!window->isVisible());
    }

    void goToLineSelectsTheLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("line 3") << QStringLiteral("3") << QStringLiteral("three");
        QTest::newRow("cancelled selects the current line") << QString() << QStringLiteral("two");
    }

    void goToLineSelectsTheLine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one\ntwo\nthree\nfour"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        OB::TextEditor* editor = editorOf(*window);
        QTextCursor cursor = editor->textCursor();
        // "one" and its line end take the positions 0 to 3, so 5 lies inside "two", on the second
        // line. That makes it the current line that the cancelled row expects to be selected.
        cursor.setPosition(5);
        editor->setTextCursor(cursor);
        ModalAnswerer answerer;
        // An empty entry in the typed column stands for cancelling the dialog; any other is typed
        // in and confirmed with OK.
        answerer.answer(typed.isEmpty() ? ModalAnswer::reject()
                                        : ModalAnswer::typed(typed, QDialogButtonBox::Ok));
        findAction(*window, QStringLiteral("Go to line"))->trigger();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(editor->textCursor().selectedText(), selected);
    }

    void searchFromElsewhereSelectsTheFirstMatch()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "alpha beta\ngamma beta\n"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        // The search text is in capitals and the file has the word in small letters, so with these
        // options case does not matter. The find bar must show the text as it was given, not as it
        // was matched.
        window->useSearch({QStringLiteral("BETA"), false, false, false});
        OB::TextEditor* editor = editorOf(*window);
        QVERIFY(window->findBar()->isVisible());
        QCOMPARE(window->findBar()->searchBox()->currentText(), QStringLiteral("BETA"));
        // "alpha " takes six characters, so the first match starts at 6. The second line holds the
        // word too and must not be the one selected.
        QCOMPARE(editor->textCursor().selectionStart(), 6);
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("beta"));
        QVERIFY(findAction(*window, QStringLiteral("Find and replace"))->isChecked());
    }

    void userCommandKeysRunOnTheFile()
    {
        const OB::Test::CommandRecorder recorder(QStringLiteral("viewer keys"));
        // The command is added before the window is made, so it is already in the list when the
        // window is set up.
        OB::Commands::append(recorder.command(QKeySequence(Qt::ALT | Qt::Key_2)));
        // A binary file opens in the hex view, so this shows that the keys of user commands work
        // there and not in the text editor alone.
        QVERIFY(m_tree->makeFile(QStringLiteral("data.bin"), QByteArray("\0\1\2\3", 4)));
        const Path file = treeFile(QStringLiteral("data.bin"));
        auto window = openWindow(file);
        QVERIFY(window);
        // Another key is no command.
        QTest::keyClick(window->currentView(), Qt::Key_3, Qt::AltModifier);
        QTest::keyClick(window->currentView(), Qt::Key_2, Qt::AltModifier);
        // One run is expected from the two keys sent, so a run started by the first key would show
        // up as a second one.
        QVERIFY(recorder.settlesAt(1));
        QCOMPARE(recorder.runs().value(0).item, file.toString());
        // The folder is compared in canonical form, with symbolic links resolved, as the path of
        // the test tree may lead through one.
        QCOMPARE(recorder.runs().value(0).folder, QFileInfo(file.parent().toString()).canonicalFilePath());
    }

    void wrapLinesIsSharedThroughThePreference()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "abc"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        QAction* wrap = findAction(*window, QStringLiteral("Wrap lines"));
        QVERIFY(wrap->isChecked());
        QCOMPARE(editorOf(*window)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // One trigger has to change three things: the stored preference, the editor already open,
        // and the state in which the next window starts.
        wrap->trigger();
        QVERIFY(!OB::Preferences::wrapLinesInTextView.value());
        QCOMPARE(editorOf(*window)->lineWrapMode(), QPlainTextEdit::NoWrap);
        auto other = openWindow(treeFile(QStringLiteral("a.txt")));
        QCOMPARE(editorOf(*other)->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(!findAction(*other, QStringLiteral("Wrap lines"))->isChecked());
    }

    void look_data()
    {
        // The columns for the look come first, because newLookRow fills them and hands back the
        // row for the kind to be appended. Three looks with five kinds make fifteen rows.
        OB::Test::addLookColumns();
        QTest::addColumn<QString>("kind");
        for (const OB::Test::Look& look : {OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}) {
            for (const char* kind : {"text", "hex", "latin1", "latin1 edited", "cut"})
                OB::Test::newLookRow(QStringLiteral("%1, %2").arg(QLatin1String(kind), QLatin1String(look.tag)), look)
                    << QString::fromLatin1(kind);
        }
    }

    // Builds one C source in the state that the kind names, takes a picture of the window, and
    // checks that no widget lies outside it. The name look used below for the row's settings comes
    // from the macro.
    void look()
    {
        QFETCH(QString, kind);
        OB_TAKE_LOOK();
        // The Latin-1 source opens read-only, with a line saying why; the cut
        // one with two.
        const QByteArray e = kind.startsWith(QLatin1String("latin1")) || kind == QLatin1String("cut") ? "\xe9"
                                                                                                      : "\xc3\xa9";
        QByteArray source = "#include <stdio.h>\n\nint main(void)\n{\n    printf(\"h" + e + "llo\\n\");\n"
                            "    return 0;\n}\n";
        // Each added line has 67 bytes: 3 to open the comment, 60 dashes and 4 to close it with
        // the line end. Every byte is one character in Latin-1, so passing the limit in bytes
        // passes it in characters too.
        while (kind == QLatin1String("cut") && source.size() <= OB::TextEditor::maxLoadedCharacters)
            source += "/* " + QByteArray(60, '-') + " */\n";
        QVERIFY(m_tree->makeFile(QStringLiteral("view.c"), source));
        // Only the cut kind raises a message on opening. For the others no answer is set, so the
        // wait below has nothing to wait for.
        ModalAnswerer answerer;
        if (kind == QLatin1String("cut"))
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        auto window = openWindow(treeFile(QStringLiteral("view.c")));
        QVERIFY(window);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (kind == QLatin1String("latin1 edited"))
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("editAnyway")), Qt::LeftButton);
        if (kind == QLatin1String("hex"))
            findAction(*window, QStringLiteral("View as binary file"))->trigger();
        else if (kind == QLatin1String("text"))
            window->useSearch({QStringLiteral("return"), false, false, false});
        // A view added to the shown window shows once the events ran.
        QTRY_VERIFY(window->currentView()->isVisible());
        // Layout requests are posted as events. Delivering them now settles the positions before
        // the picture is taken and the widgets are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(window->grab(), QStringLiteral("fileviewer-") + kind, look));
        QCOMPARE(OB::Test::widgetsOutside(*window), QStringList());
    }
};

// Supplies the main function for the test class. The moc file has to be included after it because
// the class with Q_OBJECT is declared in this source and not in a header.
OB_GUI_TEST_MAIN(FileViewerWindowTest)

#include "tst_fileviewerwindow.moc"
