/*
 * Checks two services that hold back change notices: blockers that suspend refreshing on a
 * Broadcast until the last one lets go, and a TaskBroadcast that collects paths and sends them in
 * batches. In the batching tests a Recorder listens to the Broadcast, and where timing matters the
 * TaskBroadcast gets a lambda that reads a local variable, so the test moves time by assigning to
 * it. Paths go in through the add calls and come out as signals once the delay is exceeded or
 * flush() is called.
 */
#include "core/services/broadcast.h"
#include "core/services/refreshblocker.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/coreobjects.h"

#include "testmain.h"

#include <QSignalSpy>

using OB::Broadcast;
using OB::Path;
using OB::Paths;
using OB::PathMapping;
using OB::RefreshBlocker;
using OB::TaskBroadcast;

namespace {

Path p(int i)
{
    return Path(QStringLiteral("/data/item%1").arg(i));
}

// Everything a broadcast emitted, in order: "removed:<count>", "renamed:<count>"
// or "created:<count of folders>".
class Recorder : public QObject
{
public:
    // Passing this as the context object ends the connections when the recorder is destroyed. The
    // path lists run on across batches; the texts in batches show where one ended and the next
    // began.
    explicit Recorder(Broadcast* broadcast)
    {
        connect(broadcast, &Broadcast::itemsRemoved, this, [this](const Paths& paths) {
            batches.append(QStringLiteral("removed:%1").arg(paths.size()));
            removed.append(paths);
        });
        connect(broadcast, &Broadcast::itemsRenamed, this, [this](const PathMapping& mapping) {
            batches.append(QStringLiteral("renamed:%1").arg(mapping.pairs().size()));
            renamed.append(mapping.pairs());
        });
        connect(broadcast, &Broadcast::itemsCreatedIn, this, [this](const Paths& dirs) {
            batches.append(QStringLiteral("created:%1").arg(dirs.size()));
            createdIn.append(dirs);
        });
    }

    QStringList batches;
    Paths removed;
    QList<PathMapping::Pair> renamed;
    Paths createdIn;
};

}

class TestBroadcast : public QObject
{
    Q_OBJECT

private slots:
    void refreshBlockCounter()
    {
        Broadcast broadcast;
        QSignalSpy resumed(&broadcast, &Broadcast::refreshingResumed);
        QVERIFY(!broadcast.isRefreshingBlocked());

        RefreshBlocker first;
        RefreshBlocker second;
        first.setBroadcast(&broadcast);
        second.setBroadcast(&broadcast);

        first.unblock();  // holds no block: nothing to give back
        QVERIFY(!broadcast.isRefreshingBlocked());
        QCOMPARE(resumed.count(), 0);

        first.block();
        first.block();  // already holds its one block
        second.block();
        QVERIFY(broadcast.isRefreshingBlocked());

        // One unblock() gives up the block of first despite its two block() calls; refreshing
        // stays blocked because second still holds its own.
        first.unblock();
        QVERIFY(broadcast.isRefreshingBlocked());
        QCOMPARE(resumed.count(), 0);
        second.unblock();
        QVERIFY(!broadcast.isRefreshingBlocked());
        QCOMPARE(resumed.count(), 1);

        // Blocking again after a resume works the same way.
        second.block();
        second.unblock();
        QCOMPARE(resumed.count(), 2);
    }

    void blockerWithoutBroadcastDoesNothing()
    {
        Broadcast broadcast;
        RefreshBlocker unbound;
        unbound.block();
        QVERIFY(!unbound.isBlocking());
        unbound.unblock();
        QVERIFY(!broadcast.isRefreshingBlocked());
    }

    void singleRemovalWaitsForFinalFlush()
    {
        Broadcast broadcast;
        Recorder rec(&broadcast);
        qint64 now = 1000;
        TaskBroadcast tb(&broadcast, [&] { return now; });

        tb.addRemovedPath(p(1));
        // The clock moves on, but no path is added and nothing is flushed, so 500 ms by themselves
        // send no batch.
        now += 500;
        QVERIFY(rec.batches.isEmpty());  // the first addition only starts the timer
        tb.flush();
        QCOMPARE(rec.batches, QStringList{"removed:1"});
        QCOMPARE(rec.removed, Paths{p(1)});
    }

    // Additions every 10 ms from 0 to 200 ms go out at 70 and 140 ms; the tail
    // waits for the final flush.
    void additionsAreBatched()
    {
        Broadcast broadcast;
        Recorder rec(&broadcast);
        qint64 now = 0;
        TaskBroadcast tb(&broadcast, [&] { return now; });

        QList<qint64> sentAt;
        for (now = 0; now <= 200; now += 10) {
            const qsizetype before = rec.batches.size();
            tb.addRemovedPath(p(int(now)));
            if (rec.batches.size() != before)
                sentAt.append(now);
        }
        QCOMPARE(sentAt, QList<qint64>({70, 140}));
        // The addition that exceeds the delay belongs to the batch it sends: 0 to 70 ms make 8
        // paths, 80 to 140 make 7, and 150 to 200 leave 6. A send restarts the timer, so the
        // second one comes 70 ms after the first.
        QCOMPARE(rec.batches, QStringList({"removed:8", "removed:7"}));

        tb.flush();
        QCOMPARE(rec.batches, QStringList({"removed:8", "removed:7", "removed:6"}));
        Paths all;
        for (int t = 0; t <= 200; t += 10)
            all.append(p(t));
        QCOMPARE(rec.removed, all);
    }

    void exactlyTheDelaySendsNothing()
    {
        Broadcast broadcast;
        Recorder rec(&broadcast);
        qint64 now = 0;
        TaskBroadcast tb(&broadcast, [&] { return now; });
        tb.addRemovedPath(p(0));
        // The delay has to be exceeded: 67 ms after the first addition nothing goes out, at 68 ms
        // all three waiting paths do.
        now = 67;
        tb.addRemovedPath(p(1));
        QVERIFY(rec.batches.isEmpty());
        now = 68;
        tb.addRemovedPath(p(2));
        QCOMPARE(rec.batches, QStringList{"removed:3"});
    }

    void removalsGoBeforeRenames()
    {
        Broadcast broadcast;
        Recorder rec(&broadcast);
        qint64 now = 0;
        TaskBroadcast tb(&broadcast, [&] { return now; });
        // The renames go in before the removals, yet flush() sends the removals first. The pair
        // added later joins the same signal, which makes 3 pairs in order of addition.
        tb.addRenamedPaths({p(1), p(2)}, {p(11), p(12)});
        tb.addRemovedPath(p(3));
        tb.addRemovedPath(p(3));  // duplicates are kept
        tb.addRenamedPath(p(4), p(14));
        tb.flush();
        QCOMPARE(rec.batches, QStringList({"removed:2", "renamed:3"}));
        QCOMPARE(rec.removed, Paths({p(3), p(3)}));
        QCOMPARE(rec.renamed, QList<PathMapping::Pair>({{p(1), p(11)}, {p(2), p(12)}, {p(4), p(14)}}));
    }

    // New items name their folders, each once per batch, after the removals
    // and renames of the same batch.
    void createdItemsNameTheirFolders()
    {
        Broadcast broadcast;
        Recorder rec(&broadcast);
        qint64 now = 0;
        TaskBroadcast tb(&broadcast, [&] { return now; });
        const Path a(QStringLiteral("/data/a/"));
        const Path b(QStringLiteral("/data/b/"));
        tb.addCreatedPath(a.childFile(QStringLiteral("1")));
        // The four created items have two parents between them: the folder sub counts for its
        // parent b, not for itself. Hence created:2, in the order the parents were first seen.
        tb.addCreatedPaths({a.childFile(QStringLiteral("2")), b.childDir(QStringLiteral("sub")),
                            a.childFile(QStringLiteral("3"))});
        tb.addRemovedPath(p(1));
        tb.addRenamedPath(p(2), p(12));
        tb.flush();
        QCOMPARE(rec.batches, QStringList({"removed:1", "renamed:1", "created:2"}));
        QCOMPARE(rec.createdIn, Paths({a, b}));

        // The next batch names a folder again.
        now = 100;
        // No flush() is needed here: 100 ms have passed since the flush at 0, so this addition
        // sends its batch at once.
        tb.addCreatedPath(b.childFile(QStringLiteral("x")));
        QCOMPARE(rec.batches, QStringList({"removed:1", "renamed:1", "created:2", "created:1"}));
        QCOMPARE(rec.createdIn, Paths({a, b, b}));
    }

    void emptyFlushSendsNothingButRestartsTimer()
    {
        Broadcast broadcast;
        Recorder rec(&broadcast);
        qint64 now = 0;
        TaskBroadcast tb(&broadcast, [&] { return now; });
        tb.addRemovedPath(p(1));
        now = 10;
        tb.flush();
        QCOMPARE(rec.batches, QStringList{"removed:1"});
        now = 20;
        tb.flush();
        QCOMPARE(rec.batches, QStringList{"removed:1"});
        now = 80;  // 60 ms after the empty flush, 70 ms after the last send
        // If the empty flush had left the timer at 10, the 70 ms since then would exceed the delay
        // and this addition would send a batch.
        tb.addRemovedPath(p(2));
        QCOMPARE(rec.batches, QStringList{"removed:1"});
    }

    void defaultTargetIsTheCoreBroadcast()
    {
        // The core is created before the recorder asks for its broadcast, and as the first local
        // it outlives the recorder and the TaskBroadcast.
        OB::CoreObjects core(nullptr);
        Recorder rec(OB::CoreObjects::broadcast());
        TaskBroadcast tb;
        tb.addRemovedPath(p(1));
        tb.flush();
        QCOMPARE(rec.batches, QStringList{"removed:1"});
    }
};

OB_TEST_MAIN(TestBroadcast)
#include "tst_broadcast.moc"
