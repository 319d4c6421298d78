/*
 * Checks the worker that compares a shown folder or archive with its last known listing and sends
 * back one answer. A test keeps a listing, changes the disk, then calls checkDir() or
 * checkArchive() with a request id. AnswerRecorder stores what comes back; as the worker is called
 * directly on the test's thread, the answer is there when the call returns. It says "unchanged",
 * or gives the contents of a folder or of an archive folder, which may be an ancestor if the shown
 * one is gone. Two tests pass the worker their own listing function to bring about failures that
 * are hard to get from a real disk.
 */
#include "gui/dirlist/dirlistdataworker.h"

#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/services/preferredsorting.h"
#include "core/tasks/archives/archiveutils.h"

#include "archivertesthelpers.h"
#include "dirlisttesting.h"
#include "guitestmain.h"
#include "temptree.h"

#include <QFile>

#include <memory>

using OB::CachedArchive;
using OB::DirListDataWorker;
using OB::ErrorCode;
using OB::FileSystem;
using OB::Path;
using OB::PathInfos;
using OB::PathUtils;
using OB::PreferredSorting;
using OB::Test::TempTree;
using OB::Test::dirPath;
using OB::Test::namesOf;

namespace {

// The one answer of a check.
struct Answer
{
    QString kind;  // "unchanged", "dir" or "archive"; empty when none came
    // Counted so that a check that answers twice, or not at all, is noticed. The id starts at -1,
    // which no test uses as a request id.
    int answers = 0;
    int id = -1;
    Path dir;
    PathInfos sorted;
    // Set by "dir" answers only, as the archive is by "archive" answers only. The sorted list is
    // filled by both.
    PathInfos raw;
    CachedArchive archive;
};

// Connects to every answer of the worker; the checks run on this thread.
class AnswerRecorder
{
public:
    // The lambdas hold "this" and have no context object, so they run directly in the emitting
    // thread and the recorder must live until the last answer. The tests declare it after the
    // worker and hence destroy it first.
    explicit AnswerRecorder(DirListDataWorker& worker)
    {
        QObject::connect(&worker, &DirListDataWorker::contentsUnchanged, [this](int id) {
            record(QStringLiteral("unchanged"), id);
        });
        QObject::connect(&worker, &DirListDataWorker::dirContentsChanged,
                         [this](int id, const Path& dir, const PathInfos& sorted, const PathInfos& raw) {
                             record(QStringLiteral("dir"), id);
                             answer.dir = dir;
                             answer.sorted = sorted;
                             answer.raw = raw;
                         });
        // An archive answer has no raw list, but it brings the archive that was read, for the next
        // check to start from.
        QObject::connect(&worker, &DirListDataWorker::archiveContentsChanged,
                         [this](int id, const Path& dir, const PathInfos& infos, const CachedArchive& archive) {
                             record(QStringLiteral("archive"), id);
                             answer.dir = dir;
                             answer.sorted = infos;
                             answer.archive = archive;
                         });
    }

    Answer answer;

private:
    // A later answer overwrites the earlier one, so the count is what gives a second one away.
    void record(const QString& kind, int id)
    {
        answer.kind = kind;
        answer.id = id;
        ++answer.answers;
    }
};

// DeleteFolder removes the shown folder alone, DeleteChain its parent too, so the worker has to
// climb one step or two.
enum WorkerChange { Unchanged, TouchFile, GrowFile, RenameFile, DeleteFolder, DeleteChain, NewFile };

// A failure gives an empty list. A listing that worked is never empty, because it holds an item
// for the folder itself, so the two cannot be mixed up.
PathInfos listing(const Path& dir)
{
    ErrorCode code = ErrorCode::Success;
    PathInfos infos = FileSystem::loadUnsortedDirContents(dir, code, 0);
    return code == ErrorCode::Success ? infos : PathInfos();
}

}

class TestDirListDataWorker : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // An archive below the tree, with a folder "top/mid/shown/" of two files.
    QString makeShownArchive(qint64 time)
    {
        // An empty string means that a step failed; callers check it before use. The time is a
        // parameter so that an archive written later to the same path can be given another one.
        const QString archive = m_tree->path(QStringLiteral("box.7z"));
        if (!m_tree->makeFile(QStringLiteral("src/top/mid/shown/one.txt"), "1")
            || !m_tree->makeFile(QStringLiteral("src/top/mid/shown/two.txt"), "22")
            || !m_tree->makeFile(QStringLiteral("src/top/other.txt"), "3")
            || !OB::Test::makeArchive(archive, m_tree->path(QStringLiteral("src")), {QStringLiteral("top")}, time))
            return QString();
        return archive;
    }

private slots:
    void localFolder_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answerDir");

        // An unchanged answer names no folder, hence the empty column. For a deleted folder the
        // expected one is the nearest ancestor that still exists.
        QTest::newRow("unchanged") << int(Unchanged) << "unchanged" << QString();
        QTest::newRow("new time, same size") << int(TouchFile) << "dir" << "top/mid/shown";
        QTest::newRow("new size, same time") << int(GrowFile) << "dir" << "top/mid/shown";
        QTest::newRow("renamed, all else equal") << int(RenameFile) << "dir" << "top/mid/shown";
        QTest::newRow("new file") << int(NewFile) << "dir" << "top/mid/shown";
        QTest::newRow("folder deleted") << int(DeleteFolder) << "dir" << "top/mid";
        QTest::newRow("chain deleted") << int(DeleteChain) << "dir" << "top";
    }

    void localFolder()
    {
        QFETCH(int, change);
        QFETCH(QString, kind);
        QFETCH(QString, answerDir);

        QVERIFY(m_tree->makeFile(QStringLiteral("top/mid/shown/a.txt"), "abc"));
        QVERIFY(m_tree->makeDir(QStringLiteral("top/mid/shown/sub")));
        QVERIFY(m_tree->setTime(QStringLiteral("top/mid/shown/a.txt"), 1000000));
        // Set last, because making entries in a folder changes the folder's own time.
        QVERIFY(m_tree->setTime(QStringLiteral("top/mid/shown"), 2000000));
        const Path shown = treeDir(QStringLiteral("top/mid/shown"));
        const PathInfos last = listing(shown);
        // The folder itself, a.txt and sub.
        QCOMPARE(last.size(), 3);

        switch (change) {
        case TouchFile:
            QVERIFY(m_tree->setTime(QStringLiteral("top/mid/shown/a.txt"), 1000001));
            break;
        case GrowFile:
            // From 3 to 4 bytes with the old time put back, so that the size alone gives the
            // change away.
            QVERIFY(m_tree->makeFile(QStringLiteral("top/mid/shown/a.txt"), "abcd"));
            QVERIFY(m_tree->setTime(QStringLiteral("top/mid/shown/a.txt"), 1000000));
            break;
        case RenameFile:
            // Only the name differs: the folder's own time is put back.
            QVERIFY(QFile::rename(m_tree->path(QStringLiteral("top/mid/shown/a.txt")),
                                  m_tree->path(QStringLiteral("top/mid/shown/b.txt"))));
            QVERIFY(m_tree->setTime(QStringLiteral("top/mid/shown"), 2000000));
            break;
        case NewFile:
            QVERIFY(m_tree->makeFile(QStringLiteral("top/mid/shown/new"), "x"));
            break;
        case DeleteFolder:
            QVERIFY(QDir(m_tree->path(QStringLiteral("top/mid/shown"))).removeRecursively());
            break;
        case DeleteChain:
            QVERIFY(QDir(m_tree->path(QStringLiteral("top/mid"))).removeRecursively());
            break;
        default:
            break;
        }

        DirListDataWorker worker;
        AnswerRecorder recorder(worker);
        // The id is an arbitrary number that has to come back as it was given, for the caller to
        // match the answer to its request.
        worker.checkDir(41, shown, last);
        const Answer& answer = recorder.answer;
        QCOMPARE(answer.answers, 1);
        QCOMPARE(answer.kind, kind);
        QCOMPARE(answer.id, 41);
        if (kind != QLatin1String("dir"))
            return;
        const Path expectedDir = treeDir(answerDir);
        QCOMPARE(answer.dir, expectedDir);
        // The raw list must equal a plain listing, order included, because it is what the next
        // check is compared with. The sorted list holds the same items by name, with the folder
        // itself still first.
        QCOMPARE(answer.raw, listing(expectedDir));
        PathInfos sorted = answer.raw;
        PreferredSorting::sortByName(sorted);
        QCOMPARE(answer.sorted, sorted);
        QCOMPARE(answer.sorted.first().path, expectedDir);
    }

    // The listing of the last poll came back in another order: changed.
    void otherOrderCountsAsChanged()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("d/a")));
        QVERIFY(m_tree->makeFile(QStringLiteral("d/b")));
        const Path dir = treeDir(QStringLiteral("d"));
        PathInfos last = listing(dir);
        QCOMPARE(last.size(), 3);
        // Entry 0 is the folder itself, so this swaps "a" and "b", whichever came first. Lists are
        // compared position by position: a caller has to keep the raw list as it came, since a
        // re-sorted one could look changed with nothing changed on disk.
        last.swapItemsAt(1, 2);
        DirListDataWorker worker;
        AnswerRecorder recorder(worker);
        worker.checkDir(1, dir, last);
        QCOMPARE(recorder.answer.kind, QStringLiteral("dir"));
    }

    // A folder that is still there but cannot be listed at the moment (no
    // free descriptor, an I/O error, no access) keeps its listing.
    void failureOfAnExistingFolder_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("failed") << int(ErrorCode::Failed);
        QTest::newRow("refused") << int(ErrorCode::Refused);
    }

    void failureOfAnExistingFolder()
    {
        QFETCH(int, code);
        QVERIFY(m_tree->makeFile(QStringLiteral("top/shown/a")));
        const Path shown = treeDir(QStringLiteral("top/shown"));
        const PathInfos last = listing(shown);
        // Only the shown folder fails; its parents list as usual.
        QStringList asked;
        // Stands in for the real listing function: it returns the items and reports failure
        // through the error argument. The shown folder does exist on disk, which is what makes
        // this differ from a deleted one.
        DirListDataWorker worker([&](const Path& dir, ErrorCode& error, int reserve) {
            asked.append(dir.toString());
            if (dir != shown)
                return FileSystem::loadUnsortedDirContents(dir, error, reserve);
            error = ErrorCode(code);
            return PathInfos();
        });
        AnswerRecorder recorder(worker);
        worker.checkDir(7, shown, last);
        QCOMPARE(recorder.answer.answers, 1);
        QCOMPARE(recorder.answer.kind, QStringLiteral("unchanged"));
        QCOMPARE(recorder.answer.id, 7);
        // Asked once, and no parent after it. Climbing here would throw the user out of a folder
        // that is only unreadable for the moment.
        QCOMPARE(asked, QStringList{shown.toString()});
    }

    // The folder is gone and no ancestor, not even home, can be listed: the
    // walk visits each once and the listing stays for the next poll.
    void nothingListable()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("top/shown")));
        const Path shown = treeDir(QStringLiteral("top/shown"));
        const PathInfos last = listing(shown);
        // With "top" gone, the shown folder really does not exist, so the worker has to look for
        // an ancestor. The function below refuses each one.
        QVERIFY(QDir(m_tree->path(QStringLiteral("top"))).removeRecursively());
        QStringList asked;
        DirListDataWorker worker([&](const Path& dir, ErrorCode& error, int) {
            asked.append(dir.toString());
            error = ErrorCode::Failed;
            return PathInfos();
        });
        AnswerRecorder recorder(worker);
        worker.checkDir(3, shown, last);
        QCOMPARE(recorder.answer.answers, 1);
        QCOMPARE(recorder.answer.kind, QStringLiteral("unchanged"));
        QCOMPARE(recorder.answer.id, 3);

        // The expected walk: the shown folder, then its parents up to the root, whose parent is
        // null and ends the loop, then the fallback folder last. Comparing the whole list proves
        // the order and that no step is repeated.
        QStringList expected{shown.toString()};
        for (Path dir = shown.parent(); !dir.isNull(); dir = dir.parent())
            expected.append(dir.toString());
        expected.append(PathUtils::getFallbackDir().toString());
        QCOMPARE(asked, expected);
    }

    void archiveUnchanged()
    {
        const QString archive = makeShownArchive(1500000000);
        QVERIFY(!archive.isEmpty());
        const CachedArchive cached = OB::ArchiveUtils::loadArchive(Path(archive), nullptr);
        QVERIFY(cached.isValid());
        DirListDataWorker worker;
        AnswerRecorder recorder(worker);
        // The file is as it was when the cached archive was read, so the answer carries just the
        // id.
        worker.checkArchive(5, Path::archiveRoot(Path(archive)).child(OB::RelativePath(QStringLiteral("top/mid/"))),
                            cached);
        QCOMPARE(recorder.answer.answers, 1);
        QCOMPARE(recorder.answer.kind, QStringLiteral("unchanged"));
        QCOMPARE(recorder.answer.id, 5);
    }

    // The archive is written anew; the shown folder lies at "top/mid/shown/".
    void archiveReplaced_data()
    {
        QTest::addColumn<QStringList>("newItems");
        QTest::addColumn<QString>("answerDir");
        QTest::addColumn<QStringList>("answerNames");

        // The new items are the whole content of the new archive. The answer climbs from
        // "top/mid/shown/" to the nearest folder that is still in it. If none is left, it is the
        // archive's root, written here as an empty string, whose base item bears the file's name.
        QTest::newRow("folder kept") << QStringList{"top/mid/shown/one.txt"} << "top/mid/shown/"
                                     << QStringList{"shown", "one.txt"};
        QTest::newRow("folder gone") << QStringList{"top/mid/keep.txt"} << "top/mid/"
                                     << QStringList{"mid", "keep.txt"};
        QTest::newRow("all gone") << QStringList{"else.txt"} << "" << QStringList{"box.7z", "else.txt"};
    }

    void archiveReplaced()
    {
        QFETCH(QStringList, newItems);
        QFETCH(QString, answerDir);
        QFETCH(QStringList, answerNames);

        const QString archive = makeShownArchive(1500000000);
        QVERIFY(!archive.isEmpty());
        const CachedArchive cached = OB::ArchiveUtils::loadArchive(Path(archive), nullptr);
        QVERIFY(cached.isValid());
        for (const QString& item : newItems)
            QVERIFY(m_tree->makeFile(QStringLiteral("new/") + item, "new"));
        // Written over the old file with a later time, 1600000000 after 1500000000, so it counts
        // as changed even if the size happened to be the same.
        QVERIFY(OB::Test::makeArchive(archive, m_tree->path(QStringLiteral("new")), newItems, 1600000000));

        const Path root = Path::archiveRoot(Path(archive));
        DirListDataWorker worker;
        AnswerRecorder recorder(worker);
        worker.checkArchive(9, root.child(OB::RelativePath(QStringLiteral("top/mid/shown/"))), cached);
        const Answer& answer = recorder.answer;
        QCOMPARE(answer.answers, 1);
        QCOMPARE(answer.kind, QStringLiteral("archive"));
        QCOMPARE(answer.id, 9);
        const Path expectedDir = answerDir.isEmpty() ? root : root.child(OB::RelativePath(answerDir));
        QCOMPARE(answer.dir, expectedDir);
        QCOMPARE(namesOf(answer.sorted), answerNames);
        QCOMPARE(answer.sorted.first().path, expectedDir);
        // The answer has to bring the archive as newly read and up to date. With a stale one, the
        // next check would find a change again.
        QVERIFY(answer.archive.isValid());
        QVERIFY(!answer.archive.needsRefresh());
        QCOMPARE(answer.archive.archiveFile(), Path(archive));
    }

    void archiveReplacedByOtherFile()
    {
        const QString archive = makeShownArchive(1500000000);
        QVERIFY(!archive.isEmpty());
        const CachedArchive cached = OB::ArchiveUtils::loadArchive(Path(archive), nullptr);
        QVERIFY(cached.isValid());
        // The path still exists but can no longer be read as an archive, so no folder inside it
        // can be shown. The worker steps out to the folder that holds the file and answers as for
        // a local folder, raw list included.
        QVERIFY(m_tree->makeFile(QStringLiteral("box.7z"), "no archive at all"));

        DirListDataWorker worker;
        AnswerRecorder recorder(worker);
        worker.checkArchive(2, Path::archiveRoot(Path(archive)).child(OB::RelativePath(QStringLiteral("top/mid/"))),
                            cached);
        const Answer& answer = recorder.answer;
        QCOMPARE(answer.answers, 1);
        QCOMPARE(answer.kind, QStringLiteral("dir"));
        QCOMPARE(answer.id, 2);
        QCOMPARE(answer.dir, dirPath(m_tree->root()));
        QCOMPARE(answer.raw, listing(dirPath(m_tree->root())));
    }

    // A tar may hold one name twice; the poll shows each name once, as the load does.
    void archiveWithRepeatedNames()
    {
        const QString archive = m_tree->path(QStringLiteral("twice.tar"));
        // The cached state has one entry. The file is then written again with three, two of them
        // under the same name.
        QVERIFY(OB::Test::writeTar(archive, {{"d/one", "1", {}}}));
        const CachedArchive cached = OB::ArchiveUtils::loadArchive(Path(archive), nullptr);
        QVERIFY(cached.isValid());
        QVERIFY(OB::Test::writeTar(archive, {{"d/one", "1", {}}, {"d/two", "2", {}}, {"d/one", "11", {}}}));
        // Sets a time of its own, so that the change does not depend on how quickly the two writes
        // follow each other.
        QVERIFY(m_tree->setTime(QStringLiteral("twice.tar"), 1600000000));

        const Path shown = Path::archiveRoot(Path(archive)).childDir(QStringLiteral("d"));
        // The archive itself lists the name twice.
        const CachedArchive fresh = OB::ArchiveUtils::loadArchive(Path(archive), nullptr);
        // The folder itself, "one", "two" and "one" again make 4. The answer below has 3, so it is
        // the worker that drops the repeated name.
        QCOMPARE(fresh.getChildPathInfos(shown, true).size(), 4);

        DirListDataWorker worker;
        AnswerRecorder recorder(worker);
        worker.checkArchive(4, shown, cached);
        QCOMPARE(recorder.answer.kind, QStringLiteral("archive"));
        QCOMPARE(namesOf(recorder.answer.sorted), (QStringList{"d", "one", "two"}));
    }
};

OB_GUI_TEST_MAIN(TestDirListDataWorker)
#include "tst_dirlistdataworker.moc"
