/*
 * Checks what PathLineEdit and DirPathLineEdit make of keys, set texts and pasted text. Both
 * follow the same rule for Space, so one table runs over the two kinds. They differ on confirming:
 * PathLineEdit sends a Path built from its text, while DirPathLineEdit sends the text unchanged.
 * The edits run against one recent folder and one bookmark, and since these are different folders,
 * the rows of the popup tell which source was listed.
 */
#include "gui/app/mainwindow.h"
#include "gui/foundation/helpmanager.h"
#include "gui/operations/pathcompleter.h"
#include "gui/operations/pathlineedit.h"
#include "gui/panel/dirpathlineedit.h"

#include "fakemainwindow.h"
#include "guitestmain.h"
#include "pathcompletiontesting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <memory>

using namespace OB;
using namespace OB::Test;

class TestPathLineEdit : public GuiTest
{
    Q_OBJECT

protected:
    void initFunction() override
    {
        m_window = std::make_unique<MainWindow>();
        clearBookmarks();
        setDrives({});
        // The recent folder and the bookmark must stay different, because spaceRule recognises the
        // history by /tmp/ being the only row.
        addUsedDirs({QStringLiteral("/tmp")});
        addBookmark(QStringLiteral("B"), QStringLiteral("/usr"));
    }

    void cleanupFunction() override
    {
        m_window.reset();
    }

private slots:
    void spaceRule_data()
    {
        QTest::addColumn<bool>("dirEdit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<bool>("historyPreferred");
        for (const bool dirEdit : {false, true}) {
            const char* kind = dirEdit ? "dir edit: " : "path edit: ";
            // Space has three outcomes. In an empty edit it turns the history preference on and
            // types nothing; with all text selected it clears the text and leaves the preference;
            // otherwise it types a blank.
            QTest::addRow("%sempty toggles", kind) << dirEdit << "" << false << "" << true;
            QTest::addRow("%sall selected clears", kind) << dirEdit << "/tmp" << true << "" << false;
            QTest::addRow("%stypes a blank", kind) << dirEdit << "/tmp" << false << "/tmp " << false;
        }
    }

    void spaceRule()
    {
        QFETCH(bool, dirEdit);
        QFETCH(QString, text);
        QFETCH(bool, selectAll);
        QFETCH(QString, expectedText);
        QFETCH(bool, historyPreferred);
        // The edit is held as a plain QLineEdit so that both kinds share the checks. The completer
        // is fetched beforehand through the concrete type, which returns it as a PathCompleter.
        std::unique_ptr<QLineEdit> edit;
        PathCompleter* completer;
        if (dirEdit) {
            auto* e = new DirPathLineEdit(nullptr);
            completer = e->completer();
            edit.reset(e);
        } else {
            auto* e = new PathLineEdit(nullptr);
            completer = e->completer();
            edit.reset(e);
        }
        // Taken before the key is sent, since the placeholder is expected to change exactly when
        // the history becomes preferred.
        const QString placeholder = edit->placeholderText();
        edit->setText(text);
        if (selectAll)
            edit->selectAll();
        QTest::keyClick(edit.get(), Qt::Key_Space);
        QCOMPARE(edit->text(), expectedText);
        QCOMPARE(completer->isHistoryPreferred(), historyPreferred);
        QCOMPARE(edit->placeholderText() != placeholder, historyPreferred);
        // A blank typed into a text is the one case in which the popup is not checked.
        if (text.isEmpty() || selectAll) {
            QVERIFY(completer->popup()->isVisible());
            // The popup lists what the preference gives for an empty text.
            QCOMPARE(completionPaths(*completer->model()) == QStringList{QStringLiteral("/tmp/")}, historyPreferred);
        }
    }

    void path_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptFiles");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isDir");
        // What the path becomes depends on acceptFiles, not on the disk or a separator at the end.
        // /tmp is a folder, yet with files accepted it gives a file path, and /tmp/ loses its
        // separator.
        QTest::newRow("folder") << "/tmp" << false << "/tmp/" << true;
        QTest::newRow("folder with separator") << "/tmp/" << false << "/tmp/" << true;
        QTest::newRow("file") << "/tmp" << true << "/tmp" << false;
        QTest::newRow("file with separator") << "/tmp/" << true << "/tmp" << false;
        // An empty text gives a null path, which is neither a folder nor the root.
        QTest::newRow("empty") << "" << false << "" << false;
    }

    void path()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptFiles);
        QFETCH(QString, expected);
        QFETCH(bool, isDir);
        PathLineEdit edit(nullptr);
        edit.setAcceptFiles(acceptFiles);
        edit.setText(text);
        QCOMPARE(edit.path().asString(), expected);
        QCOMPARE(edit.path().isDir(), isDir);
        QCOMPARE(edit.path().isNull(), text.isEmpty());
    }

    void pastedLineFeedsBecomeSemicolons()
    {
        PathLineEdit edit(nullptr);
        // Two paths on separate lines must end up in the single line edit as one list joined by a
        // semicolon.
        QGuiApplication::clipboard()->setText(QStringLiteral("/tmp\n/usr"));
        edit.paste();
        QCOMPARE(edit.originalText(), QStringLiteral("/tmp;/usr"));
    }

    void confirmAndCancel()
    {
        PathLineEdit edit(nullptr);
        QSignalSpy confirmed(&edit, &PathLineEdit::confirmed);
        QSignalSpy canceled(&edit, &PathLineEdit::canceled);
        edit.setText(QStringLiteral("/tmp"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Escape);
        // Both counts are read after both keys, so this also shows that Escape does not confirm
        // and Return does not cancel.
        QCOMPARE(confirmed.size(), 1);
        // The typed text has no separator at the end, but the signal carries a folder path.
        QCOMPARE(confirmed.at(0).at(0).value<Path>(), dirPath(QStringLiteral("/tmp")));
        QCOMPARE(canceled.size(), 1);
    }

    void dirEditSendsRawText()
    {
        DirPathLineEdit edit(nullptr);
        QCOMPARE(HelpManager::findContext(&edit), QStringLiteral("edit_path"));
        QSignalSpy confirmed(&edit, &DirPathLineEdit::confirmed);
        QSignalSpy canceled(&edit, &DirPathLineEdit::canceled);
        // The blanks in front, the tilde and the line feed must all arrive as they are; the edit
        // neither trims nor expands the text, so that is left to the receiver.
        edit.setText(QStringLiteral("  ~/x\n"));
        QTest::keyClick(&edit, Qt::Key_Enter);
        QTest::keyClick(&edit, Qt::Key_Escape);
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed.at(0).at(0).toString(), QStringLiteral("  ~/x\n"));
        QCOMPARE(canceled.size(), 1);
    }

private:
    std::unique_ptr<MainWindow> m_window;
};

OB_GUI_TEST_MAIN(TestPathLineEdit)
#include "tst_pathlineedit.moc"
