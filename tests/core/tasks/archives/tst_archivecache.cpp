/*
 * Checks the cache of archive listings, mostly with real archives that the archiver builds in
 * temporary folders. getOrLoadArchive answers from the stored listing while the file looks
 * unchanged and lists it again otherwise; getCachedArchive only looks up what is stored, by the
 * path's text. CountingCallback makes the difference visible: a count that stays the same between
 * two requests shows that no further run came to its end. The runs that build the archives do not
 * go through the callback and so never add to its counts.
 */
#include "core/paths/passwordmasking.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"

#include "archivertesthelpers.h"
#include "temptree.h"
#include "testmain.h"

#include <QThread>

#include <atomic>
#include <memory>

using OB::ArchiveManager;
using OB::CachedArchive;
using OB::Path;
using OB::RelativePath;
using OB::Result;
using OB::Test::TempTree;

namespace {

// Counts the archiver's runs: every run that reaches its end reports 100, and
// a run stopped at the password question asks first.
class CountingCallback : public OB::ArchiverCallback
{
public:
    void setProgress(int percent) override
    {
        if (percent == 100)
            ++finishedRuns;
    }
    // An empty answer counts as a cancelled question and ends the listing with CanceledByUser. A
    // password that is set goes back in its masked form, not as plain text.
    QByteArray getPassword(const Path&) override
    {
        ++passwordRequests;
        return password.isEmpty() ? QByteArray() : OB::PasswordMasking::obfuscatePassword(password);
    }

    // The counters are atomic, so they may be raised on another thread than the one that compares
    // them. The password is a plain field and is changed only between requests.
    std::atomic<int> finishedRuns{0};
    std::atomic<int> passwordRequests{0};
    QByteArray password;
};

// Archives tree/<name> from the files of tree/src.
void makeArchive(const TempTree& tree, const QString& name, const QStringList& items,
                 const QStringList& switches = {})
{
    // The archiver works inside src, so items are stored relative to it, as docs/a.txt and not
    // src/docs/a.txt. -spd turns off wildcard matching, so names are taken literally. A failed
    // comparison leaves only this helper; the calling test goes on.
    QCOMPARE(OB::Test::runArchiver(QStringList{"a"} + switches + QStringList{"-spd", tree.path(name)} + items,
                                   tree.path(QStringLiteral("src"))),
             0);
}

// For the file /d/a.zip and the name docs/a.txt this is the path with the text
// /d/a.zip/docs/a.txt.
Path inArchive(const Path& file, const QString& relative)
{
    return Path::archiveRoot(file).child(RelativePath(relative));
}

}

class TestArchiveCache : public QObject
{
    Q_OBJECT

private:
    // Lives from initTestCase, before the first test, to cleanupTestCase, after the last one.
    OB::CoreObjects* m_core = nullptr;

private slots:
    void initTestCase()
    {
        m_core = new OB::CoreObjects(nullptr);
        // A failure here keeps the tests of the class from running, so a missing archiver shows up
        // once and not as many puzzling listing errors.
        QVERIFY(QFileInfo(OB::Test::archiverProgram()).isExecutable());
    }

    void cleanupTestCase() { delete m_core; }

    void listedOnceByFileThenByRoot()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/docs/a.txt"), "hi"));
        makeArchive(tree, QStringLiteral("a.zip"), {"docs"});
        const Path file(tree.path(QStringLiteral("a.zip")));
        ArchiveManager manager;
        CountingCallback callback;

        const CachedArchive first = manager.getOrLoadArchive(file, &callback);
        QCOMPARE(callback.finishedRuns, 1);
        QVERIFY(first.isValid());
        QCOMPARE(first.getPathInfo(inArchive(file, QStringLiteral("docs/a.txt"))).size, 2);

        // The archive's root must lead to the same entry as the file itself, so the count stays at
        // 1.
        const CachedArchive second = manager.getOrLoadArchive(Path::archiveRoot(file), &callback);
        QCOMPARE(callback.finishedRuns, 1);
        // The same listing, shared rather than copied.
        QCOMPARE(second.archiveItems().constData(), first.archiveItems().constData());
        // Without a callback nothing is counted, so the address of the items has to show that the
        // stored listing came back. As first still holds its items, a new list could not have the
        // same address.
        QCOMPARE(manager.getOrLoadArchive(file, nullptr).archiveItems().constData(),
                 first.archiveItems().constData());
    }

    void cachedEntryLookUp()
    {
        ArchiveManager manager;
        const Path file(QStringLiteral("/d/a.zip"));
        QVERIFY(manager.getCachedArchive(QStringLiteral("/d/a.zip")).isNull());
        // The entries are put in by hand, and their two different failure codes serve as marks
        // that tell which entry a look-up found.
        manager.setArchive(CachedArchive(file, {}, Result(Result::ArchiverFailed)));
        // Stored under the file's text; the root's text with its '/' finds it.
        QCOMPARE(manager.getCachedArchive(QStringLiteral("/d/a.zip")).status().code, Result::ArchiverFailed);
        QCOMPARE(manager.getCachedArchive(QStringLiteral("/d/a.zip/")).status().code, Result::ArchiverFailed);
        // Just one trailing '/' is accepted; with two, the text matches no entry and a null
        // archive comes back.
        QVERIFY(manager.getCachedArchive(QStringLiteral("/d/a.zip//")).isNull());
        QVERIFY(manager.getCachedArchive(QStringLiteral("/d/b.zip")).isNull());
        // A later entry of the same archive replaces the earlier one.
        manager.setArchive(CachedArchive(Path::archiveRoot(file), {}, Result(Result::CanceledByUser)));
        // The replacement was stored under the root and is found by the file's text, so both forms
        // share one entry.
        QCOMPARE(manager.getCachedArchive(QStringLiteral("/d/a.zip")).status().code, Result::CanceledByUser);
    }

    // Whatever changed the file, the next request lists it again and sees the
    // new content; an unchanged file is not listed again.
    void listedAgainWhenTheFileChanged_data()
    {
        // True moves the time on by one second and leaves the content alone. False adds an item
        // and puts the old time back, so that of size and time only the size differs.
        QTest::addColumn<bool>("sameSize");
        QTest::newRow("touched: new time, same size") << true;
        QTest::newRow("new content with the old time") << false;
    }

    void listedAgainWhenTheFileChanged()
    {
        QFETCH(bool, sameSize);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/a.txt"), "a"));
        QVERIFY(tree.makeFile(QStringLiteral("src/b.txt"), "b"));
        makeArchive(tree, QStringLiteral("a.zip"), {"a.txt"});
        const QString name = QStringLiteral("a.zip");
        // A fixed time is needed so that the second row can restore exactly the same one after the
        // archive has been written again.
        QVERIFY(tree.setTime(name, 1700000000));
        const Path file(tree.path(name));
        ArchiveManager manager;
        CountingCallback callback;
        QCOMPARE(manager.getOrLoadArchive(file, &callback).archiveItems().size(), 1);
        QCOMPARE(manager.getOrLoadArchive(file, &callback).archiveItems().size(), 1);
        QCOMPARE(callback.finishedRuns, 1);

        if (sameSize) {
            QVERIFY(tree.setTime(name, 1700000001));
        } else {
            // The archiver adds to the existing archive, which then holds a.txt and b.txt; hence
            // the 2 items expected below.
            makeArchive(tree, name, {"b.txt"});
            QVERIFY(tree.setTime(name, 1700000000));
        }
        const CachedArchive changed = manager.getOrLoadArchive(file, &callback);
        QCOMPARE(callback.finishedRuns, 2);
        QCOMPARE(changed.archiveItems().size(), sameSize ? 1 : 2);
        // The new listing has replaced the old one together with its size and time, so this
        // request is served from the cache and the count stays at 2.
        QCOMPARE(manager.getOrLoadArchive(file, &callback).archiveItems().size(), sameSize ? 1 : 2);
        QCOMPARE(callback.finishedRuns, 2);
    }

    void removedArchiveIsListedAgain()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/a.txt"), "a"));
        makeArchive(tree, QStringLiteral("a.zip"), {"a.txt"});
        const Path file(tree.path(QStringLiteral("a.zip")));
        ArchiveManager manager;
        QVERIFY(manager.getOrLoadArchive(file, nullptr).isValid());
        QVERIFY(QFile::rename(file.toString(), tree.path(QStringLiteral("moved.zip"))));

        // The good listing from before must not hide that the file is gone. The failure takes its
        // place in the cache, as the look-up by text shows.
        const CachedArchive gone = manager.getOrLoadArchive(file, nullptr);
        QCOMPARE(gone.status().code, Result::ArchiverFailed);
        QVERIFY(gone.archiveItems().isEmpty());
        QCOMPARE(manager.getCachedArchive(file.toString()).status().code, Result::ArchiverFailed);

        QVERIFY(QFile::rename(tree.path(QStringLiteral("moved.zip")), file.toString()));
        // Renaming keeps the file's size and time, so the file is just as it was at the first
        // listing. The valid result shows that the stored failure is not served again.
        QVERIFY(manager.getOrLoadArchive(file, nullptr).isValid());
    }

    // A failed listing is stored with size and time 0 and tried again, and
    // asks again, at every request.
    void canceledPasswordIsAskedAgain()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/secret.txt"), "s"));
        // -mhe=on encrypts the names too, so that even a listing needs the password. With only the
        // data encrypted, the archiver could list the names without asking.
        makeArchive(tree, QStringLiteral("enc.7z"), {"secret.txt"}, {"-pS3cret", "-mhe=on"});
        const Path file(tree.path(QStringLiteral("enc.7z")));
        ArchiveManager manager;
        CountingCallback callback;

        const CachedArchive canceled = manager.getOrLoadArchive(file, &callback);
        QCOMPARE(canceled.status().code, Result::CanceledByUser);
        QCOMPARE(canceled.fileSize(), 0);
        QCOMPARE(canceled.timestamp(), 0);
        QCOMPARE(manager.getCachedArchive(file.toString()).status().code, Result::CanceledByUser);
        QCOMPARE(callback.passwordRequests, 1);

        QCOMPARE(manager.getOrLoadArchive(file, &callback).status().code, Result::CanceledByUser);
        QCOMPARE(callback.passwordRequests, 2);

        // The third request asks once more and now gets an answer. Its listing is valid and is
        // kept, so the fourth request leaves the count at 3.
        callback.password = "S3cret";
        const CachedArchive listed = manager.getOrLoadArchive(file, &callback);
        QVERIFY(listed.isValid());
        QCOMPARE(listed.archiveItems().size(), 1);
        QCOMPARE(callback.passwordRequests, 3);
        QVERIFY(!manager.getOrLoadArchive(file, &callback).needsRefresh());
        QCOMPARE(callback.passwordRequests, 3);
    }

    void fileThatIsNoArchive()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("bad.zip"), "not an archive"));
        const Path file(tree.path(QStringLiteral("bad.zip")));
        ArchiveManager manager;
        CountingCallback callback;
        const CachedArchive bad = manager.getOrLoadArchive(file, &callback);
        QCOMPARE(bad.status().code, Result::ArchiverFailed);
        QVERIFY(!bad.status().detail.isEmpty());
        manager.getOrLoadArchive(file, &callback);
        // A run that fails still reaches its end and is counted: two requests make two runs,
        // because a failure is not served from the cache.
        QCOMPARE(callback.finishedRuns, 2);
    }

    // An archive inside an archive is no file the archiver can open: it is
    // refused without a run instead of being handed over as a path that does
    // not exist.
    void nestedArchive()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/docs/x.txt"), "x"));
        makeArchive(tree, QStringLiteral("src/inner.zip"), {"docs"});
        // The inner archive lies in src as well, so it can be packed like any other file.
        makeArchive(tree, QStringLiteral("outer.zip"), {"inner.zip"});
        const Path outer(tree.path(QStringLiteral("outer.zip")));
        ArchiveManager manager;
        CountingCallback callback;

        const CachedArchive listing = manager.getOrLoadArchive(outer, &callback);
        const Path inner = inArchive(outer, QStringLiteral("inner.zip"));
        const OB::PathInfo innerInfo = listing.getPathInfo(inner);
        QVERIFY(innerInfo.path.isFile());
        QVERIFY(innerInfo.size > 0);

        const CachedArchive nested = manager.getOrLoadArchive(inner, &callback);
        QCOMPARE(nested.status().code, Result::InvalidArchive);
        QVERIFY(nested.archiveItems().isEmpty());
        // The one run is the listing of the outer archive; the request for the inner one adds
        // none.
        QCOMPARE(callback.finishedRuns, 1);
        QCOMPARE(callback.passwordRequests, 0);
    }

    // An archive in a folder whose name holds a line feed: the name reaches
    // the archiver as one argument and the entry is found by its text.
    void archiveInFolderWithLineFeed()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/a.txt"), "a"));
        QVERIFY(tree.makeDir(QStringLiteral("new\nline")));
        makeArchive(tree, QStringLiteral("new\nline/a.zip"), {"a.txt"});
        const Path file(tree.path(QStringLiteral("new\nline/a.zip")));
        ArchiveManager manager;
        CountingCallback callback;
        const CachedArchive listing = manager.getOrLoadArchive(file, &callback);
        QVERIFY(listing.isValid());
        // The look-up by text takes the file's path with the stored name after it; the size 1 is
        // the single byte of a.txt.
        QCOMPARE(listing.getPathInfoFromStr(file.toString() + QStringLiteral("/a.txt")).size, 1);
        QCOMPARE(manager.getCachedArchive(file.toString() + QLatin1Char('/')).archiveItems().size(), 1);
        manager.getOrLoadArchive(Path::archiveRoot(file), &callback);
        QCOMPARE(callback.finishedRuns, 1);
    }

    // Threads that ask at the same time get whole listings, and the cache
    // keeps one that serves the next request without a run.
    void twoThreadsAtOnce()
    {
        TempTree tree;
        QStringList names;
        for (int i = 0; i < 200; ++i) {
            names.append(QStringLiteral("f%1.txt").arg(i));
            QVERIFY(tree.makeFile(QStringLiteral("src/") + names.last(), "x"));
        }
        makeArchive(tree, QStringLiteral("a.zip"), names);
        makeArchive(tree, QStringLiteral("b.7z"), names.first(10));
        const Path a(tree.path(QStringLiteral("a.zip")));
        const Path b(tree.path(QStringLiteral("b.7z")));
        ArchiveManager manager;

        // The vector has its full size before the first thread starts. Each thread writes only to
        // its own element, and no growth can move the elements meanwhile.
        std::vector<CachedArchive> results(4);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < 4; ++i) {
            // Threads 0 and 2 ask for a.zip by its file, thread 1 for the same archive by its
            // root, and thread 3 for b.7z, so requests for one entry and for different entries
            // meet.
            const Path path = i == 3 ? b : (i == 1 ? Path::archiveRoot(a) : a);
            // The path and the index change with each pass and are captured by value. The manager
            // and the results are shared by reference and must outlive the threads.
            threads.emplace_back(QThread::create([&manager, &results, path, i] {
                results[i] = manager.getOrLoadArchive(path, nullptr);
            }));
            threads.back()->start();
        }
        // The results may be read only after every thread has ended.
        for (const auto& thread : threads)
            QVERIFY(thread->wait(60000));

        for (int i = 0; i < 3; ++i) {
            QVERIFY(results.at(i).isValid());
            QCOMPARE(results.at(i).archiveItems().size(), 200);
        }
        QCOMPARE(results.at(3).archiveItems().size(), 10);
        CountingCallback callback;
        QCOMPARE(manager.getOrLoadArchive(a, &callback).archiveItems().size(), 200);
        QCOMPARE(manager.getOrLoadArchive(b, &callback).archiveItems().size(), 10);
        // The callback is new and saw only the last two requests, so 0 means that both archives
        // came from the cache.
        QCOMPARE(callback.finishedRuns, 0);
    }
};

OB_TEST_MAIN(TestArchiveCache)
#include "tst_archivecache.moc"
