/*
 * Checks which rows the completer model builds for a text, in what order and at what time. Most
 * tests call completeNow and compare completionPaths with the rows they expect; the tests about
 * timing call updateCompletion themselves and watch completionArrived, since a folder is listed in
 * the background. Relative texts and plain terms depend on the current folder, which initFunction
 * sets to the root of the temporary tree. Bookmarks, drives and recent folders are state outside
 * the model, so a test fills them before it asks for a completion.
 */
#include "core/paths/filesystem.h"
#include "core/services/corepreferences.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/pathcompletermodel.h"

#include "fakemainwindow.h"
#include "guitestmain.h"
#include "pathcompletiontesting.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QDir>
#include <QSignalSpy>

#include <memory>

using namespace OB;
using namespace OB::Test;

class TestPathCompleterModel : public OB::Test::TreeGuiTest
{
    Q_OBJECT

protected:
    void initFunction() override
    {
        m_window = std::make_unique<MainWindow>();
        TreeGuiTest::initFunction();
        // Several names hold characters that also mean something in a typed text, such as the
        // asterisk, the tilde and the line feed. They check that a folder with such a name can
        // still be found.
        for (const char* dir : {"sub/local", "sub/blob", "sub/.hidden", "sub/other", "sub/R&D", "sub/st*r",
                                "sub/~tilde", "sub/new\nline", "Documents", "undocumented", "media/usb"})
            QVERIFY(m_tree->makeDir(QString::fromUtf8(dir)));
        // The file matches the text lo but must not become a row, because the models here complete
        // folders only. The archive logs.zip does become one, as it can be entered like a folder.
        QVERIFY(m_tree->makeFile(QStringLiteral("sub/lo.txt")));
        QVERIFY(m_tree->makeFile(QStringLiteral("sub/logs.zip")));
        QVERIFY(m_tree->makeFile(QStringLiteral("sub/.old.zip")));
        // Without this, bookmarks and drives from elsewhere could add rows that the exact
        // comparisons do not expect.
        clearBookmarks();
        setDrives({});
        FakeMainWindow::setCurrentDir(dirPath(m_tree->root()));
    }

    void cleanupFunction() override
    {
        // The current folder lies inside the tree, so it is cleared before the window and the tree
        // go away.
        FakeMainWindow::setCurrentDir(Path());
        m_window.reset();
        TreeGuiTest::cleanupFunction();
    }

    // Gives the path as a folder row shows it, with a separator at the end: tmp("sub") is the
    // tree's root followed by /sub/, and an empty argument gives the root itself.
    QString tmp(const QString& rel = QString()) const
    {
        return rel.isEmpty() ? m_tree->root() + QLatin1Char('/') : m_tree->path(rel) + QLatin1Char('/');
    }

    // The child folders of a folder in listing order, as completion rows.
    QStringList listedDirs(const QString& rel, const std::function<bool(const QString&)>& take) const
    {
        // The order is taken from the file system listing instead of being written into the tests,
        // so they hold whatever order the listing has.
        QStringList rows;
        for (const PathInfo& info : FileSystem::getChildPathInfos(dirPath(m_tree->path(rel)))) {
            if (info.path.isDir() && take(info.path.name()))
                rows << info.path.asString();
        }
        return rows;
    }

private slots:
    void specialTexts()
    {
        PathCompleterModel model(PathCompletionScope::Dirs, false, nullptr);
        completeNow(model, QStringLiteral("~"), false);
        QCOMPARE(completionPaths(model), QStringList{QDir::homePath() + QLatin1Char('/')});

        // With sub as the current folder, a single dot must give sub and two dots the root of the
        // tree.
        FakeMainWindow::setCurrentDir(dirPath(m_tree->path(QStringLiteral("sub"))));
        completeNow(model, QStringLiteral("."), false);
        QCOMPARE(completionPaths(model), QStringList{tmp(QStringLiteral("sub"))});
        completeNow(model, QStringLiteral(".."), false);
        QCOMPARE(completionPaths(model), QStringList{tmp()});
        // The folder part is resolved first: up to the root and down into sub. Only loc is left to
        // match, which fits local but not blob.
        completeNow(model, QStringLiteral("../sub/loc"), false);
        QCOMPARE(completionPaths(model), QStringList{tmp(QStringLiteral("sub/local"))});
        completeNow(model, QStringLiteral("./loc"), false);
        QCOMPARE(completionPaths(model), QStringList{tmp(QStringLiteral("sub/local"))});

        QVERIFY(m_tree->makeDir(QStringLiteral("home-child")));
        // After the separator the children of the home folder may follow, and they differ between
        // machines, so only the first row is compared.
        completeNow(model, QStringLiteral("~/"), false);
        QCOMPARE(model.path(0).asString(), QDir::homePath() + QLatin1Char('/'));

        // The root has no parent, so two dots name no folder there. The text ../tmp gives no rows
        // either; it is not read as /tmp.
        FakeMainWindow::setCurrentDir(Path::root());
        completeNow(model, QStringLiteral(".."), false);
        QCOMPARE(model.rowCount(), 0);
        completeNow(model, QStringLiteral("../tmp"), false);
        QCOMPARE(model.rowCount(), 0);
    }

    void pathCompletion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");   // child folders expected, in listing order
        QTest::addColumn<QStringList>("archives");

        // The name part may match anywhere: lo starts local and logs.zip and sits inside blob. The
        // file lo.txt stays out.
        QTest::newRow("name part") << "sub/lo" << QStringList{"local", "blob"} << QStringList{"logs.zip"};
        // The asterisk at the end ties the match to the start of the name, so blob drops out while
        // local and logs.zip stay.
        QTest::newRow("prefix") << "sub/lo*" << QStringList{"local"} << QStringList{"logs.zip"};
        // Both words must occur in the name: local holds lo and ca, while blob and logs.zip have
        // no ca.
        QTest::newRow("two words") << "sub/lo ca" << QStringList{"local"} << QStringList{};
        QTest::newRow("ampersand") << "sub/R&" << QStringList{"R&D"} << QStringList{};
        QTest::newRow("asterisk") << "sub/st*" << QStringList{"st*r"} << QStringList{};
        // A tilde after a folder part is an ordinary character and does not stand for the home
        // folder.
        QTest::newRow("leading tilde") << "sub/~t" << QStringList{"~tilde"} << QStringList{};
        QTest::newRow("line feed") << "sub/new\nl" << QStringList{"new\nline"} << QStringList{};
        // The folder .hidden exists and matches, but a path completion leaves it out while hidden
        // items are not shown.
        QTest::newRow("hidden left out") << "sub/.hid" << QStringList{} << QStringList{};
        QTest::newRow("missing folder") << "nothing/lo" << QStringList{} << QStringList{};
    }

    void pathCompletion()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QStringList, archives);
        PathCompleterModel model(PathCompletionScope::Dirs, false, nullptr);
        completeNow(model, tmp() + typed, false);
        // The names from the table only select rows; their order comes from the listing.
        const QStringList expected = listedDirs(QStringLiteral("sub"), [&](const QString& name) {
            return names.contains(name);
        });
        // Guards the expectation itself, as a name in the table that the tree lacks would
        // otherwise just vanish from it. For sub/lo both sides are 2; for nothing/lo the factor is
        // 0.
        QCOMPARE(expected.size(), names.size() * int(!typed.startsWith(QLatin1String("nothing"))));
        // Archives come after all folders and end with a separator, because the row stands for the
        // root inside the archive.
        QStringList roots;
        for (const QString& archive : archives)
            roots << m_tree->path(QStringLiteral("sub/") + archive) + QLatin1Char('/');
        QCOMPARE(completionPaths(model), expected + roots);
    }

    void folderListsItselfThenFoldersThenArchives()
    {
        PathCompleterModel model(PathCompletionScope::Dirs, false, nullptr);
        completeNow(model, tmp(QStringLiteral("sub")), false);
        QStringList expected{tmp(QStringLiteral("sub"))};
        // Both .hidden and .old.zip must be missing as long as hidden items are not shown.
        expected << listedDirs(QStringLiteral("sub"), [](const QString& name) {
            return !name.startsWith(QLatin1Char('.'));
        });
        expected << tmp(QStringLiteral("sub/logs.zip"));
        QCOMPARE(completionPaths(model), expected);
        // The last row must be a path into the archive, not the path of the zip file.
        QVERIFY(model.path(model.rowCount() - 1).isArchiveRoot());
        // The text ends with a separator, so nothing is left over as a name to match.
        QCOMPARE(model.namePart(), QString());

        // With hidden items shown, the same kind of text that gave no rows in pathCompletion finds
        // the folder.
        Preferences::hiddenItemsShown.setValue(true);
        completeNow(model, tmp(QStringLiteral("sub")) + QStringLiteral(".hid"), false);
        QCOMPARE(completionPaths(model), QStringList{tmp(QStringLiteral("sub/.hidden"))});
        QCOMPARE(model.namePart(), QStringLiteral(".hid"));
    }

    void hiddenFoldersAreChildFoldersOfTerms()
    {
        FakeMainWindow::setCurrentDir(dirPath(m_tree->path(QStringLiteral("sub"))));
        PathCompleterModel model(PathCompletionScope::Dirs, false, nullptr);
        // A text without a separator is a term, matched against the children of the current
        // folder. It finds .hidden although this test does not turn hidden items on.
        completeNow(model, QStringLiteral("hidden"), false);
        QCOMPARE(completionPaths(model), QStringList{tmp(QStringLiteral("sub/.hidden"))});
    }

    void ranking()
    {
        // The bookmarks match by their names, as neither folder path ends in a name with doc.
        // Undoc holds the term inside a word and My docs at the start of one, so the two land in
        // different groups.
        addBookmark(QStringLiteral("Undoc"), m_tree->path(QStringLiteral("sub/other")));
        addBookmark(QStringLiteral("My docs"), m_tree->path(QStringLiteral("sub/local")));
        // The folder sub/local is a bookmark as well and must show up once only. The folder
        // docroom is never created here and is still expected as a row.
        addUsedDirs({m_tree->path(QStringLiteral("sub/local")), m_tree->path(QStringLiteral("media/docroom"))});
        // The drive matches through its label Undocked, not through the folder name usb.
        setDrives({drive(m_tree->path(QStringLiteral("media/usb")), QStringLiteral("Undocked"), 0)});

        PathCompleterModel model(PathCompletionScope::Dirs, true, nullptr);
        completeNow(model, QStringLiteral("doc"), false);
        const QStringList expected{
            // word starts: bookmarks, drives, recent folders, child folders
            tmp(QStringLiteral("sub/local")),
            tmp(QStringLiteral("media/docroom")),
            tmp(QStringLiteral("Documents")),
            // contains only
            tmp(QStringLiteral("sub/other")),
            tmp(QStringLiteral("media/usb")),
            tmp(QStringLiteral("undocumented")),
            // the folder search
            QString(),
        };
        QCOMPARE(completionPaths(model), expected);
        // The bookmark that is also a recent folder keeps the bookmark's text.
        QCOMPARE(completionTexts(model).constFirst(),
                 QStringLiteral("My docs - ") + tmp(QStringLiteral("sub/local")));
        QCOMPARE(completionTexts(model).constLast(), QStringLiteral("Find folder \"doc\""));
        QCOMPARE(model.searchOffered(), QStringLiteral("doc"));
        // The search row leads to no folder, so its path is null; code that takes a row's path has
        // to expect that.
        QVERIFY(model.path(model.rowCount() - 1).isNull());

        PathCompleterModel withoutSearch(PathCompletionScope::Dirs, false, nullptr);
        completeNow(withoutSearch, QStringLiteral("doc"), false);
        // Without the search the rows are the same apart from the missing last one.
        QCOMPARE(completionPaths(withoutSearch), expected.mid(0, expected.size() - 1));
        QCOMPARE(withoutSearch.searchOffered(), QString());
    }

    void emptyText()
    {
        addBookmark(QStringLiteral("B"), m_tree->path(QStringLiteral("sub")));
        // The folder added last is expected first, so the history runs from the latest to the
        // oldest.
        addUsedDirs({m_tree->path(QStringLiteral("Documents")), m_tree->path(QStringLiteral("undocumented"))});
        const QString usb = m_tree->path(QStringLiteral("media/usb"));
        setDrives({drive(usb, QString(), 0), drive(QStringLiteral("/"), QStringLiteral("Root"), 1000000)});

        PathCompleterModel model(PathCompletionScope::Dirs, true, nullptr);
        // With the history preferred, an empty text lists the recent folders alone; the bookmark
        // and the drives stay out.
        completeNow(model, QString(), true);
        QCOMPARE(completionPaths(model),
                 (QStringList{tmp(QStringLiteral("undocumented")), tmp(QStringLiteral("Documents"))}));

        // Without that preference the bookmark and the drives are listed, and the recent folders
        // stay out.
        completeNow(model, QString(), false);
        const QStringList drives{tmp(QStringLiteral("media/usb")), QStringLiteral("/")};
        QCOMPARE(completionPaths(model), QStringList{tmp(QStringLiteral("sub"))} + drives);
        // An empty text gives nothing to search for, so no search is offered even though this
        // model was made with it.
        QCOMPARE(model.searchOffered(), QString());
        const QString removable = FileSystem::getDriveTypeName(FileSystem::RemovableDrive);
        // A drive without a label is named after the last part of its path, and a size of 0 is
        // left out of the text. Row 0 is the bookmark, so the drives start at 1.
        QCOMPARE(completionTexts(model).at(1), QStringLiteral("usb - %1 - %2/").arg(removable, usb));
        QCOMPARE(completionTexts(model).at(2), QStringLiteral("Root - %1 - %2 - /")
                                                   .arg(removable, CorePreferences::formatSize(1000000)));

        // The preference swaps the two groups and leaves the order inside them alone.
        Preferences::drivesBeforeBookmarks.setValue(true);
        completeNow(model, QString(), false);
        QCOMPARE(completionPaths(model), drives + QStringList{tmp(QStringLiteral("sub"))});
    }

    // The folder is listed off the GUI thread: the rows wait for the listing
    // and are built for the text once it comes.
    void listingComesLater()
    {
        PathCompleterModel model(PathCompletionScope::Dirs, false, nullptr);
        // The spy must exist before the update, or it could miss the arrival it is meant to count.
        QSignalSpy arrived(&model, &PathCompleterModel::completionArrived);
        model.updateCompletion(tmp() + QStringLiteral("sub/lo"), false);
        // No event has been handled since the call, so the listing cannot have been taken over
        // yet.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.isWaitingForListing());
        QTRY_COMPARE(arrived.size(), 1);
        const QStringList dirs = listedDirs(QStringLiteral("sub"), [](const QString& name) {
            return name == QLatin1String("local") || name == QLatin1String("blob");
        });
        QCOMPARE(completionPaths(model), dirs + QStringList{tmp(QStringLiteral("sub/logs.zip"))});
        QCOMPARE(model.namePart(), QStringLiteral("lo"));

        // The next key in the same folder is answered at once from what was listed.
        model.updateCompletion(tmp() + QStringLiteral("sub/loc"), false);
        // There is no wait between the update and this comparison, so the rows must come from the
        // listing already kept.
        QCOMPARE(completionPaths(model), QStringList{tmp(QStringLiteral("sub/local"))});
        QTRY_VERIFY(!model.isWaitingForListing());
        // The count still stands at 1: the second text was answered without another arrival.
        QCOMPARE(arrived.size(), 1);
    }

    // A listing of a folder the text no longer names changes nothing.
    void listingOfAnEarlierTextIsDropped()
    {
        PathCompleterModel model(PathCompletionScope::Dirs, false, nullptr);
        QSignalSpy arrived(&model, &PathCompleterModel::completionArrived);
        model.updateCompletion(tmp() + QStringLiteral("sub/lo"), false);
        // This call follows before any event is handled, so the listing of sub is still
        // outstanding when the text moves on to media.
        model.updateCompletion(tmp() + QStringLiteral("media/"), false);
        QTRY_VERIFY(!model.isWaitingForListing());
        // One arrival is expected for two updates, the one for media. Rows from sub would also
        // show in the comparison below.
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(completionPaths(model), QStringList({tmp(QStringLiteral("media")), tmp(QStringLiteral("media/usb"))}));
        QCOMPARE(model.namePart(), QString());
    }

    // What was listed is kept with the folder's modification time: a folder
    // made since shows at the next key, after the rows kept.
    void changedFolderIsListedAgain()
    {
        PathCompleterModel model(PathCompletionScope::Dirs, false, nullptr);
        // This first completion makes the model keep a listing of sub that does not yet contain
        // otter.
        completeNow(model, tmp() + QStringLiteral("sub/ot"), false);
        QCOMPARE(completionPaths(model), QStringList{tmp(QStringLiteral("sub/other"))});
        QVERIFY(m_tree->makeDir(QStringLiteral("sub/otter")));
        // The spy is made after the first completion, so it counts only the arrival caused by the
        // changed folder.
        QSignalSpy arrived(&model, &PathCompleterModel::completionArrived);
        model.updateCompletion(tmp() + QStringLiteral("sub/ott"), false);
        // The kept listing has other but nothing that matches ott, so there is no row until the
        // new listing comes.
        QCOMPARE(model.rowCount(), 0);
        QTRY_COMPARE(arrived.size(), 1);
        QCOMPARE(completionPaths(model), QStringList{tmp(QStringLiteral("sub/otter"))});
    }

private:
    std::unique_ptr<MainWindow> m_window;
};

OB_GUI_TEST_MAIN(TestPathCompleterModel)
#include "tst_pathcompletermodel.moc"
