/*
 * Runs DuplicatesThread on small file trees and checks which files it groups, in what order and
 * with what stamps, with no window involved. search() runs one thread to its end and collects its
 * reports in a DuplicatesRun; groupsOf() then turns the rows into sorted relative paths that
 * compare with literals. Tests that must act in the middle of a search install a hook through
 * HookGuard. The hook is static, so it has to be in place before search() is called and stay until
 * it returns.
 */
#include "gui/tools/duplicatesthread.h"

#include "core/paths/filenamecodec.h"

#include "guitestmain.h"
#include "smallvolume.h"
#include "treeguitest.h"

#include <QDeadlineTimer>
#include <QDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using OB::DuplicatesResults;
using OB::DuplicatesThread;
using OB::Path;
using Mode = DuplicatesThread::SearchMode;

// Lets the mode travel as a column of test data through addColumn and QFETCH. The macro has to
// stand at global scope, hence its place before the unnamed namespace.
Q_DECLARE_METATYPE(DuplicatesThread::SearchMode)

namespace {

// What one search reported, in the order it came.
struct DuplicatesRun
{
    // Rows of all reports joined together, so only bucketId tells which rows belong to one group.
    DuplicatesResults results;
    // One entry for each report, including the null path that marks the final one.
    QList<Path> reportedPaths;
    bool finalReport = false;
    // False when the thread was still running at the time limit. Tests check it before the rows,
    // which say little about a search that did not end.
    bool ended = false;
};

// The defaults compare the content of all files in the roots and their visible subfolders, so a
// test sets only the option it is about.
struct Options
{
    Mode mode = DuplicatesThread::Content;
    QString pattern = QStringLiteral("*");
    // Both -1 and 0 let empty files through; 1 is the smallest value that leaves them out.
    qint64 minimumSize = -1;
    bool subfolders = true;
    // Decides about hidden folders, not hidden files: when false, .t1 is still expected in a group
    // while .hidden/t0 is not.
    bool includeHidden = false;
};

// Blocks until the search is over, so a test can read the result at once. No event loop runs in
// the calling thread meanwhile.
DuplicatesRun search(const QList<Path>& roots, const Options& options = {})
{
    // The search thread writes to this without a lock. Reading it afterwards is in order because
    // wait() has returned first.
    DuplicatesRun run;
    DuplicatesThread thread(OB::Paths(roots), options.mode, options.pattern, options.minimumSize, options.subfolders,
                            options.includeHidden, nullptr);
    // The connection has to be direct: the thread object belongs to the calling thread, which is
    // blocked in wait(), so queued reports would not arrive before the result is returned.
    QObject::connect(
        &thread, &DuplicatesThread::progressReported, &thread,
        [&run](const Path& path, const DuplicatesResults& results) {
            run.results.append(results);
            run.reportedPaths.append(path);
            if (path.isNull())
                run.finalReport = true;
        },
        Qt::DirectConnection);
    thread.start();
    // The limit is 60 seconds. A search that hangs then shows as ended being false instead of
    // stalling the whole test program.
    run.ended = thread.wait(QDeadlineTimer(60000));
    return run;
}

// The groups as sorted lists of paths below the root, sorted; ids only tell
// the groups apart.
QList<QStringList> groupsOf(const DuplicatesResults& results, const QString& root)
{
    QMap<int, QStringList> byId;
    // Cuts off the root and the slash after it: with the root /tmp/t, the path /tmp/t/a/x becomes
    // a/x. The paths must therefore lie below the root, or the cut falls in the wrong place.
    for (const OB::DuplicatesResult& result : results)
        byId[result.bucketId].append(result.pathInfo.path.toString().mid(root.size() + 1));
    QList<QStringList> groups;
    for (QStringList group : std::as_const(byId)) {
        group.sort();
        groups.append(group);
    }
    // With the names sorted inside each group and the groups sorted too, the result no longer
    // depends on the order of the search. Tests about that order read run.results instead.
    std::sort(groups.begin(), groups.end());
    return groups;
}

// Clears the hook on every way out of a test, including the early return of a failed QVERIFY, so
// that it cannot reach the next test. Hooks capture locals by reference, so those locals must be
// declared before the guard in order to outlive it.
class HookGuard
{
public:
    explicit HookGuard(DuplicatesThread::Hook hook) { DuplicatesThread::setHook(std::move(hook)); }
    ~HookGuard() { DuplicatesThread::setHook({}); }
};

}

// The tests compare the complete list of groups, so they count on the tree holding nothing but the
// files they make themselves.
class DuplicatesThreadTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // A null string stands for the root of the tree.
    Path dir(const QString& relative) const { return treeDir(relative); }
    QString root() const { return m_tree->root(); }

private slots:
    void groupsFollowTheMode_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QList<QStringList>>("groups");
        // a/size.txt and c/size.txt have the same length but differ in content (abc, abd), so they
        // are missing here. Case.txt and case.txt are grouped because names play no part in this
        // mode.
        QTest::newRow("content") << DuplicatesThread::Content
                                 << QList<QStringList>{{"a/Case.txt", "b/case.txt"},
                                                       {"a/big1.bin", "b/big3.bin"},
                                                       {"a/other.txt", "a/same.txt", "b/same.txt"}};
        // Only the names count, and their case matters: b/name.txt and c/name.txt pair up with 2
        // and 3 bytes, while Case.txt and case.txt do not.
        QTest::newRow("name") << DuplicatesThread::Name
                              << QList<QStringList>{{"a/same.txt", "b/same.txt"},
                                                    {"a/size.txt", "c/size.txt"},
                                                    {"b/name.txt", "c/name.txt"}};
        // The name.txt pair drops out, 2 bytes against 3; the size.txt pair stays with 3 bytes
        // each.
        QTest::newRow("name and size") << DuplicatesThread::NameAndSize
                                       << QList<QStringList>{{"a/same.txt", "b/same.txt"},
                                                             {"a/size.txt", "c/size.txt"}};
        // Now size.txt drops out as well, since abc and abd differ.
        QTest::newRow("name and content") << DuplicatesThread::NameAndContent
                                          << QList<QStringList>{{"a/same.txt", "b/same.txt"}};
    }

    void groupsFollowTheMode()
    {
        QFETCH(Mode, mode);
        QFETCH(QList<QStringList>, groups);
        // With one more byte each, the three big files are all 5000 bytes long, and big2.bin
        // differs from the others in its last byte only.
        const QByteArray head(4999, 'x');
        for (const auto& [name, content] : QList<QPair<QString, QByteArray>>{
                 {"a/same.txt", "xyz"},
                 {"b/same.txt", "xyz"},
                 {"a/other.txt", "xyz"},
                 {"b/name.txt", "12"},
                 {"c/name.txt", "345"},
                 {"a/size.txt", "abc"},
                 {"c/size.txt", "abd"},
                 {"a/Case.txt", "qq"},
                 {"b/case.txt", "qq"},
                 // Equal first blocks: only the whole bytes tell these apart.
                 {"a/big1.bin", head + 'x'},
                 {"b/big3.bin", head + 'x'},
                 {"c/big2.bin", head + 'y'}})
            QVERIFY(m_tree->makeFile(name, content));
        Options options;
        options.mode = mode;
        const DuplicatesRun run = search({dir(QString())}, options);
        QVERIFY(run.ended);
        QVERIFY(run.finalReport);
        QCOMPARE(groupsOf(run.results, root()), groups);
    }

    void sizeHiddenAndSubfoldersChooseTheFiles_data()
    {
        QTest::addColumn<qint64>("minimumSize");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("includeHidden");
        QTest::addColumn<QList<QStringList>>("groups");
        // Expected lists have to be in the order groupsOf() gives. A dot sorts before letters, so
        // .hidden/e0 leads its group, and the group of empty files precedes that of the three-byte
        // ones.
        const QStringList empty{".hidden/e0", "e1", "sub/e2"};
        const QStringList three{".hidden/t0", ".t1", "sub/t2", "t3"};
        QTest::newRow("everything") << qint64(-1) << true << true << QList<QStringList>{{".hidden/e0", "e1", "sub/e2"}, three};
        QTest::newRow("minimum 0 keeps empty files") << qint64(0) << true << true << QList<QStringList>{empty, three};
        // The limit is inclusive: files of 3 bytes pass at 3 and are dropped at 4, as the next row
        // shows.
        QTest::newRow("minimum equal to the size") << qint64(3) << true << true << QList<QStringList>{three};
        QTest::newRow("minimum above the size") << qint64(4) << true << true << QList<QStringList>{};
        QTest::newRow("hidden folder skipped, hidden file kept")
            << qint64(1) << true << false << QList<QStringList>{{".t1", "sub/t2", "t3"}};
        // Hidden folders are allowed in this row, yet .hidden/t0 is missing because .hidden is a
        // subfolder too.
        QTest::newRow("no subfolders") << qint64(1) << false << true << QList<QStringList>{{".t1", "t3"}};
    }

    void sizeHiddenAndSubfoldersChooseTheFiles()
    {
        QFETCH(qint64, minimumSize);
        QFETCH(bool, subfolders);
        QFETCH(bool, includeHidden);
        QFETCH(QList<QStringList>, groups);
        for (const char* name : {"e1", "sub/e2", ".hidden/e0"})
            QVERIFY(m_tree->makeFile(name));
        for (const char* name : {"t3", ".t1", "sub/t2", ".hidden/t0"})
            QVERIFY(m_tree->makeFile(name, "abc"));
        Options options;
        options.minimumSize = minimumSize;
        options.subfolders = subfolders;
        options.includeHidden = includeHidden;
        const DuplicatesRun run = search({dir(QString())}, options);
        QVERIFY(run.ended);
        QCOMPARE(groupsOf(run.results, root()), groups);
    }

    void awkwardNamesAreComparedAndLinksSkipped()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("new\nline"), "same"));
        QVERIFY(m_tree->makeFile(QStringLiteral("plain"), "same"));
        QVERIFY(m_tree->makeFileRaw(OB::Test::TempTree::invalidUtf8Name(), "same"));
        // If the link were followed, it would appear as a fourth name in the group with plain.
        QVERIFY(m_tree->makeSymlink(QStringLiteral("link"), m_tree->path(QStringLiteral("plain"))));
        // These two have the same length but different content, so they add no group to the first
        // search. They serve the pattern searches further down.
        QVERIFY(m_tree->makeFile(QStringLiteral("names/x.txt"), "one"));
        QVERIFY(m_tree->makeFile(QStringLiteral("names/y.txt"), "two"));
        // The name is not valid UTF-8, so the expected text has to come from the file name codec
        // and cannot be written as a literal.
        const QString raw = OB::FileNameCodec::decode(OB::Test::TempTree::invalidUtf8Name());
        Options options;
        options.pattern = QStringLiteral("*");
        const DuplicatesRun run = search({dir(QString())}, options);
        QVERIFY(run.ended);
        QStringList expected{raw, QStringLiteral("new\nline"), QStringLiteral("plain")};
        expected.sort();
        QCOMPARE(groupsOf(run.results, root()), QList<QStringList>{expected});
        // The pattern narrows the files, case-sensitively.
        options.pattern = QStringLiteral("*.txt");
        options.mode = DuplicatesThread::Name;
        QCOMPARE(groupsOf(search({dir(QString())}, options).results, root()), QList<QStringList>{});
        // The new x.txt differs in content from names/x.txt, so the pair that follows comes from
        // the name alone. X.TXT must stay out although its content equals that of its neighbour.
        QVERIFY(m_tree->makeFile(QStringLiteral("more/x.txt"), "three"));
        QVERIFY(m_tree->makeFile(QStringLiteral("more/X.TXT"), "three"));
        QCOMPARE(groupsOf(search({dir(QString())}, options).results, root()),
                 (QList<QStringList>{{"more/x.txt", "names/x.txt"}}));
    }

    // Reads the raw rows, since groupsOf() would sort away the order under test. The rows have to
    // follow the order of the roots and share one bucketId.
    void aBucketIsReportedInOrderOfJoining()
    {
        for (const char* name : {"r1/f", "r2/f", "r3/f"})
            QVERIFY(m_tree->makeFile(name, "equal"));
        const DuplicatesRun run = search({dir("r1"), dir("r2"), dir("r3")});
        QVERIFY(run.finalReport);
        QStringList paths;
        for (const OB::DuplicatesResult& result : run.results) {
            paths << result.pathInfo.path.toString();
            QCOMPARE(result.bucketId, run.results.first().bucketId);
        }
        QCOMPARE(paths, (QStringList{m_tree->path("r1/f"), m_tree->path("r2/f"), m_tree->path("r3/f")}));
    }

    // Each reported file carries its stamp from before its content was
    // compared, so that a change from then on shows against it when the file
    // is to be deleted; here the first file is replaced by an equal one while
    // it is compared.
    void eachFileCarriesItsStampFromBeforeTheComparison()
    {
        for (const char* name : {"r1/f", "r2/f"})
            QVERIFY(m_tree->makeFile(name, "equal"));
        const Path first = Path::fromString(m_tree->path("r1/f"), false);
        const Path second = Path::fromString(m_tree->path("r2/f"), false);
        const OB::FileSystem::Stamp firstBefore = OB::FileSystem::stamp(first);
        const OB::FileSystem::Stamp secondBefore = OB::FileSystem::stamp(second);
        bool replaced = false;
        // The flag limits the replacement to the first compared block; if rewriting fails, the
        // next block tries again. The hook runs in the search thread while the test waits, so a
        // plain bool is enough.
        HookGuard guard([&](DuplicatesThread::HookPoint point, const Path&) {
            if (point == DuplicatesThread::HookPoint::CompareBlock && !replaced)
                replaced = m_tree->rewriteKeepingTimes(QStringLiteral("r1/f"), "equal", true);
        });
        const DuplicatesRun run = search({dir("r1"), dir("r2")});
        QVERIFY(replaced);
        QCOMPARE(run.results.size(), 2);
        QCOMPARE(run.results.at(0).pathInfo.path, first);
        QVERIFY(run.results.at(0).stamp == firstBefore);
        // Shows that the replacement really moved the stamp. Without this, the check above would
        // also pass for a stamp taken after the comparison.
        QVERIFY(!(run.results.at(0).stamp == OB::FileSystem::stamp(first)));
        QVERIFY(run.results.at(1).stamp == secondBefore);
    }

    void theNextExistingFileStandsForAVanishedFirst()
    {
        for (const char* name : {"r1/f", "r2/f", "r3/f"})
            QVERIFY(m_tree->makeFile(name, "equal"));
        const QString first = m_tree->path("r1/f");
        const QString third = m_tree->path("r3/f");
        // By the time r3/f is reached, r1/f and r2/f already form a group. With r1/f gone, r3/f
        // can only be matched against r2/f, and it still has to join the same bucket. The row of
        // the vanished file stays, hence three rows.
        HookGuard guard([&](DuplicatesThread::HookPoint point, const Path& path) {
            if (point == DuplicatesThread::HookPoint::File && path.toString() == third)
                QFile::remove(first);
        });
        const DuplicatesRun run = search({dir("r1"), dir("r2"), dir("r3")});
        QCOMPARE(run.results.size(), 3);
        QCOMPARE(run.results.at(2).pathInfo.path.toString(), third);
        QCOMPARE(run.results.at(2).bucketId, run.results.at(0).bucketId);
    }

    // After an abort, the closing report with a null path is expected only if no further root was
    // left to search.
    void anAbortStopsAByteComparisonUnderWay_data()
    {
        QTest::addColumn<bool>("anotherRoot");
        QTest::addColumn<bool>("finalReport");
        QTest::newRow("last root: final report follows") << false << true;
        QTest::newRow("another root follows: no final report") << true << false;
    }

    void anAbortStopsAByteComparisonUnderWay()
    {
        QFETCH(bool, anotherRoot);
        QFETCH(bool, finalReport);
        // Several blocks long, so that the comparison has blocks left to skip.
        const QByteArray content(3 * 1024 * 1024, 'z');
        QVERIFY(m_tree->makeFile("r1/big", content));
        QVERIFY(m_tree->makeFile("r1/sub/big", content));
        QVERIFY(m_tree->makeFile("r2/a", "equal"));
        QVERIFY(m_tree->makeFile("r2/b", "equal"));
        // The hook runs in the search thread, so currentThread() is the thread to stop.
        // requestInterruption() only sets a flag; the search ends when it next looks at it.
        HookGuard guard([](DuplicatesThread::HookPoint point, const Path&) {
            if (point == DuplicatesThread::HookPoint::CompareBlock)
                QThread::currentThread()->requestInterruption();
        });
        QList<Path> roots{dir("r1")};
        if (anotherRoot)
            roots.append(dir("r2"));
        const DuplicatesRun run = search(roots);
        QVERIFY(run.ended);
        // The equal pair under comparison never joined.
        QVERIFY(run.results.isEmpty());
        QCOMPARE(run.finalReport, finalReport);
    }

    // One file is never listed twice, nor as a copy of itself: a location
    // given twice, one inside another (in either order), a link to one or a
    // bind mount of one is searched once, and two names of one file (hard
    // links) are one file, not a group.
    void oneFileIsNeverListedTwice_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<bool>("hardLink");
        QTest::addColumn<QList<QStringList>>("groups");

        // a/other holds five bytes like the rest, but different ones, so it belongs to no group
        // even when it has a second name.
        const QList<QStringList> plain{{"a/sub/z", "a/x", "a/y"}};
        QTest::newRow("a;a") << QStringList{"a", "a"} << false << plain;
        QTest::newRow("a;a/sub") << QStringList{"a", "a/sub"} << false << plain;
        QTest::newRow("a/sub;a") << QStringList{"a/sub", "a"} << false << plain;
        QTest::newRow("a;link to a") << QStringList{"a", "link"} << false << plain;
        QTest::newRow("a;bind mount of a") << QStringList{"a", "mount"} << false << plain;
        QTest::newRow("hard links") << QStringList{"a"} << true << plain;
        QTest::newRow("hard links, a;a") << QStringList{"a", "a"} << true << plain;
    }

    void oneFileIsNeverListedTwice()
    {
        QFETCH(QStringList, roots);
        QFETCH(bool, hardLink);
        QFETCH(QList<QStringList>, groups);

        QVERIFY(m_tree->makeFile(QStringLiteral("a/x"), "equal"));
        QVERIFY(m_tree->makeFile(QStringLiteral("a/y"), "equal"));
        QVERIFY(m_tree->makeFile(QStringLiteral("a/sub/z"), "equal"));
        QVERIFY(m_tree->makeFile(QStringLiteral("a/other"), "other"));
        QVERIFY(m_tree->makeSymlink(QStringLiteral("link"), m_tree->path(QStringLiteral("a"))));
        if (hardLink) {
            // Every file has a second name, in another folder of the search.
            QVERIFY(m_tree->makeDir(QStringLiteral("a/names")));
            for (const char* name : {"x", "y", "sub/z", "other"}) {
                // The slash is flattened so that all second names fit in one folder: sub/z becomes
                // a/names/sub-z.
                const QString second = QStringLiteral("a/names/") + QString::fromLatin1(name).replace('/', '-');
                QVERIFY(::link(QFile::encodeName(m_tree->path(QStringLiteral("a/") + QLatin1String(name))).constData(),
                               QFile::encodeName(m_tree->path(second)).constData())
                        == 0);
            }
        }
        // The owner is declared outside the loop because the mount has to last until the search is
        // over.
        std::unique_ptr<OB::Test::BindMount> mount;
        QList<Path> paths;
        for (const QString& name : std::as_const(roots)) {
            if (name == QLatin1String("mount")) {
                mount = std::make_unique<OB::Test::BindMount>(m_tree->path(QStringLiteral("a")));
                // Bind mounts need privileges that a test run may lack, so this is asked before
                // the mounted path is used.
                if (!mount->isMounted())
                    OB_SKIP_WITHOUT_MOUNT(mount->reason());
                paths.append(Path::fromString(mount->root(), true));
            } else {
                paths.append(dir(name));
            }
        }
        const DuplicatesRun run = search(paths);
        QVERIFY(run.ended);
        QList<QStringList> found = groupsOf(run.results, root());
        if (hardLink) {
            // Either name may stand for the file; say which file it is.
            for (QStringList& group : found) {
                // Maps either name back to the first one: a/names/sub-z loses 8 characters, turns
                // into sub/z and ends as a/sub/z, while a/x loses 2 and comes out unchanged.
                for (QString& name : group)
                    name = QStringLiteral("a/") + name.mid(name.startsWith(QLatin1String("a/names/")) ? 8 : 2)
                                                     .replace('-', '/');
                // The mapping can upset the order: a/names/x sorts before a/sub/z, but the a/x it
                // turns into sorts after it.
                group.sort();
            }
        }
        QCOMPARE(found, groups);
    }

    // Opening a FIFO for reading blocks until a writer appears, and none does here. Its size is 0,
    // the same as that of the two empty files, so size alone would not keep it out of their
    // comparison.
    void aFifoNeverStallsTheSearch()
    {
        QVERIFY(m_tree->makeFifo(QStringLiteral("fifo")));
        QVERIFY(m_tree->makeFile(QStringLiteral("empty")));
        QVERIFY(m_tree->makeFile(QStringLiteral("sub/empty")));
        const DuplicatesRun run = search({dir(QString())});
        QVERIFY(run.ended);
        QCOMPARE(groupsOf(run.results, root()), (QList<QStringList>{{"empty", "sub/empty"}}));
    }
};

OB_GUI_TEST_MAIN(DuplicatesThreadTest)

#include "tst_duplicatesthread.moc"
