/*
 * Pins down the initial state and the copy behaviour of TransferInfo, the record that describes
 * one planned transfer. A default record has null paths and cleared flags, and a copy can be
 * changed without touching its source.
 */
#include "core/tasks/transferinfo.h"

#include "testmain.h"

using OB::Path;
using OB::PathInfo;
using OB::TransferInfo;

class TestTransferInfo : public QObject
{
    Q_OBJECT

private slots:
    void newRecordIsEmpty()
    {
        const TransferInfo info;
        QVERIFY(info.source.isNull());
        QCOMPARE(info.source.size, 0);
        QCOMPARE(info.source.timestamp, 0);
        QVERIFY(info.target.isNull());
        QVERIFY(info.existingTarget.isNull());
        QVERIFY(info.existingStamp.isNull());
        QVERIFY(!info.skip);
        QVERIFY(!info.overwrite);
        QVERIFY(!info.keepNewer);
        QVERIFY(!info.rename);
        QVERIFY(!info.actualMove);
    }

    void copyKeepsEveryFieldAndIsIndependent()
    {
        TransferInfo a;
        // The last argument is an octal file mode: 0100644 is a regular file with permissions
        // rw-r--r--.
        a.source = PathInfo(Path(QStringLiteral("/src/a.txt")), 12, 1000, 0100644);
        a.target = Path(QStringLiteral("/dst/a.txt"));
        a.existingTarget = PathInfo(Path(QStringLiteral("/dst/a.txt")), 7, 2000, 0100600);
        a.existingStamp.type = 0100000;
        a.existingStamp.size = 7;
        a.existingStamp.changedNanoseconds = 5;
        a.existingStamp.identity = {1, 2};
        // The flags get mixed values, so a copy that simply set or cleared them all would be
        // noticed.
        a.skip = true;
        a.overwrite = false;
        a.keepNewer = true;
        a.rename = true;
        a.actualMove = true;

        TransferInfo b = a;
        QCOMPARE(b.source, a.source);
        QCOMPARE(b.target, a.target);
        QCOMPARE(b.existingTarget, a.existingTarget);
        QVERIFY(b.existingStamp == a.existingStamp);
        QCOMPARE(b.skip, true);
        QCOMPARE(b.overwrite, false);
        QCOMPARE(b.keepNewer, true);
        QCOMPARE(b.rename, true);
        QCOMPARE(b.actualMove, true);

        // Flips two flags and the path in the copy; the original must still hold its old values,
        // so the two records share no visible state.
        b.skip = false;
        b.overwrite = true;
        b.target = Path(QStringLiteral("/dst/a (2).txt"));
        QCOMPARE(a.skip, true);
        QCOMPARE(a.overwrite, false);
        QCOMPARE(a.target, Path(QStringLiteral("/dst/a.txt")));
    }
};

OB_TEST_MAIN(TestTransferInfo)
#include "tst_transferinfo.moc"
