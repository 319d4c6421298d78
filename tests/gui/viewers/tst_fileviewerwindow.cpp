#include "gui/viewers/fileviewerwindow.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/commands.h"
#include "core/services/corepreferences.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/preferences.h"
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
#include "treeguitest.h"

#include <QFileInfo>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTextBlock>

using OB::FileViewerWindow;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

QAction* findAction(const QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList visibleLabelTexts(const QWidget& window)
{
    QStringList texts;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

}

class FileViewerWindowTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:

    Path treeFile(const QString& relative) const { return Path::fromString(m_tree->path(relative), false); }

    static std::unique_ptr<FileViewerWindow> openWindow(const Path& file)
    {
        auto window = std::make_unique<FileViewerWindow>();
        window->resize(800, 500);
        window->show();
        if (!window->openFile(file))
            return nullptr;
        return window;
    }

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
        QTest::newRow("binary") << QByteArray("data.bin") << QByteArray("\x7f" "ELF\0\0\1\2\3\4", 10) << false;
        QTest::newRow("empty file of a binary type") << QByteArray("empty.png") << QByteArray() << true;
        QTest::newRow("name with a newline") << QByteArray("two\nlines.txt") << QByteArray("x\n") << true;
        QTest::newRow("name that is not UTF-8") << QByteArray("caf\xe9.txt") << QByteArray("caf\xc3\xa9\n") << true;
    }

    void choosesTheViewByContent()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, text);
        QVERIFY(m_tree->makeFileRaw(name, content));
        const Path file = treeFile(OB::FileNameCodec::decode(name));
        auto window = openWindow(file);
        QVERIFY(window);
        QCOMPARE(window->filePath(), file);
        QCOMPARE(window->isTextMode(), text);
        QVERIFY(window->windowTitle().startsWith(OB::FileNameCodec::displayText(file.toFormattedPath()) +
                                                 QStringLiteral(" - File viewer - ")));
        const QStringList labels = visibleLabelTexts(*window);
        QVERIFY2(labels.contains(QStringLiteral("Size: %1").arg(OB::CorePreferences::formatSize(content.size()))),
                 qPrintable(labels.join('|')));
        if (text) {
            OB::TextEditor* editor = editorOf(*window);
            QVERIFY(editor);
            QCOMPARE(editor->toPlainText().toUtf8(), content);
            QVERIFY(labels.contains(QStringLiteral("Line: 1/%1").arg(editor->document()->blockCount())));
        } else {
            auto* hex = qobject_cast<OB::HexView*>(window->currentView());
            QVERIFY(hex);
            QCOMPARE(hex->data(), content);
            QVERIFY(!labels.join('|').contains(QStringLiteral("Line:")));
        }
        const QStringList textOnly{"Save", "Undo", "Redo", "Find and replace", "Wrap lines", "Go to line"};
        for (const QString& entry : textOnly) {
            QAction* action = findAction(*window, entry);
            QVERIFY2(action, qPrintable(entry));
            if (!text || entry == QStringLiteral("Save") || entry == QStringLiteral("Undo") ||
                entry == QStringLiteral("Redo"))
                QCOMPARE(action->isEnabled(), text && entry == QStringLiteral("Save"));
            else
                QVERIFY2(action->isEnabled(), qPrintable(entry));
        }
    }

    void showsAFileInsideAnArchive()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("src/inner.txt"), "from the archive\n"));
        const QString archive = m_tree->path(QStringLiteral("a.zip"));
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", archive, "inner.txt"}, m_tree->path(QStringLiteral("src"))), 0);
        const Path member = Path::archiveRoot(treeFile(QStringLiteral("a.zip"))).childFile(QStringLiteral("inner.txt"));
        auto window = openWindow(member);
        QVERIFY(window);
        QCOMPARE(window->filePath(), member);
        QVERIFY(window->isTextMode());
        QCOMPARE(editorOf(*window)->toPlainText(), QStringLiteral("from the archive\n"));
        const Path copy = window->fileWatcher().fileInfo().path;
        QVERIFY(!copy.isArchived());
        window.reset();
        QVERIFY(!OB::FileSystem::exists(copy.toString()));
    }

    void missingFileIsRefusedWithAMessage()
    {
        auto window = std::make_unique<FileViewerWindow>();
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QVERIFY(!window->openFile(treeFile(QStringLiteral("gone.txt"))));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("File does not exist."));
    }

    void switchingTheViewDropsEdits()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "abc"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        QPointer<OB::TextEditor> first = editorOf(*window);
        QTest::keyClicks(first, QStringLiteral("xyz"));
        QVERIFY(window->isWindowModified());
        QAction* toBinary = findAction(*window, QStringLiteral("View as binary file"));
        QVERIFY(toBinary);
        toBinary->trigger();
        QVERIFY(!first);
        QVERIFY(!window->isTextMode());
        QCOMPARE(qobject_cast<OB::HexView*>(window->currentView())->data(), QByteArray("abc"));
        QCOMPARE(toBinary->text(), QStringLiteral("View as text file"));
        QVERIFY(!findAction(*window, QStringLiteral("Find next"))->isEnabled());
        toBinary->trigger();
        OB::TextEditor* second = editorOf(*window);
        QVERIFY(second);
        QCOMPARE(second->toPlainText(), QStringLiteral("abc"));
        QVERIFY(!second->document()->isUndoAvailable());
        QVERIFY(!window->isWindowModified());
    }

    void savesAsUtf8AndTakesItsOwnWrite()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "old"));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        OB::TextEditor* editor = editorOf(*window);
        QAction* save = findAction(*window, QStringLiteral("Save"));
        QVERIFY(save->isEnabled());
        editor->selectAll();
        editor->textCursor().insertText(QStringLiteral("grüß"));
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
        QVERIFY(editor->document()->isModified());
        // The disk had no room for the new text, and the old one is whole.
        QCOMPARE(OB::Test::readFile(name), QByteArray("small"));
    }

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
        QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1500000000));
        auto window = openWindow(treeFile(QStringLiteral("a.txt")));
        QVERIFY(window);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("Yes")));
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one two"));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("The file has been changed. Do you want to reload the file?"));
        QTRY_COMPARE(editorOf(*window)->toPlainText(), QStringLiteral("one two"));
        QCOMPARE(window->fileWatcher().fileInfo().size, 7);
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
        cursor.setPosition(5);
        editor->setTextCursor(cursor);
        ModalAnswerer answerer;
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
        window->useSearch({QStringLiteral("BETA"), false, false, false});
        OB::TextEditor* editor = editorOf(*window);
        QVERIFY(window->findBar()->isVisible());
        QCOMPARE(window->findBar()->searchBox()->currentText(), QStringLiteral("BETA"));
        QCOMPARE(editor->textCursor().selectionStart(), 6);
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("beta"));
        QVERIFY(findAction(*window, QStringLiteral("Find and replace"))->isChecked());
    }

    void userCommandKeysRunOnTheFile()
    {
        const OB::Test::CommandRecorder recorder(QStringLiteral("viewer keys"));
        OB::Commands::append(recorder.command(QKeySequence(Qt::ALT | Qt::Key_2)));
        QVERIFY(m_tree->makeFile(QStringLiteral("data.bin"), QByteArray("\0\1\2\3", 4)));
        const Path file = treeFile(QStringLiteral("data.bin"));
        auto window = openWindow(file);
        QVERIFY(window);
        // Another key is no command.
        QTest::keyClick(window->currentView(), Qt::Key_3, Qt::AltModifier);
        QTest::keyClick(window->currentView(), Qt::Key_2, Qt::AltModifier);
        QVERIFY(recorder.settlesAt(1));
        QCOMPARE(recorder.runs().value(0).item, file.toString());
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
        wrap->trigger();
        QVERIFY(!OB::Preferences::wrapLinesInTextView.value());
        QCOMPARE(editorOf(*window)->lineWrapMode(), QPlainTextEdit::NoWrap);
        auto other = openWindow(treeFile(QStringLiteral("a.txt")));
        QCOMPARE(editorOf(*other)->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(!findAction(*other, QStringLiteral("Wrap lines"))->isChecked());
    }

    void look_data()
    {
        OB::Test::addLookColumns();
        QTest::addColumn<bool>("text");
        for (const OB::Test::Look& look : {OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}) {
            OB::Test::newLookRow(QStringLiteral("text, %1").arg(QLatin1String(look.tag)), look) << true;
            OB::Test::newLookRow(QStringLiteral("hex, %1").arg(QLatin1String(look.tag)), look) << false;
        }
    }

    void look()
    {
        QFETCH(bool, text);
        OB_TAKE_LOOK();
        QVERIFY(m_tree->makeFile(QStringLiteral("view.c"),
                                 "#include <stdio.h>\n\nint main(void)\n{\n    printf(\"h\\xe9llo\\n\");\n"
                                 "    return 0;\n}\n"));
        auto window = openWindow(treeFile(QStringLiteral("view.c")));
        QVERIFY(window);
        if (!text)
            findAction(*window, QStringLiteral("View as binary file"))->trigger();
        else
            window->useSearch({QStringLiteral("return"), false, false, false});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(window->grab(), QStringLiteral("fileviewer-") + (text ? "text" : "hex"), look));
    }
};

OB_GUI_TEST_MAIN(FileViewerWindowTest)

#include "tst_fileviewerwindow.moc"
