/*
 * Exercises a byte view over a QIODevice that is read in ranges and edited in memory, by comparing
 * its results with the same steps done on a plain QByteArray. Most tests wrap a local array in a
 * QBuffer, hand that to a Chunks and then read, edit, search or write; the last two use files
 * instead. Functions ending in _data run before their namesake and supply its rows, whose columns
 * are fetched by name and type. The device a Chunks reads is declared ahead of it, so it is
 * destroyed later.
 */
#include "gui/viewers/chunks.h"

#include "core/paths/filenamecodec.h"
#include "gui/viewers/localfile.h"

#include "guitestmain.h"
#include "treeguitest.h"

#include <QBuffer>

using OB::Chunks;

namespace {

// Bytes whose value tells their position, so that a shifted read shows.
QByteArray patterned(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    // Multiplying by 7 alone would repeat every 256 bytes. The i / 251 term breaks that period:
    // offset 0 holds 0, while offset 256 gives 1792 + 1 = 1793, which masks to 1.
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xFF);
    return data;
}

// Counts how often the device is opened and whether it is open between reads.
class CountingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    bool open(OpenMode mode) override
    {
        // Counted before the base call, so a failed attempt counts too.
        ++opens;
        return QBuffer::open(mode);
    }
    int opens = 0;
};

}

class ChunksTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private slots:
    void readsRanges_data()
    {
        QTest::addColumn<qint64>("pos");
        QTest::addColumn<qint64>("maxSize");
        QTest::addColumn<qint64>("expectedSize");
        const qint64 size = 10000;
        // Starts at 9990 with 10 bytes left, so a request for 100 yields 10.
        QTest::newRow("past the end is cut") << size - 10 << qint64(100) << qint64(10);
        QTest::newRow("at the end is empty") << size << qint64(1) << qint64(0);
        QTest::newRow("everything") << qint64(0) << qint64(-1) << size;
        QTest::newRow("across a page border") << qint64(4090) << qint64(20) << qint64(20);
        // A negative start yields nothing; it is not clamped to 0.
        QTest::newRow("negative position") << qint64(-5) << qint64(10) << qint64(0);
    }

    void readsRanges()
    {
        QFETCH(qint64, pos);
        QFETCH(qint64, maxSize);
        QFETCH(qint64, expectedSize);
        QByteArray bytes = patterned(10000);
        CountingBuffer buffer(&bytes);
        Chunks chunks(buffer, nullptr);
        QCOMPARE(chunks.size(), 10000);
        const QByteArray read = chunks.data(pos, maxSize);
        QCOMPARE(read.size(), expectedSize);
        if (expectedSize > 0)
            QCOMPARE(read, bytes.mid(pos, expectedSize));
        // No handle stays open between reads.
        QVERIFY(!buffer.isOpen());
        // Opens made during construction count as well, so rows with an empty result can also meet
        // this.
        QVERIFY(buffer.opens >= 1);
    }

    void editsLiveInPagesOverTheDevice()
    {
        const QByteArray original = patterned(20000);
        QByteArray bytes = original;
        QBuffer buffer(&bytes);
        Chunks chunks(buffer, nullptr);

        QVERIFY(chunks.overwrite(5000, 'X'));
        QCOMPARE(chunks.pos(), 5000);
        QCOMPARE(bytes, original);
        QByteArray expected = original.mid(4990, 20);
        // Index 10 is 5000 - 4990, the edited byte within the slice.
        expected[10] = 'X';
        QCOMPARE(chunks.data(4990, 20), expected);
        QCOMPARE(chunks.data(4090, 20), original.mid(4090, 20));

        // This insertion moves the X from 5000 to 5001, so the model array must take the same
        // edits in the same order.
        QVERIFY(chunks.insert(10, 'I'));
        QCOMPARE(chunks.size(), 20001);
        QByteArray all = original;
        all[5000] = 'X';
        all.insert(10, 'I');
        QCOMPARE(chunks.data(), all);
        // The page after the grown one reads from the shifted device position.
        QCOMPARE(chunks.data(12000, 300), all.mid(12000, 300));

        // After the insertion at 10, position 4096 holds what was original byte 4095.
        QVERIFY(chunks.removeAt(4096));
        all.remove(4096, 1);
        QCOMPARE(chunks.size(), 20000);
        QCOMPARE(chunks.data(), all);
        QCOMPARE(chunks[4096], all.at(4096));

        // A position equal to the size is valid for insert and appends.
        QVERIFY(chunks.insert(chunks.size(), 'E'));
        all.append('E');
        QCOMPARE(chunks.data(), all);
        QCOMPARE(bytes, original);
    }

    void refusesEditsOutOfRange_data()
    {
        // 0 selects insert, 1 overwrite and any other value removeAt.
        QTest::addColumn<int>("operation");
        QTest::addColumn<qint64>("pos");
        QTest::newRow("insert before the start") << 0 << qint64(-1);
        // With 100 bytes, insert accepts 0 to 100, so 101 is the first position too far; overwrite
        // and removeAt need an existing byte and already refuse 100.
        QTest::newRow("insert past the end") << 0 << qint64(101);
        QTest::newRow("overwrite at the end") << 1 << qint64(100);
        QTest::newRow("remove at the end") << 2 << qint64(100);
        QTest::newRow("remove before the start") << 2 << qint64(-1);
    }

    void refusesEditsOutOfRange()
    {
        QFETCH(int, operation);
        QFETCH(qint64, pos);
        QByteArray bytes = patterned(100);
        QBuffer buffer(&bytes);
        Chunks chunks(buffer, nullptr);
        const bool done = operation == 0 ? chunks.insert(pos, 'a')
                          : operation == 1 ? chunks.overwrite(pos, 'a')
                                           : chunks.removeAt(pos);
        QVERIFY(!done);
        QCOMPARE(chunks.size(), 100);
        QCOMPARE(chunks.data(), bytes);
    }

    void insertsIntoEmptyData()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        Chunks chunks(buffer, nullptr);
        QVERIFY(chunks.insert(0, 'a'));
        QVERIFY(chunks.insert(1, 'b'));
        QVERIFY(chunks.insert(0, 'c'));
        QCOMPARE(chunks.data(), QByteArray("cab"));
    }

    void searches_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("forward");
        QTest::addColumn<qint64>("backwardFrom");
        QTest::addColumn<qint64>("backward");
        const qint64 border = Chunks::blockSize;
        // Three of the needle's six bytes lie before the border and three after, so a search
        // confined to single blocks would miss it.
        QTest::newRow("across the block border") << border - 3 << qint64(0) << border - 3 << qint64(200000)
                                                 << border - 3;
        // The backward start bounds the end of a match: 100 + 6 = 106 just fits here, while 105 in
        // the next row does not.
        QTest::newRow("before the start position") << qint64(100) << qint64(101) << qint64(-1) << qint64(106)
                                                   << qint64(100);
        QTest::newRow("ending past the backward start") << qint64(100) << qint64(100) << qint64(100) << qint64(105)
                                                        << qint64(-1);
        QTest::newRow("backward from zero") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(-1);
    }

    void searches()
    {
        QFETCH(qint64, at);
        QFETCH(qint64, from);
        QFETCH(qint64, forward);
        QFETCH(qint64, backwardFrom);
        QFETCH(qint64, backward);
        // The filler letter does not occur in the needle, so the planted copy is the only match.
        QByteArray bytes(200000, 'x');
        const QByteArray needle("needle");
        bytes.replace(at, needle.size(), needle);
        QBuffer buffer(&bytes);
        Chunks chunks(buffer, nullptr);
        QCOMPARE(chunks.indexOf(needle, from), forward);
        QCOMPARE(chunks.lastIndexOf(needle, backwardFrom), backward);
    }

    void writesTheEditedData()
    {
        QByteArray bytes = patterned(150000);
        QBuffer buffer(&bytes);
        Chunks chunks(buffer, nullptr);
        QVERIFY(chunks.insert(70000, 'Z'));
        QByteArray written;
        // Passed in closed, so write() has to open it.
        QBuffer target(&written);
        QVERIFY(chunks.write(target));
        QByteArray expected = patterned(150000);
        expected.insert(70000, 'Z');
        QCOMPARE(written, expected);
    }

    void deviceThatCannotBeOpenedIsEmpty()
    {
        OB::LocalFile missing(m_tree->path(QStringLiteral("missing")));
        Chunks chunks(nullptr);
        QVERIFY(!chunks.setIODevice(missing));
        QCOMPARE(chunks.size(), 0);
        QVERIFY(chunks.data().isEmpty());
    }

    void readsFileWhoseNameIsNotUtf8()
    {
        // The bytes 0xFF and 0xFE never occur in valid UTF-8. The decoded QString must therefore
        // lead back to these exact bytes when the file is opened.
        const QByteArray name("bin-\xff\xfe.dat");
        QVERIFY(m_tree->makeFileRaw(name, patterned(9000)));
        OB::LocalFile file(m_tree->root() + QLatin1Char('/') + OB::FileNameCodec::decode(name));
        Chunks chunks(file, nullptr);
        QCOMPARE(chunks.size(), 9000);
        QCOMPARE(chunks.data(8000, 10), patterned(9000).mid(8000, 10));
        // Reads an earlier range after a later one, so access need not be sequential.
        QCOMPARE(chunks.data(100, 10), patterned(9000).mid(100, 10));
    }
};

OB_GUI_TEST_MAIN(ChunksTest)

#include "tst_chunks.moc"
