/*
 * Runs ChecksumThread on real files and compares its digests with what the command line tools
 * print for the same file. The helper computed() starts a thread, waits for it and returns the
 * recorded signals, so most tests read the result without an event loop. The last two tests work
 * with the thread directly: one needs the event loop to deliver a signal across threads, the other
 * deletes a thread that is still running.
 */
#include "core/paths/checksumthread.h"

#include "temptree.h"
#include "testmain.h"

#include <QProcess>
#include <QSignalSpy>

using OB::ChecksumThread;
using OB::Path;
using OB::Test::TempTree;

namespace {

QString toolDigest(const QString& tool, const QString& file)
{
    QProcess process;
    process.start(tool, {file});
    // A tool that is missing, slow or failing gives a text such as "<md5sum failed>", which no
    // digest can equal, so the comparison fails and names the tool.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(tool);
    // The tools print the digest, spaces and the file name; the part before the first space is the
    // digest.
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

// Runs a checksum thread to its end; the signals it gave.
QList<QList<QVariant>> computed(int type, const QString& file)
{
    ChecksumThread thread(type, Path(file));
    QSignalSpy spy(&thread, &ChecksumThread::calculated);
    thread.start();
    // The spy is filled from the worker thread, so it may be read only after wait() has returned.
    thread.wait();
    return spy;
}

}

class TestChecksumThread : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheSystemTools_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("content");

        // 3145728 + 7 + 4 = 3145739 bytes, so the content does not end on a round block size, and
        // its last bytes differ from the rest.
        const QByteArray big = QByteArray(3 * 1024 * 1024 + 7, 'q') + "tail";
        const QList<QPair<int, QString>> tools{{ChecksumThread::Md5, QStringLiteral("md5sum")},
                                               {ChecksumThread::Sha1, QStringLiteral("sha1sum")},
                                               {ChecksumThread::Sha256, QStringLiteral("sha256sum")}};
        for (const auto& [type, tool] : tools) {
            QTest::addRow("%s empty", qPrintable(tool)) << type << tool << QByteArray();
            QTest::addRow("%s short", qPrintable(tool)) << type << tool << QByteArray("abc");
            QTest::addRow("%s over blocks", qPrintable(tool)) << type << tool << big;
        }
    }

    void matchesTheSystemTools()
    {
        QFETCH(int, type);
        QFETCH(QString, tool);
        QFETCH(QByteArray, content);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("file"), content));
        const auto signals_ = computed(type, tree.path(QStringLiteral("file")));
        QCOMPARE(signals_.size(), 1);
        QCOMPARE(signals_.first().at(0).toInt(), type);
        const QString digest = signals_.first().at(1).toString();
        QCOMPARE(digest, toolDigest(tool, tree.path(QStringLiteral("file"))));
        // The digest must have no upper-case letters.
        QCOMPARE(digest, digest.toLower());
    }

    void unreadableFilesGiveEmptyText()
    {
        TempTree tree;
        // A plain open of a FIFO without a writer blocks, and a thread stuck there would keep
        // computed() in wait() for good.
        QVERIFY(tree.makeFifo(QStringLiteral("fifo")));
        QVERIFY(tree.makeDir(QStringLiteral("folder")));
        for (const QString& name : {QStringLiteral("missing"), QStringLiteral("fifo"), QStringLiteral("folder")}) {
            const auto signals_ = computed(ChecksumThread::Sha256, tree.path(name));
            // A failure is reported too: one signal with the type and an empty text, so a listener
            // is not left waiting.
            QCOMPARE(signals_.size(), 1);
            QCOMPARE(signals_.first().at(0).toInt(), int(ChecksumThread::Sha256));
            QVERIFY2(signals_.first().at(1).toString().isEmpty(), qPrintable(name));
        }
    }

    void signalReachesItsOwnersThread()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("file"), "abc"));
        QObject owner;
        auto* thread = new ChecksumThread(ChecksumThread::Md5, Path(tree.path(QStringLiteral("file"))), &owner);
        QString received;
        QThread* receivedOn = nullptr;
        // With owner as the context object the call is queued to the thread owner lives in, so the
        // lambda runs here and not on the worker.
        connect(thread, &ChecksumThread::calculated, &owner, [&](int, const QString& text) {
            received = text;
            receivedOn = QThread::currentThread();
        });
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        // Turns null when deleteLater() has taken effect, which must happen before owner, the
        // parent, leaves the scope.
        QPointer<ChecksumThread> guard(thread);
        thread->start();
        QTRY_COMPARE(received, QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(receivedOn, QThread::currentThread());
        QTRY_VERIFY(guard.isNull());
    }

    void destroyingInterruptsWithoutSignal()
    {
        TempTree tree;
        // Hashing 5 GiB takes many seconds; stopping takes one block.
        QVERIFY(tree.makeSparseFile(QStringLiteral("huge"), qint64(5) << 30));
        auto* thread = new ChecksumThread(ChecksumThread::Sha256, Path(tree.path(QStringLiteral("huge"))));
        QSignalSpy spy(thread, &ChecksumThread::calculated);
        QSignalSpy finished(thread, &QThread::finished);
        thread->start();
        QTRY_VERIFY(thread->isRunning());
        // Destroying a QThread that still runs ends the program, so the destructor has to stop the
        // hashing and wait for it.
        delete thread;
        QCOMPARE(spy.size(), 0);
        // One finished signal shows that the run ended in the destructor.
        QCOMPARE(finished.size(), 1);
    }
};

OB_TEST_MAIN(TestChecksumThread)
#include "tst_checksumthread.moc"
