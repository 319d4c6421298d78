/*
 * Exercises the navigation, path-parsing and name-checking calls of Operations against real files
 * and folders. The fixture builds a small tree, and a test that needs a main window with a panel
 * asks activePanel(), which builds both on first use and points the panel at the tree's root.
 * Where a message box is expected, the test queues the button to press on a ModalAnswerer before
 * making the call, then waits for it and compares the text it saw. Tests of failing calls also
 * check that the panel stayed where it was.
 */
#include "core/paths/filesystem.h"
#include "core/services/bookmarks.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistpanel.h"

#include "fakemainwindow.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "temptree.h"

using OB::Operations;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

// Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once per row, so a
// column name in QFETCH must match the one given to addColumn.
class TestNavigation : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;
    // Both this and m_panel stay null until activePanel() is called, so tests that never call it
    // run without the fixture's window.
    std::unique_ptr<OB::MainWindow> m_window;
    std::unique_ptr<OB::DirListPanel> m_panel;

    QString file(const QString& name) const { return m_dir->path(name); }
    // The empty name means the tree's root here, unlike in itemPath(), where it means the null
    // path. Rows that leave a folder column empty rely on this.
    Path dirPath(const QString& name) const { return Path::fromString(name.isEmpty() ? m_dir->root() : file(name), true); }
    Path filePath(const QString& name) const { return Path::fromString(file(name), false); }
    // Texts ending in "/" are folders; the empty text is the null path.
    Path itemPath(QString text) const
    {
        if (text.isEmpty())
            return Path();
        // The slash only carries the folder flag and is cut off before the path is built:
        // "docs/deep/" becomes "docs/deep" with folder true, while "docs/b.txt" is kept whole with
        // folder false.
        const bool folder = text.endsWith('/');
        if (folder)
            text.chop(1);
        return Path::fromString(file(text), folder);
    }

    // The active panel of the main window, showing the fixture's root.
    OB::DirListPanel* activePanel()
    {
        // A null m_panel marks the first call; later calls in the same test return the same panel.
        // If the root can't be shown the result is null, which callers catch with QVERIFY before
        // using m_panel.
        if (!m_panel) {
            m_window = std::make_unique<OB::MainWindow>();
            m_panel = std::make_unique<OB::DirListPanel>(nullptr, nullptr);
            m_panel->resize(640, 400);
            m_panel->show();
            // Only a raw pointer is handed over. The panel has no parent and stays owned by
            // m_panel, so it has to outlive the window's use of it.
            OB::Test::FakeMainWindow::setPanels(m_panel.get(), nullptr);
            if (!m_panel->listView()->goToDir(dirPath(QString())))
                return nullptr;
        }
        return m_panel.get();
    }
    static OB::Bookmarks* bookmarks() { return OB::CoreObjects::bookmarks(); }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_dir->makeDir("docs"));
        QVERIFY(m_dir->makeFile("a.txt", "a"));
        // The folders docs/deep and docs/deep/inner are not made separately, so this counts on
        // makeFile() to create missing parents. Several rows navigate into them.
        QVERIFY(m_dir->makeFile("docs/deep/inner/x.txt", "x"));
        QVERIFY(m_dir->makeFile("docs/b.txt", "b"));
    }

    void cleanupFunction() override
    {
        // The window goes first, so it never answers with a deleted panel.
        m_window.reset();
        m_panel.reset();
        m_dir.reset();
    }

private slots:
    void bookmarkIsFoundIgnoringCase()
    {
        bookmarks()->addBookmark({QStringLiteral("Docs"), Path::fromString(file("docs"), true), {}});
        QVERIFY(activePanel());
        ModalAnswerer answerer;
        // Every letter differs in case from the stored "Docs", so an exact comparison would find
        // nothing. No answer is queued, because a bookmark whose folder exists should raise no
        // question.
        Operations::goToBookmark(QStringLiteral("dOCS"), nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(m_panel->currentDir(), dirPath("docs"));
    }

    void vanishedBookmarkAsksToRemoveIt_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("yes") << "old" << "gone" << "Yes" << false;
        QTest::newRow("no") << "old" << "gone" << "No" << true;
        // Names that look like HTML must appear literally in the question; the richText check in
        // the test belongs to this row above all.
        QTest::newRow("markup in the names") << "<br>old" << "<b>gone</b>" << "No" << true;
    }

    void vanishedBookmarkAsksToRemoveIt()
    {
        QFETCH(QString, folderName);
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        QVERIFY(m_dir->makeDir(folderName));
        const Path folder = Path::fromString(file(folderName), true);
        bookmarks()->addBookmark({name, folder, {}});
        // The folder exists when it is bookmarked and is gone when the bookmark is used. The Path
        // value is kept, since it is later needed to look the bookmark up.
        QVERIFY(OB::FileSystem::removeDir(folder));

        QVERIFY(activePanel());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(answer));
        Operations::goToBookmark(name, nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Bookmarked folder \"%1\" does not exist.\n\nRemove bookmark \"%2\"?")
                     .arg(file(folderName), name));
        QVERIFY(!answerer.seen().first().richText);
        // A negative index means the bookmark was not found. After "Yes" it must be gone, after
        // "No" it must still be there, and in both cases the panel stays at the root.
        QCOMPARE(bookmarks()->findIndexByPath(folder) >= 0, kept);
        QCOMPARE(m_panel->currentDir(), dirPath(QString()));
    }

    void driveMustBeAFolder_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("available");
        // ROOT is a placeholder that the test body replaces with the real root of the tree.
        QTest::newRow("mounted") << "ROOT/docs" << true;
        QTest::newRow("gone") << "ROOT/usb" << false;
        // The test passes this path with the folder flag set, so the refusal has to come from
        // looking at the disk, where a.txt is a plain file.
        QTest::newRow("a file") << "ROOT/a.txt" << false;
    }

    void driveMustBeAFolder()
    {
        QFETCH(QString, root);
        QFETCH(bool, available);
        root.replace("ROOT", m_dir->root());
        QVERIFY(activePanel());
        ModalAnswerer answerer;
        if (!available)
            answerer.answer(ModalAnswer::button("OK"));
        Operations::goToDrive(Path::fromString(root, true), nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // A refused drive must leave the panel at the root, where activePanel() put it.
        QCOMPARE(m_panel->currentDir(), available ? Path::fromString(root, true) : dirPath(QString()));
        if (!available)
            QCOMPARE(answerer.seen().first().text, QStringLiteral("Drive \"%1\" is not available.").arg(root));
    }

    void goingToPlacesMovesThePanel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("current");
        // An empty "current" column means the current item is not checked, as the panel's choice
        // on entering a folder is not part of this test.
        QTest::newRow("path of a folder") << "path" << "docs/deep/" << "docs/deep" << "";
        QTest::newRow("path of a file") << "path" << "docs/b.txt" << "docs" << "docs/b.txt";
        QTest::newRow("path in a given panel") << "given panel" << "docs/" << "docs" << "";
        QTest::newRow("item") << "item" << "docs/deep/inner/x.txt" << "docs/deep/inner" << "docs/deep/inner/x.txt";
        // Here goToItem() differs from goToPath(): for docs/deep/ the latter enters the folder,
        // while this one shows its parent docs and makes deep the current item.
        QTest::newRow("folder as an item") << "item" << "docs/deep/" << "docs" << "docs/deep/";
    }

    void goingToPlacesMovesThePanel()
    {
        QFETCH(QString, how);
        QFETCH(QString, target);
        QFETCH(QString, dir);
        QFETCH(QString, current);
        OB::DirListPanel* active = activePanel();
        QVERIFY(active);
        // A second panel the window knows nothing about. It is the explicit target in the "given
        // panel" row and the bystander in the others.
        OB::DirListPanel other(nullptr, nullptr);
        QVERIFY(other.listView()->goToDir(dirPath(QString())));
        if (how == "item")
            Operations::goToItem(itemPath(target));
        else
            Operations::goToPath(itemPath(target), how == "given panel" ? &other : nullptr);
        // Exactly one panel may move. With "given panel" the target docs/ must open in other while
        // the active panel stays at the root; otherwise the roles are swapped.
        OB::DirListPanel* moved = how == "given panel" ? &other : active;
        OB::DirListPanel* kept = how == "given panel" ? active : &other;
        QCOMPARE(moved->currentDir(), dirPath(dir));
        if (!current.isEmpty())
            QCOMPARE(moved->currentPath(), itemPath(current));
        QCOMPARE(kept->currentDir(), dirPath(QString()));
    }

    // Before the workspace exists nothing is called on a missing panel.
    void withoutAnActivePanelNothingMoves()
    {
        // A panel of no window stays where it is.
        OB::DirListPanel panel(nullptr, nullptr);
        QVERIFY(panel.listView()->goToDir(dirPath(QString())));
        // Putting the panel on a known item lets unmoved() notice a change of the current item as
        // well as a change of folder.
        panel.listView()->goToItem(filePath("a.txt"), OB::ListView::ScrollToCenter);
        QCOMPARE(panel.currentPath(), filePath("a.txt"));
        const auto unmoved = [&] {
            return panel.currentDir() == dirPath(QString()) && panel.currentPath() == filePath("a.txt");
        };

        // The same three calls run twice: first before this test creates a main window, then with
        // a window that has no active panel. Both states must be tolerated without a crash.
        Operations::goToPath(dirPath("docs"), nullptr);
        Operations::goToItem(filePath("docs/b.txt"));
        Operations::activatePath(filePath("docs/b.txt"));
        QVERIFY(unmoved());
        OB::MainWindow window;
        Operations::goToPath(dirPath("docs"), nullptr);
        Operations::goToItem(filePath("docs/b.txt"));
        Operations::activatePath(filePath("docs/b.txt"));
        QVERIFY(!window.activePanel());
        QVERIFY(unmoved());
        // Nothing moved, so the window was not brought up either.
        QVERIFY(!window.isVisible());
        QVERIFY(!(window.windowState() & Qt::WindowActive));
    }

    void activatePathWalksUpToTheShownFolder_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("current");   // empty: unchanged
        QTest::newRow("in the shown folder") << "docs" << "docs/b.txt" << "docs/b.txt";
        QTest::newRow("a folder in the shown folder") << "" << "docs/" << "docs/";
        // Climbing from x.txt passes inner and deep and reaches docs, the first ancestor lying
        // directly in the shown root, so docs becomes current. With docs shown instead, as in the
        // next row, the climb ends at docs/deep.
        QTest::newRow("deep below") << "" << "docs/deep/inner/x.txt" << "docs/";
        QTest::newRow("one level below") << "docs" << "docs/deep/inner/x.txt" << "docs/deep/";
        // No ancestor of a.txt lies in docs/deep, so the current item stays. The shown folder
        // itself is not one of its own items either, and a null path has nothing to climb.
        QTest::newRow("elsewhere") << "docs/deep" << "a.txt" << "";
        QTest::newRow("the shown folder itself") << "docs" << "docs/" << "";
        QTest::newRow("null") << "docs" << "" << "";
    }

    void activatePathWalksUpToTheShownFolder()
    {
        QFETCH(QString, shown);
        QFETCH(QString, made);
        QFETCH(QString, current);
        OB::DirListPanel* panel = activePanel();
        QVERIFY(panel);
        QVERIFY(panel->listView()->goToDir(dirPath(shown)));
        // Taken after goToDir(), because entering a folder can change the current item; rows with
        // an empty "current" compare against this.
        const Path before = panel->currentPath();
        Operations::activatePath(itemPath(made));
        QCOMPARE(panel->currentDir(), dirPath(shown));
        QCOMPARE(panel->currentPath(), current.isEmpty() ? before : itemPath(current));
    }

    void searchLocationsAreParsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty text") << "" << QStringList{"/"} << "";
        // Separators alone give an empty list without a warning, whereas a wholly empty text gives
        // the file system root.
        QTest::newRow("only separators") << ";;" << QStringList() << "";
        // Order and duplicates are kept, and a plain file is accepted as a location.
        QTest::newRow("two folders") << "ROOT/docs;ROOT/a.txt;ROOT/docs" << QStringList{"ROOT/docs", "ROOT/a.txt", "ROOT/docs"}
                                     << "";
        QTest::newRow("quoted and blank") << " \"ROOT/docs\" ;" << QStringList{"ROOT/docs"} << "";
        // One missing path discards the whole result, so the list is empty even though ROOT/docs
        // exists.
        QTest::newRow("second missing") << "ROOT/docs;ROOT/missing" << QStringList()
                                        << "Path \"ROOT/missing\" does not exist.";
    }

    void searchLocationsAreParsed()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QString, warning);
        text.replace("ROOT", m_dir->root());
        expected.replaceInStrings("ROOT", m_dir->root());
        ModalAnswerer answerer;
        if (!warning.isEmpty())
            answerer.answer(ModalAnswer::button("OK"));
        const OB::Paths paths = Operations::parseAndValidatePaths(text, nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QStringList got;
        for (const Path& path : paths)
            got.append(path.toString());
        QCOMPARE(got, expected);
        if (!warning.isEmpty()) {
            QCOMPARE(answerer.seen().first().title, QStringLiteral("Ombrix"));
            QCOMPARE(answerer.seen().first().text, warning.replace("ROOT", m_dir->root()));
        }
    }

    void namesAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pattern");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "a.txt" << false << "";
        QTest::newRow("pattern") << "*.bak" << true << "";
        // The asterisk is allowed only when the name is a pattern, as the row before shows; the
        // colon below is refused even in a pattern.
        QTest::newRow("star outside a pattern") << "*.bak" << false << "Name contains invalid character \"*\".";
        QTest::newRow("colon") << "a:b" << true << "Name contains invalid character \":\".";
        QTest::newRow("angle bracket") << "<b>" << false << "Name contains invalid character \"<\".";
    }

    void namesAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(bool, pattern);
        QFETCH(QString, message);
        QWidget parent;
        ModalAnswerer answerer;
        if (!message.isEmpty())
            answerer.answer(ModalAnswer::button("OK"));
        // An empty message column means the name is valid, so the expected result is true exactly
        // when no box is due.
        QCOMPARE(Operations::checkValidName(name, pattern, &parent), message.isEmpty());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (!message.isEmpty())
            QCOMPARE(answerer.seen().first().text, message);
    }

    void pastedTextIsCleanedBeforeParsing()
    {
        QVERIFY(m_dir->makeFile("line\nbreak", "x"));
        // Leading blanks, the surrounding quotes and the trailing line break must all go, leaving
        // just the path of a.txt.
        QCOMPARE(Operations::getPathInfoFromStr("  \"" + file("a.txt") + "\"\r\n", nullptr).path.toString(),
                 file("a.txt"));
        // Text naming something that does not exist yields a null path.
        QVERIFY(Operations::getPathInfoFromStr(file("gone"), nullptr).path.isNull());
        QCOMPARE(Operations::getPathInfo(Path::fromString(file("docs"), true), nullptr).path.toString(),
                 file("docs"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc include that follows must stay, or its
// meta-object code is missing and the build fails.
OB_GUI_TEST_MAIN(TestNavigation)

#include "tst_navigation.moc"
