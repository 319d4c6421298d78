/*
 * Checks which MIME type FileType::of reports for files made on disk, with names given as raw
 * bytes. One test puts a decoy next to a name that is not UTF-8 and expects a fixed type; the
 * other takes QMimeDatabase's own answer as the expected one. In both, QtTest runs the slot once
 * per row of its _data partner, and the raw path passes through FileNameCodec::decode before
 * FileType sees it.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filetype.h"

#include "temptree.h"
#include "testmain.h"

#include <QtTest>

#include <sys/stat.h>

using OB::FileNameCodec;
using OB::FileType;

namespace {

// The length must be given because the bytes contain NULs: without it QByteArray would stop at the
// first one and keep 8 bytes of the 29.
const QByteArray pngStart("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);
const QByteArray script("#!/bin/sh\necho hello\n");
const QByteArray words("just some words\n");

}

class TestFileType : public QObject
{
    Q_OBJECT

private slots:
    // Beside a name that is not UTF-8 lies its twin, which the toolkit's
    // own reading of the name opens: each is told by its own bytes and kind.
    void theFileChosenIsRead_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content"); // "dir", "fifo" or the bytes of a file
        QTest::addColumn<QByteArray>("twinContent");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("type");
        // The columns hold int, and a streamed value must match its column's type exactly, so the
        // enum values are cast here and cast back in the test.
        const int byDefault = int(QMimeDatabase::MatchDefault);
        const int byContent = int(QMimeDatabase::MatchContent);
        const int byName = int(QMimeDatabase::MatchExtension);
        QTest::newRow("a picture beside words") << QByteArray("doc\xff") << pngStart << words << byDefault
                                                << "image/png";
        QTest::newRow("words beside a picture") << QByteArray("doc\xff") << words << pngStart << byDefault
                                                << "text/plain";
        QTest::newRow("a script beside words, by content") << QByteArray("run\xff") << script << words << byContent
                                                           << "application/x-shellscript";
        // Both files hold a picture, so text/plain can only come from the .txt ending, not from
        // the bytes of either.
        QTest::newRow("by its name alone") << QByteArray("doc\xff.txt") << pngStart << pngStart << byName
                                           << "text/plain";
        QTest::newRow("a folder beside a file") << QByteArray("dir\xff") << QByteArray("dir") << words << byDefault
                                                << "inode/directory";
        // Opening a FIFO for reading blocks until a writer appears, and none does here, so an
        // implementation that opened it that way would hang the test.
        QTest::newRow("a FIFO beside a file, never waited for") << QByteArray("pipe\xff") << QByteArray("fifo")
                                                                << words << byDefault << "inode/fifo";
        QTest::newRow("a file beside a folder") << QByteArray("doc\xff") << words << QByteArray("dir") << byDefault
                                                << "text/plain";
        QTest::newRow("an empty file beside a picture") << QByteArray("doc\xff") << QByteArray() << pngStart
                                                        << byDefault << "application/x-zerosize";
        QTest::newRow("a plain name") << QByteArray("doc") << pngStart << words << byDefault << "image/png";
    }

    void theFileChosenIsRead()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, twinContent);
        QFETCH(int, mode);
        QFETCH(QString, type);
        // Made anew for each row, so rows can reuse a name such as doc\xff without colliding.
        OB::Test::TempTree tree;
        // Returns true once the item exists. The words dir and fifo select the kind, so no row can
        // ask for a regular file with exactly those bytes.
        const auto make = [&tree](const QByteArray& itemName, const QByteArray& bytes) {
            if (bytes == "dir")
                return ::mkdir(tree.rawPath(itemName).constData(), 0755) == 0;
            if (bytes == "fifo")
                return ::mkfifo(tree.rawPath(itemName).constData(), 0600) == 0;
            return tree.makeFileRaw(itemName, bytes);
        };
        QVERIFY(make(name, content));
        // The twin: every byte that is not UTF-8 as a replacement character.
        const QByteArray twin = FileNameCodec::encode(FileNameCodec::validText(FileNameCodec::decode(name)));
        // A valid name such as doc is its own twin; making it again would target the same path, so
        // that row's twinContent goes unused.
        if (twin != name)
            QVERIFY(make(twin, twinContent));
        const QString path = FileNameCodec::decode(tree.rawPath(name));
        QCOMPARE(FileType::of(path, QMimeDatabase::MatchMode(mode)).name(), type);
    }

    // What the toolkit tells of a file it can read itself, FileType tells alike.
    void asTheToolkitTells_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("picture named as words") << QByteArray("a.txt") << pngStart;
        QTest::newRow("script without extension") << QByteArray("tool") << script;
        QTest::newRow("script with a blank after its extension") << QByteArray("invoice.pdf ") << script;
        QTest::newRow("words") << QByteArray("notes") << words;
        QTest::newRow("empty") << QByteArray("empty") << QByteArray();
    }

    void asTheToolkitTells()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFileRaw(name, content));
        const QString path = FileNameCodec::decode(tree.rawPath(name));
        // A failed QCOMPARE leaves the slot at once, so the modes after it go unchecked for that
        // row.
        for (const auto mode : {QMimeDatabase::MatchDefault, QMimeDatabase::MatchContent, QMimeDatabase::MatchExtension})
            QCOMPARE(FileType::of(path, mode).name(), QMimeDatabase().mimeTypeForFile(path, mode).name());
    }
};

OB_TEST_MAIN(TestFileType)
#include "tst_filetype.moc"
