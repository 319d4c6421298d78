/*
 * Turns listings printed by the archiver into item records and compares them with expected rows,
 * written as strings with "|" between the fields. There are two kinds of listing: the technical
 * one, made of "Key = value" lines after a line of dashes, and the plain one, a table with fixed
 * columns. Captured and handwritten texts go straight to the parser, and technical ones are also
 * fed in pieces to the incremental reader, which has to give the same records wherever the text is
 * cut. The last test makes real archives and lists them through SevenZipArchiver, so that parser
 * and program are checked together.
 */
#include "core/paths/timeutils.h"
#include "core/tasks/archives/archivelistingparser.h"
#include "core/tasks/archives/sevenziparchiver.h"

#include "archivertesthelpers.h"
#include "temptree.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>

using OB::ArchiveItem;
using OB::ArchiveItems;
using OB::ArchiveListingParser;

namespace {

// One record as "path|size|modified|attributes", so a failed comparison shows what differs.
QStringList describe(const ArchiveItems& items)
{
    // The time is shown as the raw bytes the parser kept, not as seconds, so a fraction or a
    // column of blanks stays visible in the comparison.
    QStringList out;
    for (const ArchiveItem& item : items) {
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(item.path)
                   .arg(item.size)
                   .arg(QString::fromLatin1(item.modified), QString::fromLatin1(item.attributes));
    }
    return out;
}

// One record as "path|size|seconds".
QStringList describeWithTime(const ArchiveItems& items)
{
    // Attributes are left out because they differ by format: the captured listings give "A
    // -rw-r--r--" for a file in 7z and " -rw-r--r--" for the same file in zip.
    QStringList out;
    for (const ArchiveItem& item : items)
        out << QStringLiteral("%1|%2|%3").arg(item.path).arg(item.size).arg(item.getTimestamp());
    return out;
}

QByteArray readData(const QString& name)
{
    // The data folder is looked up by Qt's test macro, so the test does not depend on the
    // directory it is started from.
    QFile file(QFINDTESTDATA(QStringLiteral("data/") + name));
    // A file that cannot be opened gives an empty array instead of a failure, so callers have to
    // check what they got.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The technical listing header as the archiver prints it, with the archive's own "Path =" line.
const QByteArray header = "\n7-Zip\n\nListing archive: /d/x.7z\n\n--\nPath = /d/x.7z\nType = 7z\n\n----------\n";

// Zip's basic time field counts in steps of two seconds, so an odd second such as 1715938863 could
// come back changed.
constexpr qint64 fixedTime = 1715938862;    // 2024-05-17 09:41:02 UTC, an even second for zip

}

// Each slot with a name ending in _data fills the table for the slot of the same name, which then
// runs once for each row.
class TestArchiveListingParser : public QObject
{
    Q_OBJECT

private slots:
    void capturedOutputs_data()
    {
        // The column "technical" picks the parser, since the two listings have nothing in common
        // that would let one function read both.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("technical");
        QTest::addColumn<QStringList>("expected");

        // The 7z listing has seven digits after the second, and the parser has to keep them as
        // printed.
        const QString t7 = QStringLiteral("2024-05-17 09:41:03.0000000");
        // Folders get a slash at the end from the D in their attributes. The symbolic link stays
        // an ordinary item: its mode starts with l, and no slash is added.
        QTest::newRow("7z") << "7z-technical.txt" << true
                            << QStringList{"docs/|0|" + t7 + "|D drwxr-xr-x",
                                           "docs/sub/|0|" + t7 + "|D drwxr-xr-x",
                                           "a.txt|6|" + t7 + "|A -rw-r--r--",
                                           "docs/readme.md|7|" + t7 + "|A -rw-r--r--",
                                           "docs/sub/deep.bin|10|" + t7 + "|A -rw-r--r--",
                                           "link|5|" + t7 + "|A lrwxrwxrwx"};
        // A file has no letter before its mode here, so its attributes begin with the blank that
        // separates the two parts.
        QTest::newRow("zip, folders by attributes and flag") << "zip-technical.txt" << true
                             << QStringList{"a.txt|6|" + t7 + "| -rw-r--r--",
                                            "docs/|0|" + t7 + "|D drwxr-xr-x",
                                            "docs/readme.md|7|" + t7 + "| -rw-r--r--",
                                            "docs/sub/|0|" + t7 + "|D drwxr-xr-x",
                                            "docs/sub/deep.bin|10|" + t7 + "| -rw-r--r--"};
        const QString t = QStringLiteral("2024-05-17 09:41:03");
        // The attributes have the same shape as in the zip row: "D" or nothing, then a blank, then
        // the mode.
        QTest::newRow("tar, folders by flag and mode") << "tar-technical.txt" << true
                             << QStringList{"a.txt|6|" + t + "| -rw-r--r--",
                                            "docs/|0|" + t + "|D drwxr-xr-x",
                                            "docs/readme.md|7|" + t + "| -rw-r--r--",
                                            "docs/sub/|0|" + t + "|D drwxr-xr-x",
                                            "docs/sub/deep.bin|10|" + t + "| -rw-r--r--",
                                            "link|5|" + t + "| lrwxrwxrwx"};
        QTest::newRow("gz") << "gz-plain.txt" << false << QStringList{"a.txt|6|" + t + "|....."};
        // Missing columns do not drop the record: the size becomes 0 and the time stays as the 19
        // blanks that fill its column.
        QTest::newRow("bz2 without size and time")
            << "bz2-plain.txt" << false << QStringList{"a.txt|0|" + QString(19, QLatin1Char(' ')) + "|....."};
    }

    void capturedOutputs()
    {
        QFETCH(QString, file);
        QFETCH(bool, technical);
        const QByteArray output = readData(file);
        // Without this check a data file that was not found would show up as a wrong parse result.
        QVERIFY(!output.isEmpty());
        const ArchiveItems items = technical ? ArchiveListingParser::parseTechnicalListing(output)
                                             : ArchiveListingParser::parsePlainListing(output);
        QTEST(describe(items), "expected");
    }

    void technicalRecords_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("expected");

        // The slash depends on the D at the start of the attributes, whatever follows it: "D_"
        // makes "d" into "d/", while "A_" leaves "f" alone.
        QTest::newRow("folder attribute appends a slash")
            << header + "Path = d\nAttributes = D_ drwxr-xr-x\n\nPath = f\nAttributes = A_ -rw-r--r--\n\n"
            << QStringList{"d/|0||D_ drwxr-xr-x", "f|0||A_ -rw-r--r--"};
        QTest::newRow("backslashes become slashes")
            << header + "Path = docs\\readme.txt\nSize = 3\n\n" << QStringList{"docs/readme.txt|3||"};
        QTest::newRow("size without digits") << header + "Path = f\nSize = \n\n" << QStringList{"f|0||"};
        // The size and time of the nameless record must not leak into the next one, so "g" has
        // size 0 and no time.
        QTest::newRow("record without path is skipped")
            << header + "Size = 4\nModified = 2024-01-01 00:00:00\n\nPath = g\n\n" << QStringList{"g|0||"};
        // The header has a "Path =" line too, but it stands before the dashes and names the
        // archive itself, so it must not become an item.
        QTest::newRow("properties block alone gives nothing") << header << QStringList{};
        QTest::newRow("no separator gives nothing")
            << QByteArray("--\nPath = /d/x.7z\nType = 7z\n\nPath = f\nSize = 1\n\n") << QStringList{};
        // A blank line is what completes a record. "a" has one after it, while "b" ends with its
        // size line and is left out.
        QTest::newRow("record cut short is dropped")
            << header + "Path = a\n\nPath = b\nSize = 2\n" << QStringList{"a|0||"};
        // A line counts once its line break has arrived. Until then "Size = 12" may be the
        // beginning of a longer number.
        QTest::newRow("unfinished last line is not read")
            << header + "Path = a\nSize = 12" << QStringList{};
        // Keys are matched whole: if "Packed Size" were taken for "Size", the item would have size
        // 9 instead of 0.
        QTest::newRow("unknown keys are ignored")
            << header + "Path = a\nPacked Size = 9\nCRC = 00\nHost OS = Unix\n\n" << QStringList{"a|0||"};
        // Where a record has a mode but no attributes, they are put together from the folder flag
        // and the mode: "+" gives "D drwx------", "-" gives " -rwxr-xr-x".
        QTest::newRow("folder flag with mode, no attributes")
            << header + "Path = d\nFolder = +\nMode = drwx------\n\nPath = f\nFolder = -\nMode = -rwxr-xr-x\n\n"
            << QStringList{"d/|0||D drwx------", "f|0|| -rwxr-xr-x"};
        // Both signs of a folder are present, and the name must still not end up as "d//".
        QTest::newRow("folder flag and folder attribute give one slash")
            << header + "Path = d\nFolder = +\nAttributes = D drwxr-xr-x\n\n" << QStringList{"d/|0||D drwxr-xr-x"};
        // The mode comes first in this record, so the attributes have to replace what was already
        // taken from it.
        QTest::newRow("attributes win over mode")
            << header + "Path = f\nMode = -rw-------\nAttributes = A -rw-r--r--\n\n"
            << QStringList{"f|0||A -rw-r--r--"};
        // The two letters take two and three bytes, so the cuts made in technicalRecords also fall
        // inside a character.
        QTest::newRow("utf-8 names")
            << header + "Path = \xc3\xbc/\xe2\x82\xac.txt\n\n" << QStringList{QString::fromUtf8("ü/€.txt|0||")};
    }

    // With a name for them, nameless records (single-stream files) are named
    // in place; records with a name keep theirs.
    void namelessRecords()
    {
        // Three records are expected: a nameless one of size 4, "g", and a nameless one of size 7.
        // The block with the warning count has no known key, so it must not become a fourth, even
        // though nameless records are accepted here.
        const QByteArray output =
            header + "Size = 4\nModified = 2024-01-01 00:00:00\n\nPath = g\n\nSize = 7\n\n\nWarnings: 1\n\n";
        // The range includes both ends, so the first and the second part are each empty once.
        for (qsizetype cut = 0; cut <= output.size(); ++cut) {
            ArchiveListingParser::TechnicalReader reader(QStringLiteral("doc.tar"));
            reader.add(QByteArrayView(output).first(cut));
            // Taking items hands over the records finished so far and removes them from the
            // reader. If they stayed, the second call would return them again and the sum would be
            // too long.
            ArchiveItems items = reader.takeItems();
            reader.add(QByteArrayView(output).sliced(cut));
            items += reader.takeItems();
            QCOMPARE(describe(items), (QStringList{"doc.tar|4|2024-01-01 00:00:00|", "g|0||", "doc.tar|7||"}));
            // The indexes count from the start of the listing, not from the last taking. With a
            // cut after "g" the third record is the first of its batch, yet its index is still 2.
            QCOMPARE(reader.namelessIndexes(), (QList<qsizetype>{0, 2}));
            QVERIFY(reader.hasStarted());
        }
    }

    void namelessItemName_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("expected");
        // Only the last extension is removed, so "doc.txt.xz" keeps its ".txt".
        QTest::newRow("last extension goes") << "doc.txt.xz" << "doc.txt";
        // Short extensions that stand for a compressed tar are replaced by ".tar" instead of being
        // cut off, so the item can still be recognised as an archive.
        QTest::newRow("tgz") << "doc.tgz" << "doc.tar";
        QTest::newRow("upper-case TXZ") << "doc.TXZ" << "doc.tar";
        QTest::newRow("taz") << "doc.taz" << "doc.tar";
        QTest::newRow("tbz2") << "doc.tbz2" << "doc.tar";
        QTest::newRow("lzma") << "doc.tar.lzma" << "doc.tar";
        // With no extension to remove, a "~" is added, so the item's name still differs from the
        // archive's.
        QTest::newRow("no extension") << "doc" << "doc~";
        // The dot at the start belongs to the name: just ".xz" goes, and the result is not empty.
        QTest::newRow("hidden name") << ".doc.xz" << ".doc";
    }

    void namelessItemName()
    {
        QFETCH(QString, archive);
        QTEST(ArchiveListingParser::namelessItemName(archive), "expected");
    }

    void technicalRecords()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, expected);
        // The listing is parsed in one go first, so a failure here points at the parsing itself
        // and one further down at the handling of pieces.
        QCOMPARE(describe(ArchiveListingParser::parseTechnicalListing(output)), expected);

        // The same output in pieces, as the archiver prints it: cut anywhere
        // (inside the separator, a key, a name), with records taken in between.
        for (qsizetype cut = 0; cut <= output.size(); ++cut) {
            ArchiveListingParser::TechnicalReader reader;
            reader.add(QByteArrayView(output).first(cut));
            ArchiveItems items = reader.takeItems();
            reader.add(QByteArrayView(output).sliced(cut));
            items += reader.takeItems();
            QVERIFY2(describe(items) == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        }
        // Single bytes are the hardest split: the separator, each key and each value arrive over
        // many calls, and nothing is taken before the end.
        ArchiveListingParser::TechnicalReader byteByByte;
        for (qsizetype i = 0; i < output.size(); ++i)
            byteByByte.add(QByteArrayView(output).sliced(i, 1));
        QCOMPARE(describe(byteByByte.takeItems()), expected);
    }

    void plainRecords_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("expected");

        // The row of dashes opens the table. Its groups show the column widths, and the parser has
        // to go by position because a column can be blank.
        const QByteArray top = "Path = x.gz\nType = gzip\n\n   Date      Time    Attr         Size   Compressed  Name\n"
                               "------------------- ----- ------------ ------------  ------------------------\n";
        // The second row of dashes closes the table. The totals line after it starts with a date
        // just like an item, so without that end it would be read as a file called "1 files".
        const QByteArray bottom = "------------------- ----- ------------ ------------  ------------------------\n"
                                  "2024-05-17 09:41:03                  6           32  1 files\n";
        QTest::newRow("file") << top + "2024-05-17 09:41:03 .....            6           32  a.txt\n" + bottom
                              << QStringList{"a.txt|6|2024-05-17 09:41:03|....."};
        // The 24 blanks cover the separator, the empty size column of 12 and the padding before
        // "32", which puts that number in the compressed column. A parser splitting at blanks
        // would take 32 for the size. The name "a b" also has to keep its blank.
        QTest::newRow("blank size column")
            << top + "2024-05-17 09:41:03 ....." + QByteArray(24, ' ') + "32  a b\n" + bottom
            << QStringList{"a b|0|2024-05-17 09:41:03|....."};
        // The plain table marks folders by the D in its attribute column, and names get the same
        // slashes as in the technical listing.
        QTest::newRow("folder attribute")
            << top + "2024-05-17 09:41:03 D....            0            0  dir\\sub\n" + bottom
            << QStringList{"dir/sub/|0|2024-05-17 09:41:03|D...."};
        // Twelve digits fill the whole size column, and the number does not fit into 32 bits.
        QTest::newRow("big size") << top + "2024-05-17 09:41:03 ..... 123456789012           32  big\n" + bottom
                                  << QStringList{"big|123456789012|2024-05-17 09:41:03|....."};
        // The same kind of line stands before, inside and after the table, so position alone
        // decides that just "in" is an item.
        QTest::newRow("lines outside the table are skipped")
            << "2024-05-17 09:41:03 .....            6           32  header\n" + top
                   + "2024-05-17 09:41:03 .....            1            1  in\n" + bottom
                   + "2024-05-17 09:41:03 .....            6           32  after\n"
            << QStringList{"in|1|2024-05-17 09:41:03|....."};
        // The line stops in the size column, before the place where a name would begin.
        QTest::newRow("line without a name") << top + "2024-05-17 09:41:03 .....            6\n" + bottom
                                             << QStringList{};
        QTest::newRow("no table") << QByteArray("Path = x.gz\nType = gzip\n") << QStringList{};
    }

    void plainRecords()
    {
        QFETCH(QByteArray, output);
        QTEST(describe(ArchiveListingParser::parsePlainListing(output)), "expected");
    }

    void safePaths_data()
    {
        // A path is accepted when it is relative and none of its parts is empty, "." or "..". One
        // slash at the end is allowed, as folders have it.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");

        QTest::newRow("file") << "a.txt" << true;
        QTest::newRow("nested folder") << "a/b/" << true;
        // Dots are refused just when they make up a whole part, so "a..b" and "..x" are ordinary
        // names.
        QTest::newRow("dots inside names") << "a..b/.hidden/..x" << true;
        QTest::newRow("parent") << "../evil" << false;
        QTest::newRow("parent folder") << "../" << false;
        QTest::newRow("absolute") << "/abs/x" << false;
        QTest::newRow("dot then parents") << "ok/./../../x" << false;
        QTest::newRow("double slash") << "a//b" << false;
        QTest::newRow("leading dot") << "./dot.txt" << false;
        // This path would stay inside the target folder once resolved, but it is refused all the
        // same: parts are judged one by one, without resolving them.
        QTest::newRow("parent inside") << "c/../d" << false;
        QTest::newRow("trailing parent") << "a/.." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash alone") << "/" << false;
    }

    void safePaths()
    {
        QFETCH(QString, path);
        QTEST(ArchiveListingParser::isSafePath(path), "safe");
    }

    void unsafeRecordsOfCraftedTar()
    {
        const QByteArray output = readData(QStringLiteral("unsafe-tar-technical.txt"));
        ArchiveItems items = ArchiveListingParser::parseTechnicalListing(output);
        // The count before the removal shows that the data file was found and that parsing itself
        // drops nothing for its path.
        QCOMPARE(items.size(), 7);
        // Items are removed from the list in place and the number removed is returned: 7 records
        // less 6 leave the one compared below.
        QCOMPARE(ArchiveListingParser::removeUnsafeItems(items), 6);
        QCOMPARE(describe(items), QStringList{"good.txt|2|2023-11-14 22:13:20| -rw-r--r--"});
    }

    void timestamps_data()
    {
        QTest::addColumn<QByteArray>("modified");
        QTest::addColumn<qint64>("seconds");

        // The value for "no time" is taken from the same conversion the core uses, so the rows do
        // not fix a number for it.
        const qint64 invalid = OB::TimeUtils::dateTimeToTimestamp(QDateTime());
        QTest::newRow("seconds") << QByteArray("2024-05-17 09:41:03") << qint64(1715938863);
        // The digits after the second are ignored, so both forms of the same time give the same
        // number.
        QTest::newRow("fraction of 7z") << QByteArray("2024-05-17 09:41:03.0527906") << qint64(1715938863);
        QTest::newRow("empty") << QByteArray() << invalid;
        QTest::newRow("blank column") << QByteArray(19, ' ') << invalid;
    }

    void timestamps()
    {
        // The test environment runs in UTC, so local time is UTC here.
        QFETCH(QByteArray, modified);
        ArchiveItem item;
        item.modified = modified;
        QTEST(item.getTimestamp(), "seconds");
    }

    // Archives made now by the real archiver and listed through the driver.
    void realArchives_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("technical");

        QTest::newRow("7z") << "7z" << true;
        QTest::newRow("zip") << "zip" << true;
        QTest::newRow("tar") << "tar" << true;
        QTest::newRow("tgz") << "tgz" << true;
        QTest::newRow("gz") << "gz" << false;
        QTest::newRow("bz2") << "bz2" << false;
        QTest::newRow("xz") << "xz" << false;
    }

    void realArchives()
    {
        QFETCH(QString, format);
        QFETCH(bool, technical);

        // The lengths of these contents are the sizes expected below, for example 6 for "hello"
        // with its line break.
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile("src/a.txt", "hello\n"));
        QVERIFY(tree.makeFile("src/docs/readme.md", "readme\n"));
        QVERIFY(tree.makeFile("src/docs/sub/deep.bin", "0123456789"));
        QVERIFY(tree.makeFile("src/blank name.txt", "b\n"));
        QVERIFY(tree.makeFile(QString::fromUtf8("src/ü.txt"), "u\n"));
        // Times are set after all files exist, because making an entry in a folder changes that
        // folder's own time.
        for (const char* rel : {"src/a.txt", "src/docs/readme.md", "src/docs/sub/deep.bin", "src/blank name.txt",
                                "src/ü.txt", "src/docs/sub", "src/docs"})
            QVERIFY(tree.setTime(QString::fromUtf8(rel), fixedTime));

        const QString src = tree.path(QStringLiteral("src"));
        // The names are relative and the archiver runs inside "src", so the stored paths do not
        // begin with "src/".
        const QStringList all{"a.txt", "docs", "blank name.txt", QString::fromUtf8("ü.txt")};
        const QString t = QString::number(fixedTime);
        const QStringList wholeTree{"a.txt|6|" + t, "blank name.txt|2|" + t, "docs/readme.md|7|" + t,
                                    "docs/sub/deep.bin|10|" + t, "docs/sub/|0|" + t, "docs/|0|" + t,
                                    QString::fromUtf8("ü.txt|2|") + t};
        const QString invalid = QString::number(OB::TimeUtils::dateTimeToTimestamp(QDateTime()));

        QString archive;
        QStringList expected;
        if (format == u"7z" || format == u"zip" || format == u"tar") {
            archive = tree.path(QStringLiteral("t.") + format);
            QCOMPARE(OB::Test::runArchiver(QStringList{"a", "-t" + format, archive} + all, src), 0);
            expected = wholeTree;
        } else if (format == u"tgz") {
            // A tgz is made in two steps, a tar and then its compression. Listing it shows the one
            // tar inside, not the files within that tar.
            const QString tar = tree.path(QStringLiteral("inner.tar"));
            QCOMPARE(OB::Test::runArchiver(QStringList{"a", "-ttar", tar} + all, src), 0);
            // Has to come before the compression, which records the time of the tar as it is then.
            QVERIFY(tree.setTime(QStringLiteral("inner.tar"), fixedTime));
            archive = tree.path(QStringLiteral("t.tgz"));
            QCOMPARE(OB::Test::runArchiver({"a", "-tgzip", archive, tar}, tree.root()), 0);
            expected = QStringList{QStringLiteral("inner.tar|%1|%2").arg(QFileInfo(tar).size()).arg(t)};
        } else {
            // Single-stream files: gzip keeps the name and time, bzip2 and xz only the data.
            const QString type = format == u"gz"    ? QStringLiteral("gzip")
                                 : format == u"bz2" ? QStringLiteral("bzip2")
                                                    : format;
            // The archive is named after the file because bzip2 and xz store no name: "a.txt" can
            // then come only from "a.txt.bz2" or "a.txt.xz" without its last extension.
            archive = tree.path(QStringLiteral("a.txt.") + format);
            QCOMPARE(OB::Test::runArchiver({"a", "-t" + type, archive, "a.txt"}, src), 0);
            if (format == u"gz")
                expected = QStringList{"a.txt|6|" + t};
            else if (format == u"bz2")
                expected = QStringList{"a.txt|0|" + invalid};
            else
                expected = QStringList{"a.txt|6|" + invalid};
        }

        OB::SevenZipArchiver archiver(nullptr);
        const ArchiveItems items = technical ? archiver.loadArchiveItems(OB::Path(archive))
                                             : archiver.loadArchiveItemsSimple(OB::Path(archive));
        QCOMPARE(archiver.status(), OB::Result(OB::Result::Success));
        QStringList got = describeWithTime(items);
        // The order of the items differs between formats and is not part of what is checked, so
        // both lists are sorted.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }
};

OB_TEST_MAIN(TestArchiveListingParser)
#include "tst_archivelistingparser.moc"
