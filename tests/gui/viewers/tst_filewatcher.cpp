/*
 * Drives a FileWatcher against real files in a temporary tree and checks what it reports, through
 * signal spies on fileChanged and fileRemoved. A test loads a path, alters the file on disk, lets
 * a poll pass on the test clock or calls checkFile, and then compares the signal counts. One
 * report ends the polling, so a test that expects a further one calls reload or load in between.
 * The cases cover plain files, symbolic links, missing files and archive members, the last being
 * read from a temporary copy while the archive itself is watched.
 */
#include "gui/viewers/filewatcher.h"

#include "core/paths/filesystem.h"
#include "core/services/corepreferences.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "temptree.h"
#include "timerclock.h"
#include "treeguitest.h"

#include <QSignalSpy>
#include <QWidget>

#include <sys/stat.h>

using OB::FileWatcher;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Longer than one poll, so that a change would have been seen. The test
// clock lets it pass at once.
constexpr int pastOnePollMs = 1500;

// Lets one poll's time pass for the watcher; false when it was not polling.
bool pollOnce(FileWatcher& watcher)
{
    // A result of zero means that no timer of this watcher ran in that time, which the tests read
    // as polling having stopped.
    return OB::Test::TimerClock::advance(&watcher, pastOnePollMs) > 0;
}

// The ways a.txt is altered between load and the poll. Most leave some of its attributes as they
// were, so that a watcher comparing just size or modification time would fail a row.
enum class Change { Append, Touch, SameSizeTimePutBack, Read, Chmod, Remove, ReplaceSameSizeAndTime };

}

class FileWatcherTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // Gives the absolute path in the temporary tree, so the tests can name files relative to its
    // root.
    Path file(const QString& relative) const { return Path::fromString(m_tree->path(relative), false); }

private slots:
    // The two flags serve as expected signal counts, 0 or 1, and are never both true. Both false,
    // as in the read row, means that nothing may be reported and polling must go on.
    void reportsChanges_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("removed");
        QTest::newRow("appended") << Change::Append << true << false;
        QTest::newRow("touched, same size") << Change::Touch << true << false;
        // Within the same second as well: the change time and the nanoseconds tell.
        QTest::newRow("rewritten, same size, time put back") << Change::SameSizeTimePutBack << true << false;
        QTest::newRow("read") << Change::Read << false << false;
        // The change time moves with the permissions too.
        QTest::newRow("permissions only") << Change::Chmod << true << false;
        QTest::newRow("deleted") << Change::Remove << false << true;
        QTest::newRow("replaced by same size and time") << Change::ReplaceSameSizeAndTime << true << false;
    }

    void reportsChanges()
    {
        QWidget window;
        QFETCH(Change, change);
        QFETCH(bool, changed);
        QFETCH(bool, removed);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "hello"));
        // A fixed time in the past gives the later cases a known value to restore: 1500000000
        // again means the modification time looks untouched.
        QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1500000000));
        FileWatcher watcher(&window);
        QSignalSpy changedSpy(&watcher, &FileWatcher::fileChanged);
        QSignalSpy removedSpy(&watcher, &FileWatcher::fileRemoved);
        watcher.load(file(QStringLiteral("a.txt")));
        QCOMPARE(watcher.status(), int(FileWatcher::Ok));
        QCOMPARE(watcher.fileInfo().size, 5);

        const QString name = m_tree->path(QStringLiteral("a.txt"));
        // Taken after load, so it is the change time the watcher has already seen. The cases below
        // that compare against it must move beyond it, or the poll would have nothing to notice.
        const timespec before = OB::Test::changeTime(name);
        switch (change) {
        case Change::Append:
            // Puts the modification time back, so it cannot give the change away; the size does,
            // growing from 5 to 12 bytes.
            QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "hello, world"));
            QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1500000000));
            break;
        case Change::Touch:
            QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1600000000));
            break;
        case Change::SameSizeTimePutBack:
            // The new text has the same five bytes in length, so the size does not help here.
            QVERIFY(OB::Test::rewriteUnseen(name, "HELLO", false));
            break;
        case Change::Read:
            // Reading can move at most the access time, which must not count as a change.
            QCOMPARE(OB::Test::readFile(name), QByteArray("hello"));
            break;
        case Change::Chmod:
            // Size and modification time stay as they are. The step is tied to the change time
            // because file timestamps can be coarser than the gap between two calls.
            QVERIFY(OB::Test::untilChangeTimeMoves(name, before,
                                                   [&] { return m_tree->setMode(QStringLiteral("a.txt"), 0600); }));
            break;
        case Change::Remove:
            QVERIFY(OB::FileSystem::removeFile(file(QStringLiteral("a.txt"))));
            break;
        case Change::ReplaceSameSizeAndTime:
            // The file is gone only between two polls. At the next one the name exists again, so
            // the expected report is a change and not a removal.
            QVERIFY(OB::FileSystem::removeFile(file(QStringLiteral("a.txt"))));
            QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "HELLO"));
            // It may even get the inode of the file it replaces.
            QVERIFY(OB::Test::untilChangeTimeMoves(
                name, before, [&] { return m_tree->setTime(QStringLiteral("a.txt"), 1500000000); }));
            break;
        }

        QVERIFY(pollOnce(watcher));
        if (!changed && !removed) {
            QCOMPARE(changedSpy.count() + removedSpy.count(), 0);
            // Still polling: a real change is seen afterwards.
            QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1700000000));
            QVERIFY(pollOnce(watcher));
            QCOMPARE(changedSpy.count(), 1);
            return;
        }
        QCOMPARE(changedSpy.count(), int(changed));
        QCOMPARE(removedSpy.count(), int(removed));

        // Stopped after one report, until reloaded.
        if (changed) {
            // The file changes again, yet neither the clock nor a direct checkFile raises the
            // count above 1. Only reload takes 1700000000 as the new state and starts polling
            // again, so the step to 1800000000 gives the second report.
            QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1700000000));
            QVERIFY(!pollOnce(watcher));
            watcher.checkFile();
            QCOMPARE(changedSpy.count(), 1);
            watcher.reload();
            QCOMPARE(watcher.fileInfo().timestamp, 1700000000);
            QVERIFY(m_tree->setTime(QStringLiteral("a.txt"), 1800000000));
            QVERIFY(pollOnce(watcher));
            QCOMPARE(changedSpy.count(), 2);
        }
    }

    // A check asked for at once reports like a tick, and only once per reload.
    void checkOnDemandReportsOnce()
    {
        QWidget window;
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "hello"));
        FileWatcher watcher(&window);
        QSignalSpy removedSpy(&watcher, &FileWatcher::fileRemoved);
        watcher.load(file(QStringLiteral("a.txt")));
        // Nothing has changed since load, so a direct check must stay silent.
        watcher.checkFile();
        QCOMPARE(removedSpy.count(), 0);
        QVERIFY(OB::FileSystem::removeFile(file(QStringLiteral("a.txt"))));
        watcher.checkFile();
        QCOMPARE(removedSpy.count(), 1);
        // The file is still missing, but that has been reported already, so the count stays at 1.
        watcher.checkFile();
        QCOMPARE(removedSpy.count(), 1);
    }

    // Changes from outside reach what the link shows, so that a later save
    // does not write over them unasked.
    void aLinkIsWatchedThroughToItsFile()
    {
        QWidget window;
        QVERIFY(m_tree->makeFile(QStringLiteral("target.txt"), "x"));
        QVERIFY(m_tree->makeSymlink(QStringLiteral("link.txt"), QStringLiteral("target.txt")));
        FileWatcher watcher(&window);
        QSignalSpy changedSpy(&watcher, &FileWatcher::fileChanged);
        QSignalSpy removedSpy(&watcher, &FileWatcher::fileRemoved);
        watcher.load(file(QStringLiteral("link.txt")));
        QCOMPARE(watcher.status(), int(FileWatcher::Ok));
        // The path stays that of the link while the size is that of the target: 1 byte for "x",
        // not the length of the link's own text.
        QCOMPARE(watcher.fileInfo().path, file(QStringLiteral("link.txt")));
        QCOMPARE(watcher.fileInfo().size, 1);
        QVERIFY(m_tree->makeFile(QStringLiteral("target.txt"), "longer now"));
        QVERIFY(pollOnce(watcher));
        QCOMPARE(changedSpy.count(), 1);
        // Needed before the next step, since the report above ended the polling and the removal
        // would go unnoticed.
        watcher.reload();
        QCOMPARE(watcher.fileInfo().size, 10);
        // Its file gone, the link shows nothing any more.
        QVERIFY(OB::FileSystem::removeFile(file(QStringLiteral("target.txt"))));
        QVERIFY(pollOnce(watcher));
        QCOMPARE(removedSpy.count(), 1);
    }

    void missingFileWarnsAndDoesNotPoll()
    {
        QWidget window;
        FileWatcher watcher(&window);
        QSignalSpy removedSpy(&watcher, &FileWatcher::fileRemoved);
        {
            // The answer is queued before load, because the warning is modal and has to be
            // dismissed while load is under way. Only the first line of its text is compared;
            // value(0) yields an empty entry if no dialog came, so the comparison fails instead of
            // reading past the list.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            watcher.load(file(QStringLiteral("missing.txt")));
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
            QCOMPARE(answerer.seen().value(0).text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("File does not exist."));
        }
        QCOMPARE(watcher.status(), int(FileWatcher::NotAFile));
        // A file that was not there at load cannot be removed later, so neither a tick nor a
        // direct check may report it.
        QVERIFY(!pollOnce(watcher));
        watcher.checkFile();
        QCOMPARE(removedSpy.count(), 0);

        // The failed load must not spoil the watcher: the same object loads another file, polls it
        // and reports its removal.
        QVERIFY(m_tree->makeFile(QStringLiteral("b.txt"), "b"));
        watcher.load(file(QStringLiteral("b.txt")));
        QCOMPARE(watcher.status(), int(FileWatcher::Ok));
        QVERIFY(OB::FileSystem::removeFile(file(QStringLiteral("b.txt"))));
        QVERIFY(pollOnce(watcher));
        QCOMPARE(removedSpy.count(), 1);
    }

    void archivedFileIsReadFromACopyAndTheArchiveWatched()
    {
        QWidget window;
        QVERIFY(m_tree->makeFile(QStringLiteral("src/inner.txt"), "inside"));
        const QString archive = m_tree->path(QStringLiteral("a.zip"));
        // The archiver runs inside src, so the member is stored as inner.txt without a directory
        // in front, matching the path built below.
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", archive, "inner.txt"}, m_tree->path(QStringLiteral("src"))), 0);
        const Path member = Path::archiveRoot(file(QStringLiteral("a.zip"))).childFile(QStringLiteral("inner.txt"));

        // Held by pointer so that the test can destroy it before the end and look for what it
        // leaves on disk.
        auto watcher = std::make_unique<FileWatcher>(&window);
        QSignalSpy removedSpy(watcher.get(), &FileWatcher::fileRemoved);
        watcher->load(member);
        QCOMPARE(watcher->status(), int(FileWatcher::Ok));
        const Path firstCopy = watcher->fileInfo().path;
        // fileInfo describes the extracted copy, not the member: an ordinary file under the
        // temporary directory, holding the 6 bytes of "inside".
        QVERIFY(!firstCopy.isArchived());
        QVERIFY(firstCopy.toString().startsWith(OB::CorePreferences::temporaryDir().toString()));
        QCOMPARE(OB::FileSystem::getPathInfo(firstCopy).size, 6);

        // A reload extracts again; the copy it replaces goes.
        watcher->reload();
        const Path secondCopy = watcher->fileInfo().path;
        // The copies do not share a directory, so the first one's parent must vanish along with
        // it.
        QVERIFY(secondCopy != firstCopy);
        QVERIFY(!OB::FileSystem::exists(firstCopy.toString()));
        QVERIFY(!OB::FileSystem::exists(firstCopy.parent().toString()));

        // Any change of the archive counts as the member being gone.
        QVERIFY(m_tree->setMode(QStringLiteral("a.zip"), 0600));
        QVERIFY(pollOnce(*watcher));
        QCOMPARE(removedSpy.count(), 1);

        // Destroying the watcher must remove the last copy and its directory, even after a removal
        // was reported.
        watcher.reset();
        QVERIFY(!OB::FileSystem::exists(secondCopy.toString()));
        QVERIFY(!OB::FileSystem::exists(secondCopy.parent().toString()));
    }

    void memberThatCannotBeExtractedDoesNotPoll()
    {
        QWidget window;
        QVERIFY(m_tree->makeFile(QStringLiteral("src/inner.txt"), "inside"));
        const QString archive = m_tree->path(QStringLiteral("a.zip"));
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", archive, "inner.txt"}, m_tree->path(QStringLiteral("src"))), 0);
        // The archive is there but has no member of this name, so the failure comes from the
        // extraction and not from a missing archive.
        const Path member = Path::archiveRoot(file(QStringLiteral("a.zip"))).childFile(QStringLiteral("gone.txt"));
        FileWatcher watcher(&window);
        QSignalSpy removedSpy(&watcher, &FileWatcher::fileRemoved);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        watcher.load(member);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        // One failed load must give exactly one warning, not a second one for the missing copy.
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Path does not exist."));
        QCOMPARE(watcher.status(), int(FileWatcher::NoTemporaryCopy));
        QVERIFY(watcher.fileInfo().isNull());
        // Not polling: a change of the archive goes unreported.
        QVERIFY(m_tree->setMode(QStringLiteral("a.zip"), 0600));
        QVERIFY(!pollOnce(watcher));
        watcher.checkFile();
        QCOMPARE(removedSpy.count(), 0);
    }
};

OB_GUI_TEST_MAIN(FileWatcherTest)

#include "tst_filewatcher.moc"
