/*
 * Checks a byte-by-byte comparison of two files that reports equal, different, error or aborted. A
 * table of contents is written to temporary files and compared in both directions. Separate tests
 * cover paths that cannot be read as files, and the callback that may stop the work between
 * blocks.
 */
#include "core/paths/filecomparer.h"

#include "temptree.h"
#include "testmain.h"

using OB::FileComparer;
using OB::Path;
using OB::Test::TempTree;

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

QByteArray bytes(qint64 size, char fill = 'x')
{
    return QByteArray(size, fill);
}

// Takes the data by value, so the caller's array stays as it was. The data must not be empty, as
// the last index would be -1.
QByteArray withLastByte(QByteArray data, char last)
{
    data[data.size() - 1] = last;
    return data;
}

}

class TestFileComparer : public QObject
{
    Q_OBJECT

private slots:
    void compare_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        // The outcome travels as int, so the enum needs no registration as a metatype for the
        // table.
        QTest::addColumn<int>("outcome");

        QTest::newRow("two empty files") << QByteArray() << QByteArray() << int(FileComparer::Equal);
        QTest::newRow("empty and not") << QByteArray() << QByteArray("x") << int(FileComparer::Different);
        QTest::newRow("not and empty") << QByteArray("x") << QByteArray() << int(FileComparer::Different);
        QTest::newRow("equal over blocks") << bytes(2 * mebibyte + 3) << bytes(2 * mebibyte + 3) << int(FileComparer::Equal);
        // Sizes and all earlier bytes agree, so the difference shows only if the last, partial
        // block of 5 bytes is compared too.
        QTest::newRow("only last byte differs") << bytes(3 * mebibyte + 5) << withLastByte(bytes(3 * mebibyte + 5), 'y')
                                                << int(FileComparer::Different);
        // The first mebibyte is the same in both; the length alone makes them different.
        QTest::newRow("copy one byte longer") << bytes(mebibyte) << bytes(mebibyte + 1) << int(FileComparer::Different);
        QTest::newRow("first byte differs") << QByteArray("abc") << QByteArray("xbc") << int(FileComparer::Different);
    }

    void compare()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, outcome);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a"), a));
        QVERIFY(tree.makeFile(QStringLiteral("b"), b));
        const FileComparer comparer;
        const Path pa(tree.path(QStringLiteral("a")));
        const Path pb(tree.path(QStringLiteral("b")));
        QCOMPARE(comparer.compareFiles(pa, pb), outcome);
        // Swapping the files must not change the outcome, also when one is empty or shorter.
        QCOMPARE(comparer.compareFiles(pb, pa), outcome);
        // The callback answers false, so nothing is aborted and the result depends on the contents
        // alone.
        QCOMPARE(comparer.filesEqual(pa, pb, [] { return false; }), outcome == FileComparer::Equal);
        // A file equals itself in every row, whatever the outcome for the pair.
        QCOMPARE(comparer.compareFiles(pa, pa), int(FileComparer::Equal));
    }

    void filesThatCannotBeRead()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("file"), "data"));
        QVERIFY(tree.makeFifo(QStringLiteral("fifo")));
        QVERIFY(tree.makeDir(QStringLiteral("folder")));
        const Path file(tree.path(QStringLiteral("file")));
        const FileComparer comparer;
        // A file that cannot be read gives Error and not Different, whichever side it is on, so a
        // failure does not pass for a finding about the contents.
        QCOMPARE(comparer.compareFiles(file, Path(tree.path(QStringLiteral("missing")))), int(FileComparer::Error));
        QCOMPARE(comparer.compareFiles(Path(tree.path(QStringLiteral("missing"))), file), int(FileComparer::Error));
        // A FIFO would block the comparison for good.
        QCOMPARE(comparer.compareFiles(file, Path(tree.path(QStringLiteral("fifo")))), int(FileComparer::Error));
        QCOMPARE(comparer.compareFiles(Path(tree.path(QStringLiteral("folder"))), file), int(FileComparer::Error));
    }

    void abortIsAskedBeforeEveryBlock()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a"), "0123456789"));
        QVERIFY(tree.makeFile(QStringLiteral("b"), "0123456789"));
        const Path a(tree.path(QStringLiteral("a")));
        const Path b(tree.path(QStringLiteral("b")));
        FileComparer comparer;
        // Small blocks make the 10 bytes take several rounds, so the calls of the callback can be
        // counted.
        comparer.reserveBuffers(4);

        int calls = 0;
        // True at the first call: the comparison stops before any block, and does not ask again.
        QCOMPARE(comparer.compareFiles(a, b, [&calls] { return ++calls > 0; }), int(FileComparer::Aborted));
        QCOMPARE(calls, 1);

        // Blocks of 4 bytes: 4, 4, 2, then the end seen together.
        calls = 0;
        QCOMPARE(comparer.compareFiles(a, b, [&calls] { ++calls; return false; }), int(FileComparer::Equal));
        QCOMPARE(calls, 4);

        calls = 0;
        // Stops at the third question, after two blocks or 8 equal bytes. The result is Aborted,
        // as the remaining 2 bytes were not compared.
        QCOMPARE(comparer.compareFiles(a, b, [&calls] { return ++calls == 3; }), int(FileComparer::Aborted));
        QCOMPARE(calls, 3);

        // An empty callback is allowed and means that the comparison runs to its end.
        QCOMPARE(comparer.compareFiles(a, b, FileComparer::AbortCallback()), int(FileComparer::Equal));
    }
};

OB_TEST_MAIN(TestFileComparer)
#include "tst_filecomparer.moc"
