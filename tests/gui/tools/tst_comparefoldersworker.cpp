/*
 * Runs the worker that compares two folder trees and checks its entries, its aborts and the counts
 * and labels made from its states. initFunction() builds two trees whose pairs stand for the
 * different cases. compare() runs the worker on a thread of its own and collects its signals,
 * which a test reads once that thread has ended. The step hook is called with a folder while the
 * trees are listed and with a null path while pairs are made, so a test can abort at an exact
 * point.
 */
#include "gui/tools/comparefoldersworker.h"
#include "gui/tools/synchronizefolderscommon.h"

#include "comparetesting.h"
#include "guitestmain.h"
#include "smallvolume.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QFile>
#include <QThread>

#include <functional>
#include <memory>

using OB::CompareFilterFlag;
using OB::CompareFoldersOptions;
using OB::CompareFoldersWorker;
using OB::Path;
using OB::PathInfo;
using OB::SynchronizeFoldersEntry;

using OB::Test::T;

namespace {

// What one comparison delivered.
struct CompareRun
{
    // One element for each time the signal came, so that a test can check that it came exactly
    // once.
    QList<QList<SynchronizeFoldersEntry>> finished;
    QStringList progress;

    // value(0) gives an empty list when the signal never came, where at(0) would assert.
    QList<SynchronizeFoldersEntry> entries() const { return finished.value(0); }
};

// Runs one comparison to its end on a thread of its own; `onStep` runs there
// at each step the worker's hook reports.
CompareRun compare(CompareFoldersWorker& worker, const PathInfo& left, const PathInfo& right,
            const CompareFoldersOptions& options, const std::function<void(const Path&)>& onStep = {})
{
    // The lambdas are connected without a receiver object, so they run directly in the worker's
    // thread. They write to `run` without a lock, which is fine only because nothing reads it
    // before wait() returns.
    CompareRun run;
    QObject::connect(&worker, &CompareFoldersWorker::finished,
                     [&run](const QList<SynchronizeFoldersEntry>& entries) { run.finished.append(entries); });
    QObject::connect(&worker, &CompareFoldersWorker::progressReported,
                     [&run](const QString& text) { run.progress.append(text); });
    // Set on every call, also when empty: a hook left from an earlier run with the same worker
    // would otherwise abort this one too.
    worker.setStepHook(onStep);
    // QThread::create() leaves the thread object to the caller; the unique_ptr deletes it after
    // wait() has seen it finish.
    std::unique_ptr<QThread> thread(QThread::create([&] { worker.start(left, right, options); }));
    thread->start();
    thread->wait();
    // The lambdas refer to the local `run`, so they must be gone before this function returns and
    // the worker is used again. This removes every connection of the worker, also those a test
    // made itself, which then have to be made anew for another run.
    QObject::disconnect(&worker, nullptr, nullptr, nullptr);
    return run;
}

// An empty pattern, the default, filters nothing out.
CompareFoldersOptions options(bool content, bool subfolders, bool hidden, bool filesOnly,
                              const QString& pattern = QString())
{
    CompareFoldersOptions o;
    o.namePattern = pattern;
    o.checkFileContent = content;
    o.checkSubfolders = subfolders;
    o.checkHidden = hidden;
    o.checkFilesOnly = filesOnly;
    return o;
}

}

class TestCompareFoldersWorker : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // Two hidden roots, so that the hidden switch is seen to spare them.
    PathInfo leftRoot() const { return OB::Test::pathInfoOf(m_tree->path(QStringLiteral(".left")), true); }
    PathInfo rightRoot() const { return OB::Test::pathInfoOf(m_tree->path(QStringLiteral(".right")), true); }

    // The time is set after the content, because writing the file would move its modification time
    // again. A failed QVERIFY leaves only this helper.
    void file(const QString& rel, const QByteArray& content, qint64 time)
    {
        QVERIFY(m_tree->makeFile(rel, content));
        QVERIFY(m_tree->setTime(rel, time));
    }

    void initFunction() override
    {
        TreeGuiTest::initFunction();
        QVERIFY(m_tree->makeDir(QStringLiteral(".left")));
        QVERIFY(m_tree->makeDir(QStringLiteral(".right")));
        // Makes the same name on both sides, each with its own content and time.
        const auto both = [this](const QString& name, const QByteArray& l, qint64 lt, const QByteArray& r,
                                 qint64 rt) {
            file(QStringLiteral(".left/") + name, l, lt);
            file(QStringLiteral(".right/") + name, r, rt);
        };
        // Names that differ only in case are not paired: they give A.txt OnlyLeft and a.txt
        // OnlyRight.
        file(QStringLiteral(".left/A.txt"), "x", T);
        file(QStringLiteral(".right/a.txt"), "x", T);
        // With equal sizes, 2 seconds between the times still count as Equal, while the 3 seconds
        // of the next two pairs make one side newer.
        both(QStringLiteral("same.txt"), "abc", T, "abc", T + 2);
        both(QStringLiteral("newer.txt"), "abc", T + 3, "abc", T);
        both(QStringLiteral("older.txt"), "abc", T, "abc", T + 3);
        // Same size and time but another last byte: Equal by size and time, and Different only
        // when the contents are read.
        both(QStringLiteral("differs.txt"), "abc", T, "abd", T);
        both(QStringLiteral("size.txt"), "abcd", T, "abc", T);
        // When the sizes differ even 1 second decides, so this is NewerLeft; size.txt above, with
        // equal times, is Different.
        both(QStringLiteral("size-newer.txt"), "abcd", T + 1, "abc", T);
        // Two hours apart with the same content: NewerLeft by time, Equal by content.
        both(QStringLiteral("content-same.txt"), "xyz", T + 7200, "xyz", T);
        file(QStringLiteral(".left/mixed.txt"), "abc", T);
        file(QStringLiteral(".left/fifo"), "f", T);
        // A plain open of a FIFO for reading waits for a writer, so the content run depends on the
        // kinds being compared before the contents.
        QVERIFY(m_tree->makeFifo(QStringLiteral(".right/fifo")));
        QVERIFY(m_tree->makeDir(QStringLiteral(".left/dirlink")));
        // The link leads to a folder but is not followed: the pair is listed as dirlink/ and
        // nothing from sub/ appears below it.
        QVERIFY(m_tree->makeSymlink(QStringLiteral(".right/dirlink"), QStringLiteral("sub")));
        QVERIFY(m_tree->makeSymlink(QStringLiteral(".right/mixed.txt"), QStringLiteral("same.txt")));
        // Links are compared by their targets: this pair is Equal, while "retargeted" points to
        // two different names and is Different.
        QVERIFY(m_tree->makeSymlink(QStringLiteral(".left/link"), QStringLiteral("same.txt")));
        QVERIFY(m_tree->makeSymlink(QStringLiteral(".right/link"), QStringLiteral("same.txt")));
        QVERIFY(m_tree->makeSymlink(QStringLiteral(".left/retargeted"), QStringLiteral("same.txt")));
        QVERIFY(m_tree->makeSymlink(QStringLiteral(".right/retargeted"), QStringLiteral("older.txt")));
        // A file facing a real folder is not one pair of two kinds, as with a link or FIFO, but
        // two entries: name OnlyLeft and name/ OnlyRight.
        file(QStringLiteral(".left/name"), "n", T);
        QVERIFY(m_tree->makeDir(QStringLiteral(".right/name")));
        QVERIFY(m_tree->makeDir(QStringLiteral(".left/leftdir")));
        both(QStringLiteral("sub/both.txt"), "b", T, "b", T);
        file(QStringLiteral(".left/sub/deep.txt"), "d", T);
        // This pair and .hdir/in.txt turn up only when hidden items are asked for.
        both(QStringLiteral(".hidden.txt"), "h", T, "h", T);
        QVERIFY(m_tree->makeDir(QStringLiteral(".right/.hdir")));
        file(QStringLiteral(".left/.hdir/in.txt"), "i", T);
    }

private slots:
    // The expected lists are in the worker's order as well as complete, so a new file in
    // initFunction() needs its place in each list it belongs to.
    void states_data()
    {
        QTest::addColumn<CompareFoldersOptions>("request");
        QTest::addColumn<QStringList>("expected");

        // A file facing a link or a FIFO, a folder facing a link: items of
        // two kinds, a difference of their own.
        const QStringList files{"A.txt OnlyLeft", "a.txt OnlyRight", "content-same.txt NewerLeft",
                                "differs.txt Equal", "fifo DifferentKind", "mixed.txt DifferentKind", "name OnlyLeft",
                                "newer.txt NewerLeft", "older.txt NewerRight", "same.txt Equal",
                                "size-newer.txt NewerLeft", "size.txt Different", "sub/both.txt Equal",
                                "sub/deep.txt OnlyLeft"};
        QTest::newRow("files only") << options(false, true, false, true) << files;

        QStringList content = files;
        // These two go by position: 2 is content-same.txt and 3 is differs.txt in the list above.
        // A file sorted before them would shift both numbers.
        content.replace(2, "content-same.txt Equal");
        content.replace(3, "differs.txt Different");
        // Equal content is equal whatever the times.
        content[content.indexOf(QStringLiteral("newer.txt NewerLeft"))] = QStringLiteral("newer.txt Equal");
        content[content.indexOf(QStringLiteral("older.txt NewerRight"))] = QStringLiteral("older.txt Equal");
        QTest::newRow("content") << options(true, true, false, true) << content;

        // Compared with the files alone, this adds the folders and the links, dirlink/, leftdir/,
        // link, name/, retargeted and sub/, each in its sorted place.
        QTest::newRow("folders and links")
            << options(false, true, false, false)
            << QStringList{"A.txt OnlyLeft", "a.txt OnlyRight", "content-same.txt NewerLeft",
                           "differs.txt Equal", "dirlink/ DifferentKind", "fifo DifferentKind", "leftdir/ OnlyLeft",
                           "link Equal", "mixed.txt DifferentKind",
                           "name OnlyLeft", "name/ OnlyRight", "newer.txt NewerLeft", "older.txt NewerRight",
                           "retargeted Different", "same.txt Equal", "size-newer.txt NewerLeft",
                           "size.txt Different", "sub/ Equal", "sub/both.txt Equal", "sub/deep.txt OnlyLeft"};

        // The last two of the 14 files are those in sub/, so leaving them off gives the 12 of a
        // run that does not go into folders.
        QTest::newRow("no subfolders") << options(false, false, false, true) << files.mid(0, files.size() - 2);
        // sub/ itself is still listed as a pair, though nothing in it is compared.
        QTest::newRow("no subfolders, folders")
            << options(false, false, false, false)
            << QStringList{"A.txt OnlyLeft", "a.txt OnlyRight", "content-same.txt NewerLeft",
                           "differs.txt Equal", "dirlink/ DifferentKind", "fifo DifferentKind", "leftdir/ OnlyLeft",
                           "link Equal", "mixed.txt DifferentKind",
                           "name OnlyLeft", "name/ OnlyRight", "newer.txt NewerLeft", "older.txt NewerRight",
                           "retargeted Different", "same.txt Equal", "size-newer.txt NewerLeft",
                           "size.txt Different", "sub/ Equal"};

        // The names with a leading dot sort before all others, so they are simply put in front.
        QTest::newRow("hidden") << options(false, true, true, true)
                                << QStringList{".hdir/in.txt OnlyLeft", ".hidden.txt Equal"} + files;

        // The pattern is held against the file name, not the relative path: sub/both.txt begins
        // with "s" as a path but is left out.
        QTest::newRow("pattern") << options(false, true, false, true, QStringLiteral("s*"))
                                 << QStringList{"same.txt Equal", "size-newer.txt NewerLeft", "size.txt Different"};

        // The pattern leaves folders alone and drops the rest, links and the FIFO included;
        // dirlink/ stays because it counts as a folder.
        QTest::newRow("pattern matching no file")
            << options(false, true, false, false, QStringLiteral("nothing"))
            << QStringList{"dirlink/ DifferentKind", "leftdir/ OnlyLeft", "name/ OnlyRight", "sub/ Equal"};
    }

    // Every state from two trees, under each switch of the request.
    void states()
    {
        QFETCH(CompareFoldersOptions, request);
        QFETCH(QStringList, expected);

        CompareFoldersWorker worker;
        const CompareRun run = compare(worker, leftRoot(), rightRoot(), request);
        QCOMPARE(run.finished.size(), 1);
        const QStringList pairs = OB::Test::describePairs(run.entries());
        QCOMPARE(pairs, expected);

        const QList<SynchronizeFoldersEntry> entries = run.entries();
        // The first entry stands for the two roots: it carries their paths, no state and an empty
        // relative path, which is why describePairs() skips it.
        const SynchronizeFoldersEntry& base = entries.first();
        QCOMPARE(base.left.path, leftRoot().path);
        QCOMPARE(base.right.path, rightRoot().path);
        QCOMPARE(base.state, CompareFilterFlag::None);
        QVERIFY(base.relativePath.isEmpty());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // An entry's index is its position in the list, the base entry being 0.
            QCOMPARE(entries.at(i).index, int(i));
            QCOMPARE(entries.at(i).action, OB::SynchronizeAction::None);
        }
        QCOMPARE(run.progress.last(), QStringLiteral("Comparing..."));
    }

    // The pair's items are the listed ones, and an absent side is empty.
    void pairItems()
    {
        CompareFoldersWorker worker;
        const QList<SynchronizeFoldersEntry> entries =
            compare(worker, leftRoot(), rightRoot(), options(false, true, false, true)).entries();
        // Returns a copy, or an empty entry for an unknown name, so that a missing pair fails in
        // the checks below.
        const auto find = [&entries](const QString& rel) {
            for (const SynchronizeFoldersEntry& e : entries)
                if (e.relativePath == rel)
                    return e;
            return SynchronizeFoldersEntry();
        };
        const SynchronizeFoldersEntry newer = find(QStringLiteral("newer.txt"));
        QCOMPARE(newer.left.path.toString(), m_tree->path(QStringLiteral(".left/newer.txt")));
        QCOMPARE(newer.right.path.toString(), m_tree->path(QStringLiteral(".right/newer.txt")));
        // newer.txt was made with T + 3 on the left and the three bytes "abc" on the right.
        QCOMPARE(newer.left.timestamp, T + 3);
        QCOMPARE(newer.right.size, 3);
        // Each item's stamp as it was listed, for the steps to hold it against.
        QVERIFY(newer.leftStamp == OB::FileSystem::stamp(newer.left.path));
        QVERIFY(newer.rightStamp == OB::FileSystem::stamp(newer.right.path));
        // Two null stamps would also be equal, so this shows that the comparisons above were made
        // with real ones.
        QVERIFY(!newer.leftStamp.isNull());
        // Every item's below the roots, those of folders listed in another
        // order than the sorted one included.
        for (const SynchronizeFoldersEntry& e : entries.mid(1)) {
            QVERIFY2(e.leftStamp == OB::FileSystem::stamp(e.left.path), qPrintable(e.relativePath));
            QVERIFY2(e.rightStamp == OB::FileSystem::stamp(e.right.path), qPrintable(e.relativePath));
        }
        const SynchronizeFoldersEntry only = find(QStringLiteral("sub/deep.txt"));
        // The absent side must be empty in every field checked, with no size or mode taken over
        // from the side that exists.
        QVERIFY(only.right.isNull());
        QVERIFY(only.rightStamp.isNull());
        QCOMPARE(only.right.size, 0);
        QCOMPARE(only.right.mode, 0);
    }

    // One worker serves comparison after comparison, each from a clean start.
    void reuse()
    {
        CompareFoldersWorker worker;
        // The hook aborts at the very first step, so the run ends while the trees are still being
        // listed.
        const CompareRun first = compare(worker, leftRoot(), rightRoot(), options(true, true, true, false, "s*"),
                                  [&worker](const Path&) { worker.abort(); });
        QVERIFY(first.entries().isEmpty());
        // No hook is passed and the worker has to forget its earlier abort; the 14 pairs are the
        // full "files only" list.
        const CompareRun second = compare(worker, leftRoot(), rightRoot(), options(false, true, false, true));
        QCOMPARE(OB::Test::describePairs(second.entries()).size(), 14);
    }

    // An abort while a tree is listed delivers nothing at all.
    void abortWhileListing()
    {
        CompareFoldersWorker worker;
        // The hook compares whole paths, so the abort comes at sub/ of the right tree and not at
        // the one of the left.
        const Path stop = rightRoot().path.childDir(QStringLiteral("sub"));
        const CompareRun run = compare(worker, leftRoot(), rightRoot(), options(false, true, false, true),
                                [&](const Path& dir) {
                                    if (dir == stop)
                                        worker.abort();
                                });
        // The signal still comes once, with an empty list, so whoever waits for the end is told of
        // it.
        QCOMPARE(run.finished.size(), 1);
        QVERIFY(run.entries().isEmpty());
        // This text belongs to the pairing that follows the listing; its absence shows that the
        // abort came before that.
        QVERIFY(!run.progress.contains(QStringLiteral("Comparing...")));
        QVERIFY(worker.isAborted());
    }

    // An abort while pairing delivers the base entry and the pairs made so far.
    void abortWhilePairing()
    {
        CompareFoldersWorker worker;
        int pairs = 0;
        const CompareRun run = compare(worker, leftRoot(), rightRoot(), options(false, true, false, true),
                                [&](const Path& dir) {
                                    // isNull() is tested first, so steps that name a folder do not
                                    // count and `pairs` rises only while pairs are made.
                                    if (dir.isNull() && ++pairs == 3)
                                        worker.abort();
                                });
        QCOMPARE(run.finished.size(), 1);
        // The abort comes in the step of the third pair, and that pair is still delivered, as it
        // needs no content to be read.
        QCOMPARE(OB::Test::describePairs(run.entries()),
                 (QStringList{"A.txt OnlyLeft", "a.txt OnlyRight", "content-same.txt NewerLeft"}));
    }

    // A content comparison cut short by an abort leaves its pair out rather
    // than guess a state for it.
    void abortDuringContentCheck()
    {
        // Same size and 1 second apart, so by size and time the pair would be Equal; with the
        // content asked for, the interrupted check must not fall back on that.
        file(QStringLiteral("l/same.txt"), "same", T);
        file(QStringLiteral("r/same.txt"), "same", T + 1);
        CompareFoldersWorker worker;
        const CompareRun run = compare(worker, OB::Test::pathInfoOf(m_tree->path(QStringLiteral("l")), true),
                                OB::Test::pathInfoOf(m_tree->path(QStringLiteral("r")), true),
                                options(true, true, false, true), [&](const Path& dir) {
                                    if (dir.isNull())
                                        worker.abort();
                                });
        QCOMPARE(run.finished.size(), 1);
        // Only the base entry is left.
        QCOMPARE(run.entries().size(), 1);
        QCOMPARE(OB::Test::describePairs(run.entries()), QStringList());
    }

    // A root typed as a link is resolved once and entered as the folder it
    // leads to: the comparison is that of the folder itself, and the base
    // entry names the folder, which a synchronisation then works in.
    void linkedRoot()
    {
        QVERIFY(m_tree->makeSymlink(QStringLiteral("linked"), m_tree->path(QStringLiteral(".right"))));
        // A link to a link, so following a single step would not reach the folder.
        QVERIFY(m_tree->makeSymlink(QStringLiteral("linked-again"), m_tree->path(QStringLiteral("linked"))));
        const PathInfo linked = OB::Test::pathInfoOf(m_tree->path(QStringLiteral("linked-again")), true);
        // Makes sure the root handed over is still the link, otherwise the test would only compare
        // the folder with itself under its own name.
        QVERIFY(linked.isSymLink());
        CompareFoldersWorker worker;
        const QList<SynchronizeFoldersEntry> direct =
            compare(worker, leftRoot(), rightRoot(), options(false, true, false, true)).entries();
        const QList<SynchronizeFoldersEntry> entries =
            compare(worker, leftRoot(), linked, options(false, true, false, true)).entries();
        QCOMPARE(OB::Test::describePairs(entries), OB::Test::describePairs(direct));
        QCOMPARE(entries.first().right, rightRoot());
        // Entry 0 is the base, 1 and 2 are A.txt and a.txt, so 3 is content-same.txt; its path
        // lies below .right, not below the link.
        QCOMPARE(entries.at(3).right.path.toString(), m_tree->path(QStringLiteral(".right/content-same.txt")));
    }

    void mountsAreListedButNotEntered_data()
    {
        QTest::addColumn<QString>("mounted");
        QTest::newRow("the other root") << "other root";
        QTest::newRow("a folder inside the other tree") << "inside the other";
        QTest::newRow("a sibling folder") << "sibling";
        QTest::newRow("the folder that holds both trees") << "parent";
        QTest::newRow("another volume") << "volume";
    }

    // A folder inside a tree that another volume, or a view of a folder, is
    // mounted on is listed but not entered: not when it is the other root or
    // a folder inside the other tree under another name (no item is compared
    // with itself, and no step on its items can reach into the other tree),
    // nor when it shows a sibling folder, the folder that holds both trees
    // or a volume of its own, whose items are no part of the tree.
    void mountsAreListedButNotEntered()
    {
        QFETCH(QString, mounted);
        // Declared before the mount, so it is destroyed after it: the view of the volume goes away
        // before the volume does.
        std::unique_ptr<OB::Test::SmallVolume> volume;
        std::unique_ptr<OB::Test::BindMount> mount;
        PathInfo right = rightRoot();
        QString folder = QStringLiteral("mnt/");
        if (mounted != QLatin1String("other root"))
            QVERIFY(m_tree->makeDir(QStringLiteral(".left/mnt")));
        const QString mountPoint = m_tree->path(QStringLiteral(".left/mnt"));
        if (mounted == QLatin1String("other root")) {
            // A view of .left/sub becomes the right root, so the left tree holds the same folder
            // under another name. That folder is the one not to be entered, instead of mnt/.
            mount = std::make_unique<OB::Test::BindMount>(m_tree->path(QStringLiteral(".left/sub")));
            right = OB::Test::pathInfoOf(mount->root(), true);
            folder = QStringLiteral("sub/");
        } else if (mounted == QLatin1String("inside the other")) {
            mount = std::make_unique<OB::Test::BindMount>(m_tree->path(QStringLiteral(".right/sub")), mountPoint);
        } else if (mounted == QLatin1String("sibling")) {
            // The file would show up as mnt/s.txt if the mounted folder were entered; the other
            // cases also have an item there that would give it away.
            file(QStringLiteral("sibling/s.txt"), "s", T);
            mount = std::make_unique<OB::Test::BindMount>(m_tree->path(QStringLiteral("sibling")), mountPoint);
        } else if (mounted == QLatin1String("parent")) {
            // Beside the two (hidden) roots, something the walk would list.
            file(QStringLiteral("outside/o.txt"), "o", T);
            mount = std::make_unique<OB::Test::BindMount>(m_tree->root(), mountPoint);
        } else {
            volume = std::make_unique<OB::Test::SmallVolume>();
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            // An empty file is enough, since only its name could appear in the list.
            QFile onVolume(volume->path(QStringLiteral("v.txt")));
            QVERIFY(onVolume.open(QIODevice::WriteOnly));
            onVolume.close();
            mount = std::make_unique<OB::Test::BindMount>(volume->root(), mountPoint);
        }
        // Checked once for all the cases: where the system does not allow the mount, the test is
        // skipped rather than failed.
        if (!mount->isMounted())
            OB_SKIP_WITHOUT_MOUNT(mount->reason());
        CompareFoldersWorker worker;
        // Folders are asked for as well, or the mounted folder itself would not be in the list.
        const QStringList pairs = OB::Test::describePairs(
            compare(worker, leftRoot(), right, options(false, true, false, false)).entries());
        QVERIFY2(pairs.contains(folder + QStringLiteral(" OnlyLeft")), qPrintable(pairs.join(", ")));
        // The folder is left out only as part of the left tree; as the right root it is listed as
        // usual, so its both.txt appears without a partner.
        if (mounted == QLatin1String("other root"))
            QVERIFY2(pairs.contains(QStringLiteral("both.txt OnlyRight")), qPrintable(pairs.join(", ")));
        // With mnt/ the text "mnt/ OnlyLeft" is the only one allowed to begin that way; "mnt/s.txt
        // OnlyLeft" would mean the folder was entered.
        for (const QString& pair : pairs)
            QVERIFY2(!pair.startsWith(folder) || pair == folder + QStringLiteral(" OnlyLeft"), qPrintable(pair));
    }

    // A folder of one side that cannot be listed (here: its path passes the
    // limit) is no empty folder: the pairs in it, and it itself, are not
    // read, never "only on the other side"; the folder is named with the
    // system's reason. The root of a side works alike.
    void unreadFoldersAreNotRead_data()
    {
        QTest::addColumn<bool>("rootUnread");
        QTest::addColumn<QStringList>("expected");
        const QString name = QString(20, QLatin1Char('n'));
        // The left root can be read here, so b.txt is compared and only.txt is truly only on the
        // right; just the items from the long-named folder down are NotRead.
        QTest::newRow("a folder inside")
            << false
            << QStringList{"b.txt Equal", name + "/ NotRead", name + "/a.txt NotRead", name + "/sub/ NotRead",
                           name + "/sub/c.txt NotRead", "only.txt OnlyRight"};
        // Nothing is known about the left side, so even only.txt is NotRead instead of OnlyRight.
        QTest::newRow("the left root")
            << true
            << QStringList{"b.txt NotRead", name + "/ NotRead", name + "/a.txt NotRead", name + "/sub/ NotRead",
                           name + "/sub/c.txt NotRead", "only.txt NotRead"};
    }

    void unreadFoldersAreNotRead()
    {
        QFETCH(bool, rootUnread);
        QFETCH(QStringList, expected);
        const QString name = QString(20, QLatin1Char('n'));
        // The left root lies so deep that a folder in it passes the limit.
        QVERIFY(m_tree->makeDir(QStringLiteral("deep")));
        // Linux takes paths of up to 4096 bytes, the closing null included. A root of 4080 still
        // fits, and so does its b.txt at 4086, but the folder in it comes to 4080 + 1 + 20 = 4101.
        // A root of 4100 is too long by itself.
        const QString left = OB::Test::makeFolderOfLength(m_tree->path(QStringLiteral("deep")), rootUnread ? 4100 : 4080);
        QVERIFY(!left.isEmpty());
        if (!rootUnread) {
            // Made through its open parent, because its full path is already too long for a plain
            // mkdir.
            QVERIFY(OB::Test::makeFolderIn(left, name));
            // file() takes paths relative to the tree, so the tree's root and the slash after it
            // are cut off.
            file(left.mid(m_tree->root().size() + 1) + QStringLiteral("/b.txt"), "b", T);
        }
        // The same content and time as on the left, so that the pair is Equal where the left root
        // can be read.
        file(QStringLiteral("R/b.txt"), "b", T);
        file(QStringLiteral("R/") + name + QStringLiteral("/a.txt"), "a", T);
        file(QStringLiteral("R/") + name + QStringLiteral("/sub/c.txt"), "c", T);
        file(QStringLiteral("R/only.txt"), "o", T);

        // As typed; a root past the limit cannot be looked at by its path.
        const PathInfo leftInfo(Path::fromString(left, true), 0, 0, 0x41ed);
        CompareFoldersWorker worker;
        QStringList unread;
        // Connected before compare(), which removes the worker's connections at its end. The
        // lambda runs in the worker's thread, and `unread` is read after that thread has finished.
        QObject::connect(&worker, &CompareFoldersWorker::foldersUnread,
                         [&unread](const QStringList& folders) { unread = folders; });
        const CompareRun run = compare(worker, leftInfo, OB::Test::pathInfoOf(m_tree->path(QStringLiteral("R")), true),
                                       options(false, true, false, false));
        QCOMPARE(OB::Test::describePairs(run.entries()), expected);
        const QString folder = rootUnread ? left : left + QLatin1Char('/') + name;
        // One line only: the folder that failed is named, while sub/ below it is known from the
        // right side alone. The reason is the system's text for a path that is too long.
        QCOMPARE(unread, QStringList{folder + QStringLiteral(": File name too long.")});
    }

    void countsAndLabels_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");

        QTest::newRow("equal") << 1 << 2 << "2 row(s) with equal files";
        QTest::newRow("different") << 2 << 1
                                   << "1 row(s) with files having equal timestamp but different content";
        QTest::newRow("newer left") << 4 << 1 << "1 row(s) with newer file in the left folder";
        QTest::newRow("newer right") << 8 << 0 << "0 row(s) with newer file in the right folder";
        QTest::newRow("only right") << 16 << 1 << "1 row(s) with file in the right folder";
        QTest::newRow("only left") << 32 << 0 << "0 row(s) with file only in the left folder";
        QTest::newRow("different kinds") << 64 << 1 << "1 row(s) with items of different kinds";
        QTest::newRow("not read") << 128 << 1 << "1 row(s) in folders that could not be read";
        // 127 is every bit below 128, so the NotRead entry is not counted: two Equal and one each
        // of Different, NewerLeft, OnlyRight and DifferentKind make 6. With 255 it is 7.
        QTest::newRow("all") << 127 << 6 << "";
        QTest::newRow("every state") << 255 << 7 << "";
        // 3 is 1 + 2, two Equal entries and one Different.
        QTest::newRow("combined") << 3 << 3 << "";
        // The empty mask counts the two entries of state None, the base and "f". They count under
        // no other mask: 1 gives just the two Equal ones.
        QTest::newRow("none") << 0 << 2 << "";
    }

    // Entries count by their state lying inside the mask; states without a
    // single bit have no label.
    void countsAndLabels()
    {
        QFETCH(int, flags);
        QFETCH(int, count);
        QFETCH(QString, label);

        using OB::Test::makeEntry;
        // Counting looks only at the state, so the entries need no paths. NewerRight and OnlyLeft
        // are left out on purpose of the list, which gives the rows that expect 0.
        const QList<SynchronizeFoldersEntry> entries{
            makeEntry(0, QString(), PathInfo(), PathInfo(), CompareFilterFlag::None),
            makeEntry(1, "a", PathInfo(), PathInfo(), CompareFilterFlag::Equal),
            makeEntry(2, "b", PathInfo(), PathInfo(), CompareFilterFlag::Equal),
            makeEntry(3, "c", PathInfo(), PathInfo(), CompareFilterFlag::Different),
            makeEntry(4, "d", PathInfo(), PathInfo(), CompareFilterFlag::NewerLeft),
            makeEntry(5, "e", PathInfo(), PathInfo(), CompareFilterFlag::OnlyRight),
            makeEntry(6, "f", PathInfo(), PathInfo(), CompareFilterFlag::None),
            makeEntry(7, "g", PathInfo(), PathInfo(), CompareFilterFlag::DifferentKind),
            makeEntry(8, "h", PathInfo(), PathInfo(), CompareFilterFlag::NotRead),
        };
        QCOMPARE(OB::SynchronizeFoldersCommon::countEntries(entries, OB::CompareFilterFlags::fromInt(flags)), count);
        // The mask is passed as if it were one state; 0, 3, 127 and 255 are no single bit and must
        // give an empty label.
        QCOMPARE(OB::SynchronizeFoldersCommon::getLabel(CompareFilterFlag(flags), count), label);
    }
};

OB_GUI_TEST_MAIN(TestCompareFoldersWorker)
#include "tst_comparefoldersworker.moc"
