/*
 * Checks that types which cross threads or are looked up by name are known to Qt's meta-type
 * system. One test sends a result list from a worker thread through a queued connection, the other
 * looks up two pointer types. Both depend on the test main having registered the names.
 */
#include "core/paths/pathinfo.h"
#include "core/tasks/issues.h"
#include "gui/app/gui.h"
#include "gui/tools/duplicatesresults.h"

#include "guitestmain.h"

#include <QEventLoop>
#include <QMetaType>
#include <QThread>

namespace {

class Sender : public QObject
{
    Q_OBJECT

signals:
    void reported(const OB::DuplicatesResults& results);
};

}

class TestGui : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    // The test main has registered the GUI types, as start-up does.
    void duplicatesResultsTravelBetweenThreads()
    {
        // The name lacks the namespace, so it has to be registered explicitly.
        QCOMPARE(QMetaType::fromName("DuplicatesResults"), QMetaType::fromType<OB::DuplicatesResults>());

        Sender sender;
        OB::DuplicatesResults received;
        // Lives in the test's thread, so the queued call runs the lambda here and not in the
        // worker.
        QObject receiver;
        QObject::connect(&sender, &Sender::reported, &receiver,
                         [&](const OB::DuplicatesResults& results) { received = results; }, Qt::QueuedConnection);
        const OB::PathInfo info(OB::Path::fromString("/tmp/a", false), 3, 4, 0100644);
        QThread* thread = QThread::create([&] { emit sender.reported({OB::DuplicatesResult{info, 7, {}}}); });
        thread->start();
        QVERIFY(thread->wait(20000));
        delete thread;
        // The worker has ended, but its queued copy of the list is delivered only when this
        // thread's event loop turns, as it does here.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().pathInfo, info);
        QCOMPARE(received.first().bucketId, 7);
    }

    // A task's question and its wait loop reach the task monitor by name too.
    void taskPointersAreKnownByName()
    {
        QCOMPARE(QMetaType::fromName("AbstractIssue*"), QMetaType::fromType<OB::AbstractIssue*>());
        QCOMPARE(QMetaType::fromName("QEventLoop*"), QMetaType::fromType<QEventLoop*>());
    }
};

OB_GUI_TEST_MAIN(TestGui)

#include "tst_gui.moc"
