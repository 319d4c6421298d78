/*
 * Tests the folder search without its dialog: a worker walks a small temporary tree on a thread of
 * its own while search() records what it lists and reports, and the test functions compare that
 * record with the tree. The hook called before a folder is listed also steers the walk, since from
 * there a test can advance a hand-driven clock or request interruption at an exact point. The
 * expected counts and positions rest on the tree built in initFunction(), so a folder added there
 * changes them. The tests at the end check the model that holds the hits, without a worker.
 */
#include "core/paths/filesystem.h"
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/services/reportthrottle.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/preferences.h"
#include "gui/panel/finddirworker.h"
#include "gui/panel/pathsmodel.h"

#include "guitestmain.h"
#include "tasktesting.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QMutex>
#include <QSignalSpy>
#include <QThread>

#include <memory>

using OB::FindDirWorker;
using OB::Path;
using OB::Paths;
using OB::PathInfos;

namespace {

// What one search reported, gathered on the worker's thread.
struct Run
{
    // Parallel to reportedHits: entry i of both lists comes from one progress signal. A null path
    // marks the closing report.
    QList<Path> reportedPaths;
    QList<PathInfos> reportedHits;
    // In walk order, and filled before the folder is listed, so the folder at which a search was
    // stopped is included.
    QList<Path> listed;
    // A count rather than a flag, so that a second finished signal would be noticed.
    int finished = 0;

    QStringList hitNames() const
    {
        QStringList names;
        for (const PathInfos& batch : reportedHits)
            for (const OB::PathInfo& info : batch)
                names.append(info.path.name());
        return names;
    }
};

// Runs the search on a thread of its own to its end. `onListing` runs there
// before each folder is listed, with the number of folders listed so far.
Run search(FindDirWorker& worker, const std::function<void(const Path&, int)>& onListing = {})
{
    // The connections and the hook below refer to this local, so a worker may go through search()
    // once: a signal sent after the return could write to a Run that is gone.
    Run run;
    // With no receiver object given, the lambda runs directly on the emitting thread. Run needs no
    // lock because the calling thread reads it after wait() has returned.
    QObject::connect(&worker, &FindDirWorker::progress, [&run](const Path& path, const PathInfos& found) {
        run.reportedPaths.append(path);
        run.reportedHits.append(found);
    });
    QObject::connect(&worker, &FindDirWorker::finished, [&run] { ++run.finished; });
    worker.setListingHook([&](const Path& dir) {
        // The size is taken before the append, so the first folder gets 0 and the folder passed
        // with n ends up at listed.at(n).
        if (onListing)
            onListing(dir, int(run.listed.size()));
        run.listed.append(dir);
    });
    std::unique_ptr<QThread> thread(QThread::create([&worker] { worker.start(); }));
    thread->start();
    // Must come before the return, which destroys the QThread: destroying one that still runs
    // aborts the program.
    thread->wait();
    return run;
}

}

class TestFindDirWorker : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    void initFunction() override
    {
        TreeGuiTest::initFunction();
        // marked/           the bookmarks' tree
        //   target-a/
        //   docs/target-docs/
        // other/
        //   target-b/
        //   target-loop -> ..           a link loop, never entered
        //   target-link -> ../linked    a link to a folder, never entered
        // linked/target-c/
        // box.zip                        an archive, never entered
        for (const char* rel : {"marked/target-a", "marked/docs/target-docs", "other/target-b", "linked/target-c"})
            QVERIFY(m_tree->makeDir(QLatin1String(rel)));
        // Both links have names that match the search term, so a link reported as a hit would turn
        // up in the hit names and fail the comparisons.
        QVERIFY(m_tree->makeSymlink(QStringLiteral("other/target-loop"), QStringLiteral("..")));
        QVERIFY(m_tree->makeSymlink(QStringLiteral("other/target-link"), m_tree->path(QStringLiteral("linked"))));
        QVERIFY(m_tree->makeFile(QStringLiteral("box.zip"), "PK"));
    }

private slots:
    // Bookmark trees first, each once; the pass from the top skips them.
    void bookmarksFirst()
    {
        FindDirWorker worker(QStringLiteral("target"));
        // The nested folder is given before its parent, to show that the order does not matter:
        // marked/docs is dropped in favour of marked.
        worker.setRoots({treeDir(QStringLiteral("marked/docs")), treeDir(QStringLiteral("marked"))},
                        {treeDir(QString())});
        const Run run = search(worker);

        QCOMPARE(run.finished, 1);
        QCOMPARE(worker.searchedRoots(), Paths{treeDir(QStringLiteral("marked"))});
        QStringList hits = run.hitNames();
        QCOMPARE(hits.size(), 4);
        // The order inside a tree depends on the file system, so each half is compared as a set.
        // The size check above keeps begin() + 2 within the list.
        QCOMPARE(QSet<QString>(hits.begin(), hits.begin() + 2), (QSet<QString>{"target-a", "target-docs"}));
        QCOMPARE(QSet<QString>(hits.begin() + 2, hits.end()), (QSet<QString>{"target-b", "target-c"}));
        // Every folder is listed once: nested roots collapse, walked roots are skipped.
        QCOMPARE(QSet<Path>(run.listed.begin(), run.listed.end()).size(), run.listed.size());
        QCOMPARE(run.listed.first(), treeDir(QStringLiteral("marked")));
        QCOMPARE(run.listed.count(treeDir(QStringLiteral("marked/docs"))), 1);
    }

    void roots_data()
    {
        QTest::addColumn<QStringList>("bookmarks");
        QTest::addColumn<QStringList>("searched");
        QTest::addColumn<QStringList>("hits");
        QTest::addColumn<int>("listed");

        const QStringList all{"target-a", "target-docs", "target-b", "target-c"};
        // The tree holds nine real folders: the top, marked, target-a, docs,
        // target-docs, other, target-b, linked and target-c.
        QTest::newRow("no bookmarks") << QStringList() << QStringList() << all << 9;
        // The bookmark covers the nine folders, so the pass from the top has nothing left to do; a
        // second walk would give 18.
        QTest::newRow("bookmark on the top") << QStringList{""} << QStringList{""} << all << 9;
        // The link stays among the searched roots, but walking its target twice would make 11
        // listings and a second target-c.
        QTest::newRow("link to a folder") << QStringList{"other/target-link"} << QStringList{"other/target-link"}
                                          << all << 9;
        // A root that does not exist is still named among the searched roots, yet adds no listing.
        QTest::newRow("missing folder") << QStringList{"gone"} << QStringList{"gone"} << all << 9;
        // A folder inside an archive is not taken as a root, so the searched roots stay empty.
        QTest::newRow("archive") << QStringList{"box.zip/inner"} << QStringList() << all << 9;
        QTest::newRow("two trees") << QStringList{"linked", "other"} << QStringList{"linked", "other"} << all << 9;
    }

    void roots()
    {
        QFETCH(QStringList, bookmarks);
        QFETCH(QStringList, searched);
        QFETCH(QStringList, hits);
        QFETCH(int, listed);

        Paths roots;
        for (const QString& rel : bookmarks) {
            // "box.zip/" is eight characters long, so mid(8) turns box.zip/inner into inner, which
            // is then placed below the archive's root.
            if (rel.startsWith(QLatin1String("box.zip/")))
                roots.append(Path::archiveRoot(Path(m_tree->path(QStringLiteral("box.zip"))))
                                 .childDir(rel.mid(8)));
            else
                roots.append(treeDir(rel));
        }
        Paths expectedSearched;
        for (const QString& rel : searched)
            expectedSearched.append(treeDir(rel));

        // Upper case against lower-case folder names also shows that matching ignores case.
        FindDirWorker worker(QStringLiteral("TARGET"));
        worker.setRoots(roots, {treeDir(QString())});
        const Run run = search(worker);

        QCOMPARE(worker.searchedRoots(), expectedSearched);
        QStringList found = run.hitNames();
        found.sort();
        hits.sort();
        QCOMPARE(found, hits);
        QCOMPARE(run.listed.size(), listed);
    }

    // More words: the last one in the name, the others in order in the path.
    void termWords()
    {
        FindDirWorker worker(QStringLiteral("marked target"));
        worker.setRoots({}, {treeDir(QString())});
        QStringList found = search(worker).hitNames();
        found.sort();
        // target-docs counts although marked is not its direct parent. target-b and target-c match
        // the last word but have no marked in their paths.
        QCOMPARE(found, (QStringList{"target-a", "target-docs"}));
    }

    // Without roots given, the bookmarks come first, then "/".
    void bookmarksAndRootByDefault()
    {
        OB::CoreObjects::bookmarks()->addBookmark({QStringLiteral("Other"), treeDir(QStringLiteral("other")), {}});
        FindDirWorker worker(QStringLiteral("target"));
        const Run run = search(worker, [](const Path& path, int) {
            // The real file system begins here, so the walk is stopped as it reaches "/";
            // otherwise the test would search the whole disk.
            if (path == Path::fromString(QStringLiteral("/"), true))
                QThread::currentThread()->requestInterruption();
        });
        const Path top = Path::fromString(QStringLiteral("/"), true);
        QCOMPARE(run.listed.last(), top);
        QCOMPARE(run.listed.count(top), 1);
        QVERIFY(run.listed.contains(treeDir(QStringLiteral("other"))));
        QVERIFY(run.hitNames().contains(QStringLiteral("target-b")));
    }

    // A report goes out only once the delay has passed since the one before,
    // with the hits since then; the last report flushes the rest and carries
    // no folder. The delay passes while the listed folders are counted.
    void reportsAreBatched_data()
    {
        // Each entry is the number of folders already listed when the delay runs out. Entries must
        // ascend and stay below 8: the ninth folder is number 8, and none follows it for a report
        // to name.
        QTest::addColumn<QList<int>>("slowListings");
        QTest::newRow("never slow") << QList<int>();
        QTest::newRow("once, half way") << QList<int>{5};
        QTest::newRow("first and near the end") << QList<int>{0, 7};
    }

    void reportsAreBatched()
    {
        QFETCH(QList<int>, slowListings);
        OB::Test::ManualClock clock;
        FindDirWorker worker(QStringLiteral("target"));
        // Time moves only when the hook advances it, so a slow machine cannot cause extra reports.
        worker.setClock(clock.clock());
        worker.setRoots({}, {treeDir(QString())});
        const Run run = search(worker, [&](const Path&, int count) {
            if (slowListings.contains(count))
                clock.advance(OB::ReportThrottle::delayMilliseconds() + 1);
        });

        // One report for each time the delay passed, naming the next folder, and the last one.
        QCOMPARE(run.reportedPaths.size(), slowListings.size() + 1);
        QVERIFY(run.reportedPaths.last().isNull());
        int from = 0;
        for (int i = 0; i <= slowListings.size(); ++i) {
            // For slow listings 0 and 7 the three reports cover listings 0, 1 to 7, and 8. The
            // first two name listings 1 and 8, the folders about to be listed.
            const int to = i < slowListings.size() ? slowListings.at(i) + 1 : int(run.listed.size());
            if (i < slowListings.size())
                QCOMPARE(run.reportedPaths.at(i), run.listed.at(to));
            // Each report carries the hits among the folders listed since the one before.
            QStringList expected;
            // The end is excluded: a matching folder that a report names is itself a hit of the
            // next report.
            for (int j = from; j < to; ++j)
                if (run.listed.at(j).name().contains(QLatin1String("target")))
                    expected.append(run.listed.at(j).name());
            QStringList reported;
            for (const OB::PathInfo& info : run.reportedHits.at(i))
                reported.append(info.path.name());
            QCOMPARE(reported, expected);
            from = to;
        }
        QStringList found = run.hitNames();
        found.sort();
        QCOMPARE(found, (QStringList{"target-a", "target-b", "target-c", "target-docs"}));
    }

    // Asked to stop, the search lists no further folder and still reports its end.
    void interruptionStopsWithinOneFolder_data()
    {
        // marked and its three subfolders are listings 0 to 3, the remaining five folders 4 to 8.
        // So 2 falls in the bookmark's tree and 6 in the pass from the top.
        QTest::addColumn<int>("stopAt");
        QTest::newRow("first folder") << 0;
        QTest::newRow("in a bookmark") << 2;
        QTest::newRow("in the top pass") << 6;
    }

    void interruptionStopsWithinOneFolder()
    {
        QFETCH(int, stopAt);
        FindDirWorker worker(QStringLiteral("target"));
        worker.setRoots({treeDir(QStringLiteral("marked"))}, {treeDir(QString())});
        const Run run = search(worker, [stopAt](const Path&, int count) {
            if (count == stopAt)
                QThread::currentThread()->requestInterruption();
        });
        // The folder in hand is still recorded, so a stop at 2 leaves three entries.
        QCOMPARE(run.listed.size(), stopAt + 1);
        QCOMPARE(run.finished, 1);
        QVERIFY(!run.reportedPaths.isEmpty());
        QVERIFY(run.reportedPaths.last().isNull());
    }

    // --- Model of the hits ---

    void model()
    {
        OB::PathsModel model(nullptr);
        QCOMPARE(model.itemCount(), 0);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.columnName(0), QStringLiteral("Path"));
        QVERIFY(model.path(0).isNull());
        QVERIFY(model.path(-1).isNull());

        QSignalSpy inserted(&model, &OB::ListModel::rowsInserted);
        model.addItems({});
        // An empty batch must announce nothing, since an inclusive first and last row cannot
        // express an empty range.
        QCOMPARE(inserted.count(), 0);
        const OB::PathInfo b = OB::FileSystem::getPathInfo(treeDir(QStringLiteral("other")));
        const OB::PathInfo a = OB::FileSystem::getPathInfo(treeDir(QStringLiteral("marked")));
        // Adding b before a, and then b again, shows that the model keeps the order of arrival and
        // does not remove duplicates.
        model.addItems({b, a});
        model.addItems({b});
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(inserted.at(0), (QVariantList{0, 1}));
        QCOMPARE(inserted.at(1), (QVariantList{2, 2}));
        QCOMPARE(model.itemCount(), 3);
        QCOMPARE(model.path(0), b.path);
        QCOMPARE(model.path(1), a.path);
        QCOMPARE(model.path(2), b.path);
        QVERIFY(model.path(3).isNull());

        const OB::RowData row = model.rowData(1);
        QCOMPARE(row.texts, QStringList{OB::Preferences::formatDirName(a.path.toNativePath())});
        QCOMPARE(row.alternatedBackground, OB::Preferences::hasAlternatedBackground(1));
        QVERIFY(!row.semitransparent);

        // At scale 2.0 the pixmap has twice the pixels per side and carries the ratio, so it is
        // still drawn at the normal icon size.
        const QPixmap icon = model.icon(0, false, 2.0);
        QCOMPARE(icon.devicePixelRatio(), 2.0);
        QCOMPARE(icon.width(), OB::Preferences::itemIconSize() * 2);
    }

    void hiddenFolderIsSemitransparent_data()
    {
        QTest::addColumn<bool>("preference");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void hiddenFolderIsSemitransparent()
    {
        QFETCH(bool, preference);
        QVERIFY(m_tree->makeDir(QStringLiteral(".cache")));
        OB::Preferences::semitransparentHiddenItems.setValue(preference);
        OB::PathsModel model(nullptr);
        model.addItems({OB::FileSystem::getPathInfo(treeDir(QStringLiteral(".cache"))),
                        OB::FileSystem::getPathInfo(treeDir(QStringLiteral("other")))});
        QCOMPARE(model.rowData(0).semitransparent, preference);
        // The ordinary folder is checked under both settings, so a model that made each row
        // semitransparent would fail.
        QVERIFY(!model.rowData(1).semitransparent);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included below;
// without it the meta-object would be missing at link time.
OB_GUI_TEST_MAIN(TestFindDirWorker)
#include "tst_finddirworker.moc"
