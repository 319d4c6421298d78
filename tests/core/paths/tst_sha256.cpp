/*
 * Checks a SHA-256 implementation against known digests and against Qt's own QCryptographicHash,
 * which serves as the reference. The fixed digests run through both engines by name, while the
 * other tests take the default engine, fed in pieces of several sizes or in one large call. The
 * random generators have fixed seeds, so a failing length and piece size come up again in the next
 * run.
 */
#include "testmain.h"

#include "core/paths/sha256.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

using OB::Sha256;

// Both engines against the toolkit's hash, with data fed in pieces that
// cross the 64-byte blocks in every way, and lengths around the padding edge.
class TestSha256 : public QObject
{
    Q_OBJECT

private slots:
    void knownDigests_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // These 56 bytes plus the 0x80 byte and the 8-byte length make 65, one more than a block
        // holds, so the padding spills into a second block.
        QTest::newRow("two blocks")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    }

    void knownDigests()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, hex);
        for (Sha256::Engine engine : {Sha256::Engine::Best, Sha256::Engine::Portable}) {
            Sha256 hash(engine);
            hash.addData(input);
            QCOMPARE(hash.result().toHex(), hex);
        }
    }

    void matchesToolkitForEveryLengthAndSplit()
    {
        if (!Sha256::hardwareSupported())
            QSKIP("This processor has no SHA instructions; only the portable engine runs here");
        QByteArray data(300, Qt::Uninitialized);
        QRandomGenerator random(42);
        for (char& c : data)
            c = char(random.bounded(256));
        // Length 0 never enters the loop over the pieces, so result() is then asked for without
        // any addData() before it.
        for (int length = 0; length <= data.size(); ++length) {
            const QByteArray input = data.left(length);
            const QByteArray expected = QCryptographicHash::hash(input, QCryptographicHash::Sha256);
            for (int piece : {1, 3, 63, 64, 65, 1000}) {
                Sha256 hash;
                // For length 130 and pieces of 64 this feeds 64, 64 and 2 bytes; qMin keeps the
                // last slice within the input.
                for (int at = 0; at < length; at += piece)
                    hash.addData(QByteArrayView(input).sliced(at, qMin(piece, length - at)));
                QVERIFY2(hash.result() == expected, qPrintable(QStringLiteral("length %1, pieces of %2").arg(length).arg(piece)));
            }
        }
    }

    void largeInput()
    {
        // 3 MiB are 49152 whole blocks, and the 17 extra bytes leave a part block for result() to
        // pad.
        QByteArray data(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        QRandomGenerator random(7);
        random.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        Sha256 hash;
        hash.addData(data);
        QCOMPARE(hash.result(), QCryptographicHash::hash(data, QCryptographicHash::Sha256));
    }
};

OB_TEST_MAIN(TestSha256)
#include "tst_sha256.moc"
