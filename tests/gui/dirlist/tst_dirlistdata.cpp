/*
 * Drives a folder listing over real folders and archives in a temporary tree and checks what it
 * shows, when it polls and what it announces. A test builds files, loads a path, then changes the
 * disk or hands in an answer, and compares items, signals and timers. Refreshing is a loop: the
 * timer or requestRefresh() sends a request with an id and stays off while it is out; the answer
 * brings that id back and arms the timer again. Some tests step the timer with TimerClock, others
 * let events run with the QTRY macros. The preferences, the broadcast and the archive cache are
 * shared state outside the listing.
 */
#include "gui/dirlist/dirlistdata.h"

#include "core/paths/filesystem.h"
#include "core/paths/pathmapping.h"
#include "core/services/broadcast.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/dirinfocollector.h"
#include "gui/foundation/preferences.h"

#include "archivertesthelpers.h"
#include "dirlisttesting.h"
#include "guitestmain.h"
#include "scopedaccesschecks.h"
#include "temptree.h"
#include "timerclock.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using OB::CoreObjects;
using OB::DirContentInfo;
using OB::DirListData;
using OB::DirListItem;
using OB::Path;
using OB::PathInfos;
using OB::Preferences;
using OB::Result;
using OB::Test::dirPath;
using OB::Test::namesOf;
using OB::Test::TempTree;
using OB::Test::TimerClock;

namespace {

// The refresh timer is the listing's only timer.
bool isPolling(DirListData& data)
{
    // Finds timers started on the listing object itself. A QTimer child would be registered under
    // its own object and stay unseen here. The dispatcher is that of the calling thread, so call
    // this on the thread the listing lives in.
    return !QAbstractEventDispatcher::instance()->registeredTimers(&data).isEmpty();
}

// Copies of a QPixmap share their data and keep one cacheKey(), while two calls of this function
// give two keys. Comparing keys thus shows that the very same pixmap was carried over, not just
// one that looks alike.
QPixmap somePixmap()
{
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    return pixmap;
}

// A finished result for one file. Size and time are marks to recognise it by, as in collected(77,
// 5) for the base item and collected(3, 4) for a subfolder; they need not fit what is on disk.
DirContentInfo collected(qint64 size, qint64 time)
{
    DirContentInfo info;
    info.status = DirContentInfo::Complete;
    info.files = 1;
    info.totalSize = size;
    info.latestTime = time;
    return info;
}

// What happens to the item between two listings. The test tables hold it as int, which a QTest
// column takes without registering a metatype.
enum Change { NoChange, Grow, Touch, Rename, ReplaceByFolder, ReplaceByFile };

}

// Qt Test runs the private slots one by one and feeds a slot the rows of the slot named like it
// with "_data" added. Helpers stay outside the slots section, or they would be run as tests.
class TestDirListData : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // "box.7z" holding the folders "a/" (file x) and "b/" (file y).
    Path makeBoxArchive()
    {
        // Gives the path of the archive's root folder, not of the file. If a step fails the path
        // is null, so callers check isNull() before they use it. The files differ in size, 1 byte
        // for x and 2 for y, which lets a test tell them apart.
        const QString archive = m_tree->path(QStringLiteral("box.7z"));
        if (!m_tree->makeFile(QStringLiteral("src/a/x"), "x") || !m_tree->makeFile(QStringLiteral("src/b/y"), "yy")
            || !OB::Test::makeArchive(archive, m_tree->path(QStringLiteral("src")),
                                      {QStringLiteral("a"), QStringLiteral("b")}, 1500000000))
            return Path();
        return Path::archiveRoot(Path(archive));
    }

private slots:
    // The base item is the first row and stands for the listed folder itself. It needs both the
    // preference and a folder other than the root, so just one of the four combinations has it.
    void baseItem_data()
    {
        QTest::addColumn<bool>("showDotDot");
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("hasBase");

        QTest::newRow("shown") << true << false << true;
        QTest::newRow("hidden by preference") << false << false << false;
        QTest::newRow("root, shown") << true << true << false;
        QTest::newRow("root, hidden") << false << true << false;
    }

    void baseItem()
    {
        QFETCH(bool, showDotDot);
        QFETCH(bool, root);
        QFETCH(bool, hasBase);

        Preferences::showDotDot.setValue(showDotDot);
        QVERIFY(m_tree->makeFile(QStringLiteral("d/b")));
        QVERIFY(m_tree->makeFile(QStringLiteral("d/a.txt")));
        QVERIFY(m_tree->makeDir(QStringLiteral("d/z")));
        const Path dir = root ? Path::root() : treeDir(QStringLiteral("d"));

        DirListData data(nullptr);
        // A listing that has loaded nothing yet has a null folder.
        QVERIFY(data.currentDir().isNull());
        QCOMPARE(data.load(dir).code, Result::Success);
        QCOMPARE(data.currentDir(), dir);
        QCOMPARE(data.hasBaseItem(), hasBase);
        // Looks at the first row itself instead of relying on hasBaseItem(). The row count comes
        // first because the listing could be empty, and then item(0) would not exist.
        QCOMPARE(data.rowCount() > 0 && data.item(0).pathInfo.path == dir, hasBase);
        // What the machine's root folder holds is unknown, so names are compared for the test's
        // own folder only.
        if (!root) {
            // Folders come before files, and files go by name: z is a folder and leads although
            // its name is last. The files were made as b, then a.txt, so this is not the order of
            // creation.
            QStringList names{"z", "a.txt", "b"};
            if (hasBase)
                names.prepend(QStringLiteral("d"));
            QCOMPARE(namesOf(data.items()), names);
        }
    }

    // A rebuild of the same folder keeps what belongs to the same item.
    void carryOver_data()
    {
        QTest::addColumn<bool>("startAsFolder");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("name");  // of the item afterwards
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("pixmaps");
        QTest::addColumn<bool>("content");

        // The rows spell out three rules. The selection follows the name, even when a file turns
        // into a folder. Pixmaps need the same kind as well, and for a file the same size and
        // time; a folder keeps them when its time changes. Collected sizes stay only with a folder
        // that remains a folder. A rename on disk looks like a new item and loses all three.
        QTest::newRow("file unchanged") << false << int(NoChange) << "f" << true << true << false;
        QTest::newRow("file grown") << false << int(Grow) << "f" << true << false << false;
        QTest::newRow("file touched") << false << int(Touch) << "f" << true << false << false;
        QTest::newRow("file renamed") << false << int(Rename) << "g" << false << false << false;
        QTest::newRow("file replaced by folder") << false << int(ReplaceByFolder) << "f" << true << false << false;
        QTest::newRow("folder unchanged") << true << int(NoChange) << "f" << true << true << true;
        QTest::newRow("folder touched") << true << int(Touch) << "f" << true << true << true;
        QTest::newRow("folder renamed") << true << int(Rename) << "g" << false << false << false;
        QTest::newRow("folder replaced by file") << true << int(ReplaceByFile) << "f" << true << false << false;
    }

    void carryOver()
    {
        QFETCH(bool, startAsFolder);
        QFETCH(int, change);
        QFETCH(QString, name);
        QFETCH(bool, selected);
        QFETCH(bool, pixmaps);
        QFETCH(bool, content);

        const QString f = QStringLiteral("d/f");
        QVERIFY(startAsFolder ? m_tree->makeDir(f) : m_tree->makeFile(f, "abc"));
        // A known start time lets Touch differ by a single second, 1000000 to 1000001, and lets
        // Grow put the time back so that only the size differs.
        QVERIFY(m_tree->setTime(f, 1000000));
        QVERIFY(m_tree->makeFile(QStringLiteral("d/other"), "o"));
        const Path dir = treeDir(QStringLiteral("d"));
        DirListData data(nullptr);
        QCOMPARE(data.load(dir).code, Result::Success);
        QVERIFY(data.hasBaseItem());

        const QPixmap icon = somePixmap();
        // This reference and the one to the item below point into the listing's own items. They
        // are not used after reload(), which rebuilds the items; the checks fetch them anew.
        DirListItem& base = data.item(0);
        base.contentInfo = collected(77, 5);
        base.icon = icon;
        // Folder and file paths are made by different calls, so the lookup has to ask for the kind
        // that was created.
        const Path before = startAsFolder ? dir.childDir(QStringLiteral("f")) : dir.childFile(QStringLiteral("f"));
        const int row = data.findRow(before);
        // Row 0 is the base item, so a real entry lies above it.
        QVERIFY(row > 0);
        DirListItem& item = data.item(row);
        item.setSelected(true);
        item.icon = icon;
        item.thumbnail = icon;
        if (startAsFolder)
            item.contentInfo = collected(3, 4);

        switch (change) {
        // The size goes from 3 to 4 bytes and the old time is put back: the size alone must be
        // enough to drop the pixmaps.
        case Grow:
            QVERIFY(m_tree->makeFile(f, "abcd"));
            QVERIFY(m_tree->setTime(f, 1000000));
            break;
        case Touch:
            QVERIFY(m_tree->setTime(f, 1000001));
            break;
        case Rename:
            QVERIFY(QFile::rename(m_tree->path(f), m_tree->path(QStringLiteral("d/g"))));
            break;
        case ReplaceByFolder:
            QVERIFY(QFile::remove(m_tree->path(f)));
            QVERIFY(m_tree->makeDir(f));
            break;
        // The folder has to go before a file can take its name. The file gets the time the folder
        // had, so the kind is what tells the two apart.
        case ReplaceByFile:
            QVERIFY(QDir(m_tree->path(f)).removeRecursively());
            QVERIFY(m_tree->makeFile(f, "abc"));
            QVERIFY(m_tree->setTime(f, 1000000));
            break;
        default:
            break;
        }
        data.reload();

        QCOMPARE(data.currentDir(), dir);
        QVERIFY(data.hasBaseItem());
        // The base folder is the same one in all rows, so its sizes and icon stay, even where a
        // rename or replacement inside it changed its own time. Its thumbnail was never set and
        // must not be picked up from the entry.
        QCOMPARE(data.item(0).contentInfo, collected(77, 5));
        QCOMPARE(data.item(0).icon.cacheKey(), icon.cacheKey());
        QVERIFY(data.item(0).thumbnail.isNull());

        // Searches by name because the entry may be a file or a folder by now, and findRow() would
        // need the right kind of path. It starts at 1 to pass over the base item.
        int after = -1;
        for (int i = 1; i < data.rowCount(); ++i) {
            if (data.item(i).pathInfo.path.name() == name)
                after = i;
        }
        QVERIFY(after > 0);
        const DirListItem& now = data.item(after);
        QCOMPARE(now.isSelected(), selected);
        QCOMPARE(!now.icon.isNull(), pixmaps);
        QCOMPARE(!now.thumbnail.isNull(), pixmaps);
        // Rows that start with a file expect the default value, since no sizes were ever put on
        // it.
        QCOMPARE(now.contentInfo, content ? collected(3, 4) : DirContentInfo());
        // The neighbour was never selected and must not inherit the selection when the rows are
        // rebuilt.
        const DirListItem& other = data.item(data.findRow(dir.childFile(QStringLiteral("other"))));
        QVERIFY(!other.isSelected());
    }

    // An answer to a request made before the last load changes nothing, yet
    // polling goes on.
    void staleAnswerIgnored()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("shown/a")));
        QVERIFY(m_tree->makeFile(QStringLiteral("elsewhere/b")));
        const Path shown = treeDir(QStringLiteral("shown"));
        const Path elsewhere = treeDir(QStringLiteral("elsewhere"));
        DirListData data(nullptr);
        QCOMPARE(data.load(shown).code, Result::Success);
        QSignalSpy requests(&data, &DirListData::dirRefreshRequested);
        QSignalSpy changed(&data, &DirListData::dataChanged);
        QSignalSpy moved(&data, &DirListData::dirChanged);

        // One step of 1000 makes the timer fire once. The poll leaves as a signal whose first
        // argument is the request id that the answer has to bring back.
        QCOMPARE(TimerClock::advance(&data, 1000), 1);
        QCOMPARE(requests.size(), 1);
        const int staleId = requests.at(0).at(0).toInt();
        QVERIFY(!isPolling(data));  // stopped while the request is out
        // Cancelling makes the id stale but does not arm the timer. That is left to the answer,
        // which still arrives; if a stale one did not arm it, polling would end here for good.
        data.cancelPendingRefresh();
        QVERIFY(!isPolling(data));

        OB::ErrorCode code = OB::ErrorCode::Success;
        // A real listing of a real folder, so nothing but the id speaks against this answer. With
        // b as its one file, the same list can serve as both the sorted and the raw argument.
        const PathInfos other = OB::FileSystem::loadUnsortedDirContents(elsewhere, code, 0);
        data.onDirContentsChanged(staleId, elsewhere, other, other);
        QCOMPARE(data.currentDir(), shown);
        QCOMPARE(namesOf(data.items()), (QStringList{"shown", "a"}));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(moved.size(), 0);
        QVERIFY(isPolling(data));

        // The same answer with the current id is taken.
        QCOMPARE(TimerClock::advance(&data, 1000), 1);
        QCOMPARE(requests.size(), 2);
        const int currentId = requests.at(1).at(0).toInt();
        // Each request here has its own id. With the current one, even an answer for another
        // folder is taken: the listing moves there and says so once through dirChanged. A poll
        // relies on this when its folder has vanished.
        QVERIFY(currentId != staleId);
        data.onDirContentsChanged(currentId, elsewhere, other, other);
        QCOMPARE(data.currentDir(), elsewhere);
        QCOMPARE(moved.size(), 1);
    }

    // Runs the whole loop with the real timer, at a short period to keep the wait small, while
    // QTRY_VERIFY lets events through until the new file shows up.
    void pollingShowsNewFile()
    {
        Preferences::setRefreshPeriod(20);
        QVERIFY(m_tree->makeFile(QStringLiteral("d/a")));
        const Path dir = treeDir(QStringLiteral("d"));
        DirListData data(nullptr);
        QCOMPARE(data.load(dir).code, Result::Success);
        data.item(data.findRow(dir.childFile(QStringLiteral("a")))).setSelected(true);
        QSignalSpy changed(&data, &DirListData::dataChanged);

        QVERIFY(m_tree->makeFile(QStringLiteral("d/new")));
        QTRY_VERIFY(data.findRow(dir.childFile(QStringLiteral("new"))) > 0);
        // One new file is announced by one dataChanged, and the rebuild behind it keeps the
        // selection on "a" without passing it to the new row.
        QCOMPARE(changed.size(), 1);
        QVERIFY(data.item(data.findRow(dir.childFile(QStringLiteral("a")))).isSelected());
        QVERIFY(!data.item(data.findRow(dir.childFile(QStringLiteral("new")))).isSelected());
    }

    void periodZeroStopsPolling()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("d/a")));
        const Path dir = treeDir(QStringLiteral("d"));
        DirListData data(nullptr);
        QCOMPARE(data.load(dir).code, Result::Success);
        QVERIFY(isPolling(data));
        QSignalSpy requests(&data, &DirListData::dirRefreshRequested);

        // The preference acts on a listing that is already polling, with no reload in between. A
        // later load must not start the timer either, which the next lines check.
        Preferences::setRefreshPeriod(0);
        QVERIFY(!isPolling(data));
        QCOMPARE(data.load(dir).code, Result::Success);
        QVERIFY(!isPolling(data));
        // With no timer there is nothing to fire, however long the step: 60 times the usual 1000
        // gives neither a tick nor a request.
        QCOMPARE(TimerClock::advance(&data, 60000), 0);
        QCOMPARE(requests.size(), 0);

        // Made while nothing polls, so the first poll after the period is set again has to find
        // it.
        QVERIFY(m_tree->makeFile(QStringLiteral("d/new")));
        Preferences::setRefreshPeriod(1000);
        QVERIFY(isPolling(data));
        QCOMPARE(TimerClock::advance(&data, 1000), 1);
        QCOMPARE(requests.size(), 1);
        QTRY_VERIFY(data.findRow(dir.childFile(QStringLiteral("new"))) > 0);
        // The answer re-arms the timer.
        QTRY_VERIFY(isPolling(data));
    }

    // While a rename task runs no poll goes out; polling starts again when asked.
    void blockedRefreshing()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("d")));
        DirListData data(nullptr);
        QCOMPARE(data.load(treeDir(QStringLiteral("d"))).code, Result::Success);
        QSignalSpy requests(&data, &DirListData::dirRefreshRequested);
        // The block is set on the shared broadcast, not on this listing, so it has to be lifted
        // again before any refresh can go out.
        CoreObjects::broadcast()->blockRefreshing();
        // The timer does fire, but the tick sends no request and leaves the timer off. After the
        // block is lifted, requestRefresh() sends one at once, and its answer starts the timer.
        QCOMPARE(TimerClock::advance(&data, 1000), 1);
        QCOMPARE(requests.size(), 0);
        QVERIFY(!isPolling(data));
        CoreObjects::broadcast()->unblockRefreshing();
        data.requestRefresh();
        QCOMPARE(requests.size(), 1);
        QTRY_VERIFY(isPolling(data));
    }

    // Items that a task made in the shown folder are listed at once, not at
    // the next poll (here there is none); news about another folder asks
    // nothing. One listing is on its way at a time: news that comes
    // meanwhile asks once more when it is back.
    void itemsCreatedInTheShownFolder()
    {
        // Without a timer, the requests counted below can come from the broadcast only.
        Preferences::setRefreshPeriod(0);
        QVERIFY(m_tree->makeDir(QStringLiteral("d")));
        QVERIFY(m_tree->makeDir(QStringLiteral("other")));
        const Path dir = treeDir(QStringLiteral("d"));
        DirListData data(nullptr);
        QCOMPARE(data.load(dir).code, Result::Success);
        QSignalSpy requests(&data, &DirListData::dirRefreshRequested);
        OB::Broadcast* broadcast = CoreObjects::broadcast();

        broadcast->signalItemsCreatedIn({treeDir(QStringLiteral("other"))});
        QCOMPARE(requests.size(), 0);

        QVERIFY(m_tree->makeFile(QStringLiteral("d/new")));
        // The shown folder may stand anywhere in the list of folders. The request goes out within
        // the signal call, before any event is handled.
        broadcast->signalItemsCreatedIn({treeDir(QStringLiteral("other")), dir});
        QCOMPARE(requests.size(), 1);
        // Two pieces of news while the first request is out send nothing now and are merged: the
        // count stays at 1, then goes to 2 when the answer is back, not to 3.
        broadcast->signalItemsCreatedIn({dir});
        broadcast->signalItemsCreatedIn({dir});
        QCOMPARE(requests.size(), 1);
        QTRY_VERIFY(data.findRow(dir.childFile(QStringLiteral("new"))) > 0);
        QTRY_COMPARE(requests.size(), 2);
        // Nothing is left waiting: later news is listed too.
        QVERIFY(m_tree->makeFile(QStringLiteral("d/newer")));
        broadcast->signalItemsCreatedIn({dir});
        QTRY_VERIFY(data.findRow(dir.childFile(QStringLiteral("newer"))) > 0);
        QVERIFY(!isPolling(data));
    }

    // The shown folder vanished: the next poll moves the listing to its parent.
    void vanishedFolder()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("p/shown")));
        DirListData data(nullptr);
        QCOMPARE(data.load(treeDir(QStringLiteral("p/shown"))).code, Result::Success);
        QSignalSpy moved(&data, &DirListData::dirChanged);
        QVERIFY(QDir(m_tree->path(QStringLiteral("p/shown"))).removeRecursively());
        // Sends the poll without waiting for the timer. The answer names the parent "p" as its
        // folder, and that moves the listing.
        data.requestRefresh();
        QTRY_COMPARE(moved.size(), 1);
        QCOMPARE(data.currentDir(), treeDir(QStringLiteral("p")));
        // "p" held nothing else, so just its base item is left.
        QCOMPARE(namesOf(data.items()), QStringList{"p"});
    }

    void localFailures()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("d/a")));
        QVERIFY(m_tree->makeFile(QStringLiteral("locked/secret")));
        // Mode 0 takes away all rights, so the folder exists but cannot be read. That must be told
        // apart from a path that does not exist.
        QVERIFY(m_tree->setMode(QStringLiteral("locked"), 0));
        const Path dir = treeDir(QStringLiteral("d"));
        DirListData data(nullptr);
        QCOMPARE(data.load(dir).code, Result::Success);

        // A failed load changes nothing: folder and items stay those of the last load that worked.
        // The denied load further down keeps to the same rule.
        const Result missing = data.load(treeDir(QStringLiteral("missing")));
        QCOMPARE(missing.code, Result::PathDoesNotExist);
        QCOMPARE(missing.errorMessage(), QStringLiteral("Path does not exist."));
        QCOMPARE(data.currentDir(), dir);
        QCOMPARE(namesOf(data.items()), (QStringList{"d", "a"}));

        // A file is no folder to list.
        QCOMPARE(data.load(treeDir(QStringLiteral("d/a"))).code, Result::PathDoesNotExist);

        const Path locked = treeDir(QStringLiteral("locked"));
        Result denied;
        {
            // The guard covers just the load that has to be denied and ends before the mode is put
            // back.
            const OB::Test::ScopedAccessChecks checks;
            QVERIFY(checks.isValid());
            denied = data.load(locked);
        }
        // Put back before the comparisons, because a failing QCOMPARE leaves the function at once.
        // A folder of mode 0 with a file in it would then stay in the tree, and an ordinary user
        // cannot delete it.
        QVERIFY(m_tree->setMode(QStringLiteral("locked"), 0700));
        QCOMPARE(denied.code, Result::AccessDenied);
        QCOMPARE(data.currentDir(), dir);
        QCOMPARE(namesOf(data.items()), (QStringList{"d", "a"}));
    }

    // Going to another folder of an archive whose file did not change takes
    // the cached listing: the spoilt file would fail any archiver run.
    void archiveFoldersFromTheCache()
    {
        const Path root = makeBoxArchive();
        QVERIFY(!root.isNull());
        DirListData data(nullptr);
        const Path a = root.childDir(QStringLiteral("a"));
        const Path b = root.childDir(QStringLiteral("b"));
        QCOMPARE(data.load(a).code, Result::Success);
        QCOMPARE(namesOf(data.items()), (QStringList{"a", "x"}));
        QCOMPARE(data.cachedArchive().archiveRoot(), root);

        // Size and time stay as they were, so the file still counts as unchanged. The next check
        // proves that reading it now fails, which leaves the cached listing as the only source for
        // "b".
        QVERIFY(OB::Test::spoilKeepingSizeAndTime(root.archiveFile().toString()));
        QVERIFY(!OB::ArchiveUtils::loadArchive(root.archiveFile(), nullptr).isValid());

        QCOMPARE(data.load(b).code, Result::Success);
        QCOMPARE(data.currentDir(), b);
        QCOMPARE(namesOf(data.items()), (QStringList{"b", "y"}));
        // The 2 bytes of "yy" come from the cached listing as well, so that holds sizes and not
        // just names.
        QCOMPARE(data.items().last().pathInfo.size, qint64(2));

        // The same folder again keeps the items as they are.
        const QPixmap icon = somePixmap();
        // Row 1 is the first entry after the base item. Its icon serves as the mark: items made
        // anew without carrying it over would have lost it.
        data.item(1).icon = icon;
        QCOMPARE(data.load(b).code, Result::Success);
        QCOMPARE(data.item(1).icon.cacheKey(), icon.cacheKey());
    }

    // The cache keeps an archive's listing while a listing shows the
    // archive, and lets it go when the last one leaves it.
    // The GUI thread goes on while an archive is read: a listing asked
    // meanwhile (a task made items in the folder still shown) answers for the
    // folder being left and must not take the listing back there.
    void listingAskedWhileAnArchiveIsReadIsStale()
    {
        const Path root = makeBoxArchive();
        QVERIFY(!root.isNull());
        // No poll may mix in: the one request expected below has to come from the news sent during
        // the load.
        Preferences::setRefreshPeriod(0);
        const Path left = dirPath(m_tree->root());
        DirListData data(nullptr);
        QCOMPARE(data.load(left).code, Result::Success);
        QSignalSpy requests(&data, &DirListData::dirRefreshRequested);
        // Queued: it runs in the first turn of events, inside the load.
        QTimer::singleShot(0, &data, [left] { CoreObjects::broadcast()->signalItemsCreatedIn({left}); });
        const Path inside = root.childDir(QStringLiteral("a"));
        QCOMPARE(data.load(inside).code, Result::Success);
        // Proves that the load handled events and that the request went out before it returned,
        // when the listing still showed the folder being left.
        QCOMPARE(requests.size(), 1);

        OB::ErrorCode code = OB::ErrorCode::Success;
        // Lists the folder that was left, which is still there. The answer is sound in itself, and
        // the id alone, older than the finished load, must get it refused.
        const PathInfos listing = OB::FileSystem::loadUnsortedDirContents(left, code, 0);
        QCOMPARE(code, OB::ErrorCode::Success);
        data.onDirContentsChanged(requests.at(0).at(0).toInt(), left, listing, listing);
        QCOMPARE(data.currentDir(), inside);
        QCOMPARE(namesOf(data.items()), (QStringList{"a", "x"}));
    }

    // Two listings show different folders of one archive and share its cache entry under the
    // file's path. The entry has to outlast the first one leaving and go with the second.
    void archiveListingGoesWithTheLastListingOfIt()
    {
        const Path root = makeBoxArchive();
        QVERIFY(!root.isNull());
        const QString key = root.archiveFile().toString();
        OB::ArchiveManager* cache = OB::CoreObjects::archiveManager();
        DirListData first(nullptr);
        // Held by pointer so that it can be destroyed in the middle of the test: a listing that is
        // deleted counts as leaving the archive, just like one that loads another folder.
        auto second = std::make_unique<DirListData>(nullptr);
        QCOMPARE(first.load(root.childDir(QStringLiteral("a"))).code, Result::Success);
        QCOMPARE(second->load(root.childDir(QStringLiteral("b"))).code, Result::Success);
        QVERIFY(!cache->getCachedArchive(key).isNull());

        QCOMPARE(first.load(dirPath(m_tree->root())).code, Result::Success);
        QVERIFY(!cache->getCachedArchive(key).isNull());
        second.reset();
        QVERIFY(cache->getCachedArchive(key).isNull());

        // Back into the archive: listed again.
        QCOMPARE(first.load(root.childDir(QStringLiteral("a"))).code, Result::Success);
        QCOMPARE(namesOf(first.items()), (QStringList{"a", "x"}));
        QCOMPARE(first.load(dirPath(m_tree->root())).code, Result::Success);
        QVERIFY(cache->getCachedArchive(key).isNull());
    }

    void folderAbsentFromArchive()
    {
        const Path root = makeBoxArchive();
        QVERIFY(!root.isNull());
        QVERIFY(m_tree->makeFile(QStringLiteral("src2/c/z")));
        const QString other = m_tree->path(QStringLiteral("other.7z"));
        QVERIFY(OB::Test::makeArchive(other, m_tree->path(QStringLiteral("src2")), {QStringLiteral("c")}, 1500000000));

        DirListData data(nullptr);
        const Path a = root.childDir(QStringLiteral("a"));
        QCOMPARE(data.load(a).code, Result::Success);
        // The archive itself is readable and lacks only the folder. The result is the same as for
        // a missing folder on disk, and the old listing stays.
        QCOMPARE(data.load(root.childDir(QStringLiteral("missing"))).code, Result::PathDoesNotExist);
        QCOMPARE(data.currentDir(), a);
        QCOMPARE(namesOf(data.items()), (QStringList{"a", "x"}));

        // Also in another archive: the listing keeps the archive it shows.
        const Path otherRoot = Path::archiveRoot(Path(other));
        // Here another archive had to be read before the folder turned out to be absent. Taking
        // over that archive too early would pair folder "a" of one file with the listing of
        // another.
        QCOMPARE(data.load(otherRoot.childDir(QStringLiteral("missing"))).code, Result::PathDoesNotExist);
        QCOMPARE(data.currentDir(), a);
        QCOMPARE(data.cachedArchive().archiveRoot(), root);
        QCOMPARE(data.load(otherRoot.childDir(QStringLiteral("c"))).code, Result::Success);
        QCOMPARE(namesOf(data.items()), (QStringList{"c", "z"}));
    }

    // A failed step out of an archive leaves the listing inside it, still polled as an archive.
    void failedLocalLoadKeepsArchive()
    {
        const Path root = makeBoxArchive();
        QVERIFY(!root.isNull());
        DirListData data(nullptr);
        const Path a = root.childDir(QStringLiteral("a"));
        QCOMPARE(data.load(a).code, Result::Success);
        QCOMPARE(data.load(treeDir(QStringLiteral("missing"))).code, Result::PathDoesNotExist);
        QCOMPARE(data.currentDir(), a);
        QCOMPARE(data.cachedArchive().archiveRoot(), root);

        QSignalSpy archiveRequests(&data, &DirListData::archiveRefreshRequested);
        QSignalSpy moved(&data, &DirListData::dirChanged);
        // The poll has to leave as an archive request, because the listing is still inside one.
        // The answer finds nothing new: the timer is armed again, and neither folder nor items
        // change.
        QCOMPARE(TimerClock::advance(&data, 1000), 1);
        QCOMPARE(archiveRequests.size(), 1);
        QTRY_VERIFY(isPolling(data));
        QCOMPARE(moved.size(), 0);
        QCOMPARE(data.currentDir(), a);
        QCOMPARE(namesOf(data.items()), (QStringList{"a", "x"}));
    }

    void archiveWithRepeatedNames()
    {
        const QString archive = m_tree->path(QStringLiteral("twice.tar"));
        // "d/one" is in there twice, with contents of different length, as when a file is added to
        // a tar a second time.
        QVERIFY(OB::Test::writeTar(archive, {{"d/one", "1", {}}, {"d/two", "2", {}}, {"d/one", "11", {}}}));
        DirListData data(nullptr);
        const Result result = data.load(Path::archiveRoot(Path(archive)).childDir(QStringLiteral("d")));
        // DuplicateItems is a notice rather than a failure: the load still goes through and shows
        // each name once.
        QCOMPARE(result.code, Result::DuplicateItems);
        QCOMPARE(namesOf(data.items()), (QStringList{"d", "one", "two"}));
    }

    void renames()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("d/a")));
        QVERIFY(m_tree->makeFile(QStringLiteral("d/c")));
        const Path dir = treeDir(QStringLiteral("d"));
        DirListData data(nullptr);
        QCOMPARE(data.load(dir).code, Result::Success);
        DirListItem& a = data.item(data.findRow(dir.childFile(QStringLiteral("a"))));
        a.setSelected(true);
        a.icon = somePixmap();

        OB::PathMapping mapping;
        // Nothing is renamed on disk here; the listing changes its items from the mapping alone.
        // "a" becomes "z" and moves behind "c", to row 2. Since the listing is told of the rename,
        // the selection goes along, unlike a rename that a reload merely finds. The icon is
        // dropped.
        mapping.append(dir.childFile(QStringLiteral("a")), dir.childFile(QStringLiteral("z")));
        QVERIFY(data.applyPathMapping(mapping));
        QCOMPARE(namesOf(data.items()), (QStringList{"d", "c", "z"}));
        QVERIFY(data.item(2).isSelected());
        QVERIFY(data.item(2).icon.isNull());
        QCOMPARE(data.currentDir(), dir);

        OB::PathMapping unrelated;
        unrelated.append(treeDir(QStringLiteral("x")), treeDir(QStringLiteral("y")));
        // The result tells whether the mapping touched this listing at all; neither its folder nor
        // an item lies under "x".
        QVERIFY(!data.applyPathMapping(unrelated));

        // The folder itself was renamed: the listing follows and lists it anew.
        QVERIFY(QFile::rename(m_tree->path(QStringLiteral("d")), m_tree->path(QStringLiteral("e"))));
        OB::PathMapping folder;
        folder.append(dir, treeDir(QStringLiteral("e")));
        QVERIFY(data.applyPathMapping(folder));
        QCOMPARE(data.currentDir(), treeDir(QStringLiteral("e")));
        // Read from disk this time, so "a" is back under its old name: the earlier mapping to "z"
        // never reached the file.
        QCOMPARE(namesOf(data.items()), (QStringList{"e", "a", "c"}));
        QCOMPARE(data.item(0).pathInfo.path, treeDir(QStringLiteral("e")));
    }

    void folderSizes()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("d/s1/f"), "12345"));
        QVERIFY(m_tree->makeFile(QStringLiteral("d/s2/g"), "1"));
        QVERIFY(m_tree->makeFile(QStringLiteral("d/file"), "1"));
        const Path dir = treeDir(QStringLiteral("d"));
        DirListData data(nullptr);
        QCOMPARE(data.load(dir).code, Result::Success);
        QSignalSpy changed(&data, &DirListData::dataChanged);
        const int s1 = data.findRow(dir.childDir(QStringLiteral("s1")));

        data.collectDirInfoForRow(s1);
        auto* collector = data.findChild<OB::DirInfoCollector*>();
        QVERIFY(collector);
        // Attached after the first request, so it counts later hand-overs only. The second call
        // for the same row must leave it at 0.
        QSignalSpy handedOver(collector, &OB::DirInfoCollector::requested);
        // The row is marked as requested at once, with size 0, and announced by one dataChanged.
        // The result follows when events run.
        QCOMPARE(data.item(s1).contentInfo.status, qint32(DirContentInfo::Requested));
        QCOMPARE(data.item(s1).contentInfo.totalSize, qint64(0));
        QCOMPARE(changed.size(), 1);
        data.collectDirInfoForRow(s1);  // still running: not handed over again
        QTRY_COMPARE(data.item(s1).contentInfo.status, qint32(DirContentInfo::Complete));
        QCOMPARE(data.item(s1).contentInfo.totalSize, qint64(5));
        QCOMPARE(handedOver.size(), 0);

        // The base row measures the folder and every subfolder.
        data.collectDirInfoForRow(0);
        // One call on row 0 marks both the subfolder and the base item as requested.
        QCOMPARE(data.item(data.findRow(dir.childDir(QStringLiteral("s2")))).contentInfo.status,
                 qint32(DirContentInfo::Requested));
        QCOMPARE(data.item(0).contentInfo.status, qint32(DirContentInfo::Requested));
        QTRY_COMPARE(data.item(0).contentInfo.status, qint32(DirContentInfo::Complete));
        // 5 bytes in s1, 1 in s2 and 1 in the file beside them make 7. The file adds to the sum,
        // but its own row never gets content info.
        QCOMPARE(data.item(0).contentInfo.totalSize, qint64(7));
        QCOMPARE(data.item(data.findRow(dir.childDir(QStringLiteral("s2")))).contentInfo.totalSize, qint64(1));
        QCOMPARE(data.item(data.findRow(dir.childFile(QStringLiteral("file")))).contentInfo, DirContentInfo());

        data.resetCachedPixmaps();
        for (const DirListItem& item : data.items())
            QVERIFY(item.icon.isNull() && item.thumbnail.isNull());
    }
};

// The Q_OBJECT class is defined in this .cpp file, so the moc output has to be included after it.
OB_GUI_TEST_MAIN(TestDirListData)
#include "tst_dirlistdata.moc"
