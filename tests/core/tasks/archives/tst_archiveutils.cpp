/*
 * Tests the archive layer at two levels: real 7-Zip runs that list, extract and add items in
 * temporary trees, and pure queries over hand-made record lists. Query tests turn short texts into
 * records, ask for paths below a made-up archive root and compare the answers, written back as
 * short texts, with expected lists. The same questions go to the one-pass functions, to their
 * index-based overloads and to a cached listing, which must agree. The core object is created
 * before the first test and deleted after the last. A test that swaps the archiver program must
 * put it back before it checks anything.
 */
#include "core/paths/filesystem.h"
#include "core/paths/passwordmasking.h"
#include "core/tasks/archives/archiveitemindex.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"

#include "archivertesthelpers.h"
#include "temptree.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QStandardPaths>

using OB::ArchiveItem;
using OB::ArchiveItemIndex;
using OB::ArchiveItems;
using OB::ArchiveUtils;
using OB::CachedArchive;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::RelativePath;

namespace {

// Goes with recordTimestamp: midnight of that day is 1715904000, and 9 h 41 min 3 s add 34863.
// Change one without the other and describe() prints a number where the expected texts have "t".
const char* const recordTime = "2024-05-17 09:41:03";
constexpr qint64 recordTimestamp = 1715938863;  // that time in UTC, the tests' zone

// "docs/a.txt" or "docs/" with a size and the attributes 7-Zip prints for a
// regular file or a folder; "name|attributes" picks other attributes.
ArchiveItem record(const QString& entry, qint64 size = 5)
{
    // The trailing slash alone decides between folder and file. A folder gets size 0 whatever size
    // the caller passes, so record("a/", 7) still has size 0.
    ArchiveItem item;
    const QStringList fields = entry.split(QLatin1Char('|'));
    item.path = fields.at(0);
    const bool isDir = item.path.endsWith(QLatin1Char('/'));
    item.size = isDir ? 0 : size;
    item.modified = recordTime;
    // The part after '|' replaces the default attributes as a whole, so "a.txt|A_ -rw-------"
    // gives a file that describe() shows with mode 600 and not 644.
    item.attributes = fields.size() > 1 ? fields.at(1).toLatin1()
                                        : (isDir ? QByteArray("D_ drwxr-xr-x") : QByteArray("A_ -rw-r--r--"));
    return item;
}

// Keeps the order of the entries and any duplicates, since several tests check exactly how the
// order of the records shapes the answer.
ArchiveItems records(const QStringList& entries)
{
    ArchiveItems items;
    for (const QString& entry : entries)
        items.append(record(entry));
    return items;
}

// A path is all the query tests need: they pass their records in by hand, so no such file has to
// exist.
Path archiveRoot()
{
    return Path::archiveRoot(Path(QStringLiteral("/data/a.zip")));
}

// An item below the archive root; a trailing '/' makes a folder, "" the root.
Path inArchive(const QString& text)
{
    return archiveRoot().child(RelativePath(text));
}

// "docs/a.txt 5 t 644": the path inside the archive ("/" for the root), size,
// time ("t" for the records' time) and mode in octal.
QString describe(const PathInfo& info)
{
    // Comes first because "null" is an expected answer in its own right, for a missing item or a
    // path that is not in the archive.
    if (info.isNull())
        return QStringLiteral("null");
    // The root has no name inside the archive, so it gets "/". Folders keep their trailing slash,
    // which is how the expected texts tell "x/" from "x".
    const QString path = info.path.isArchiveRoot() ? QStringLiteral("/") : info.path.relativeArchivePart().asString();
    // A folder without a record has timestamp 0 and prints "0", so "docs/ 0 0 0" and "docs/ 0 t
    // 755" tell an implicit folder from one with a record.
    const QString time = info.timestamp == recordTimestamp ? QStringLiteral("t") : QString::number(info.timestamp);
    // Base 8 without a leading zero: mode 0644 prints as "644", and no mode at all as "0".
    return QStringLiteral("%1 %2 %3 %4").arg(path).arg(info.size).arg(time).arg(info.mode, 0, 8);
}

// Does not sort: the order of the children is part of what the tests compare.
QStringList describe(const PathInfos& infos)
{
    QStringList out;
    for (const PathInfo& info : infos)
        out.append(describe(info));
    return out;
}

// The counterpart of inArchive() for archives that really exist in a temporary tree, where the
// archive file differs from test to test.
Path inArchiveOf(const Path& archiveFile, const QString& text)
{
    return Path::archiveRoot(archiveFile).child(RelativePath(text));
}

// Answers the archiver's question for a password with one fixed value, whatever archive it asks
// for. A test sets the value before it starts the run.
class PasswordCallback : public OB::ArchiverCallback
{
public:
    QByteArray getPassword(const Path&) override
    {
        // The password is handed over in the masked form of PasswordMasking, not as plain text.
        // Without one the answer is an empty array, with no masking step.
        return password.isEmpty() ? QByteArray() : OB::PasswordMasking::obfuscatePassword(password);
    }

    // Plain text as the test sets it; getPassword() masks it on each call.
    QByteArray password;
};

// Every folder and item that the records name, the root included.
QStringList namedLocations(const ArchiveItems& items)
{
    // The list starts with the empty text, which inArchive() turns into the archive root, so the
    // root is asked about even when there are no records.
    QStringList out{QString()};
    for (const ArchiveItem& item : items) {
        const QStringList parts = item.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Walks up the prefixes of the path: "a/b.txt" gives "a", "a/", "a/b.txt" and "a/b.txt/".
        // Both spellings are kept because a query with a file path and one with a folder path may
        // be answered differently.
        for (qsizetype i = 1; i <= parts.size(); ++i) {
            const QString text = parts.first(i).join(QLatin1Char('/'));
            out.append(text);
            out.append(text + QLatin1Char('/'));
        }
    }
    // Records share folders, so the same prefix turns up many times; without this the comparison
    // loops would repeat the same queries.
    out.removeDuplicates();
    return out;
}

}

// Each test slot with a matching "_data" slot runs once per row of that table, and QFETCH must use
// the column names and types declared there. Tests share nothing but the core object: files live
// in a TempTree local to the run, so rows cannot see each other's leftovers.
class TestArchiveUtils : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase() and deleted in cleanupTestCase(), so it outlives every test function
    // between them.
    OB::CoreObjects* m_core = nullptr;

private slots:
    // --- Archiver runs, on archives made by the real archiver ---

    void initTestCase()
    {
        m_core = new OB::CoreObjects(nullptr);
        // Qt Test runs no test function when initTestCase() fails, so a missing archiver shows up
        // here once instead of as a failure in each test that lists or extracts.
        QVERIFY(QFileInfo(OB::Test::archiverProgram()).isExecutable());
    }

    void cleanupTestCase() { delete m_core; }

    void listingFormByExtension_data()
    {
        // The expected paths must be in sorted order, because the test sorts what it got before it
        // compares.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<QStringList>("expected");

        // The technical listing of an xz file names no item; the plain one does.
        QTest::newRow("xz: plain listing") << "data.xz" << false << QStringList{"data"};
        // Checks two things at once: the extension is matched without regard to case, and the
        // short form "TXZ" names its item "data.tar", although the compressed file was called
        // "data".
        QTest::newRow("upper-case extension") << "data.TXZ" << false << QStringList{"data.tar"};
        QTest::newRow("zip: technical listing") << "a.zip" << false << QStringList{"docs/", "docs/a.txt"};
        // Only the outer layer is opened: the item is the tar file, not the "docs" folder packed
        // inside it.
        QTest::newRow("tgz: technical listing") << "a.tgz" << false << QStringList{"a.tar"};
        QTest::newRow("given its archive root") << "a.zip" << true << QStringList{"docs/", "docs/a.txt"};
    }

    void listingFormByExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, asRoot);
        QFETCH(QStringList, expected);
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/docs/a.txt"), "hi"));
        QVERIFY(tree.makeFile(QStringLiteral("src/data"), "hello"));
        const QString src = tree.path(QStringLiteral("src"));
        // "-spd" switches off 7-Zip's wildcard matching, so names are taken literally.
        QStringList arguments{"a", "-spd", tree.path(name)};
        if (name.endsWith(QLatin1String(".zip"))) {
            arguments << "docs";
        } else if (name.endsWith(QLatin1String(".tgz"))) {
            // Gzip holds a single stream, so the folder first goes into a tar file in the source
            // folder, and that file is what gets compressed.
            QCOMPARE(OB::Test::runArchiver({"a", "-ttar", "-spd", "a.tar", "docs"}, src), 0);
            arguments << "-tgzip" << "a.tar";
        } else {
            // The archive type is named outright, so the file made does not depend on how the
            // archiver reads an extension such as "TXZ".
            arguments << "-txz" << "data";
        }
        QCOMPARE(OB::Test::runArchiver(arguments, src), 0);

        const Path file(tree.path(name));
        // The archive can be given as a plain file or as its archive root; archiveFile() below
        // must name the plain file in both cases.
        const CachedArchive archive = ArchiveUtils::loadArchive(asRoot ? Path::archiveRoot(file) : file, nullptr);
        QCOMPARE(archive.status(), OB::Result());
        QCOMPARE(archive.archiveFile(), file);
        // The file has not changed since it was listed, so a good listing must count as current.
        QVERIFY(!archive.needsRefresh());
        QStringList paths;
        for (const ArchiveItem& item : archive.archiveItems())
            paths.append(item.path);
        // The test is about which names are found, not about the order in which the archiver
        // stores them.
        paths.sort();
        QCOMPARE(paths, expected);
    }

    // A listing that fails still gives an entry with a status, but it has no items and no file
    // stats.
    void listingFailures()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("bad.7z"), "no archive"));
        const CachedArchive bad = ArchiveUtils::loadArchive(Path(tree.path(QStringLiteral("bad.7z"))), nullptr);
        QCOMPARE(bad.status().code, OB::Result::ArchiverFailed);
        QVERIFY(bad.archiveItems().isEmpty());
        // The file holds 10 bytes, yet the failed entry reports 0. The real size therefore differs
        // from the stored one, and needsRefresh() below asks for a new try.
        QCOMPARE(bad.fileSize(), 0);
        QVERIFY(bad.needsRefresh());
        const CachedArchive missing = ArchiveUtils::loadArchive(Path(tree.path(QStringLiteral("none.zip"))), nullptr);
        QCOMPARE(missing.status().code, OB::Result::ArchiverFailed);
        // Failed is not the same as null: the entry still stands for an archive and carries the
        // reason, while a default-made CachedArchive is null.
        QVERIFY(!missing.isNull());
    }

    // A file that is no archive, whatever listing its name chooses, is an
    // error, never an empty folder.
    void corruptArchivesFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xz, plain listing") << "bad.xz";
        QTest::newRow("lzma") << "bad.tar.lzma";
        QTest::newRow("Z") << "bad.Z";
        QTest::newRow("Debian package") << "bad.deb";
        QTest::newRow("gzip-compressed tar") << "bad.tgz";
    }

    void corruptArchivesFail()
    {
        QFETCH(QString, name);
        OB::Test::TempTree tree;
        // 360 bytes of plain text, so the archiver has real content to reject and does not merely
        // meet an empty file.
        QVERIFY(tree.makeFile(name, QByteArray("no archive at all\n").repeated(20)));
        const CachedArchive archive = ArchiveUtils::loadArchive(Path(tree.path(name)), nullptr);
        QCOMPARE(archive.status().code, OB::Result::ArchiverFailed);
        QVERIFY(archive.archiveItems().isEmpty());
    }

    // Output that holds no listing at all, from an archiver that still ends
    // well, is no empty archive.
    void listingWithoutRecordsFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("output");
        // The archive's own properties are there, but no line that separates them from the items.
        // An empty archive does print that separator, so its absence is what tells a broken
        // listing from an empty one.
        QTest::newRow("technical, no separator") << "a.7z" << QByteArray("--\nPath = a.7z\nType = 7z\n\n");
        QTest::newRow("plain, no item line")
            << "a.xz" << QByteArray("   Date      Time    Attr\n------------------- -----\n------------------- -----\n");
        // No output at all together with exit code 0: the exit code alone must not make a listing
        // count as good.
        QTest::newRow("plain, nothing") << "a.gz" << QByteArray();
    }

    void listingWithoutRecordsFails()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, output);
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(name, "data"));
        QVERIFY(tree.makeFile(QStringLiteral("output"), output));
        OB::SevenZipArchiver::setDefaultProgram(OB::Test::writeScript(tree.path(QStringLiteral("fake7z")),
            "cat '" + tree.path(QStringLiteral("output")).toUtf8() + "'\nexit 0\n"));
        const CachedArchive archive = ArchiveUtils::loadArchive(Path(tree.path(name)), nullptr);
        // Set back before the checks: a failing QCOMPARE returns from the function at once, and
        // the script would then stay in place for later tests. The listing of the empty tar below
        // needs the real archiver too.
        OB::SevenZipArchiver::setDefaultProgram(QString());
        QCOMPARE(archive.status().code, OB::Result::ArchiverFailed);
        QVERIFY(archive.archiveItems().isEmpty());

        // An empty archive prints its separator and nothing after it.
        const QString empty = tree.path(QStringLiteral("empty.tar"));
        // "-T /dev/null" makes tar read an empty list of names, which gives a valid archive
        // without members.
        QCOMPARE(OB::Test::runTool(QStringLiteral("tar"), {"-cf", empty, "-T", "/dev/null"}, tree.root()), 0);
        const CachedArchive emptyArchive = ArchiveUtils::loadArchive(Path(empty), nullptr);
        QCOMPARE(emptyArchive.status(), OB::Result());
        QVERIFY(emptyArchive.archiveItems().isEmpty());
    }

    // A single-stream compressed file holds one item, named as the archiver
    // names it when it extracts it, and that item extracts to the data that
    // the compressing program itself gives back.
    void singleStreamFiles_data()
    {
        QTest::addColumn<QString>("name");
        // Chooses the branch in singleStreamFiles(): with a tool the content is a tar of a folder,
        // without one it is a short text put through compressAsZ().
        QTest::addColumn<QString>("tool");  // compresses standard input; empty: the ".Z" format
        QTest::addColumn<QStringList>("toolArguments");
        QTest::addColumn<QString>("expected");

        // "-n" keeps gzip from storing a name, so the expected item name can only come from the
        // archive's file name.
        QTest::newRow("gz") << "doc.txt.gz" << "gzip" << QStringList{"-n", "-c"} << "doc.txt";
        QTest::newRow("xz") << "doc.txt.xz" << "xz" << QStringList{"-c"} << "doc.txt";
        QTest::newRow("bz2") << "doc.txt.bz2" << "bzip2" << QStringList{"-c"} << "doc.txt";
        QTest::newRow("lzma") << "doc.tar.lzma" << "xz" << QStringList{"--format=lzma", "-c"} << "doc.tar";
        // The short forms lose their extension and gain ".tar": "doc.txz" becomes "doc.tar", while
        // "doc.txt.xz" above just drops ".xz".
        QTest::newRow("txz") << "doc.txz" << "xz" << QStringList{"-c"} << "doc.tar";
        QTest::newRow("tbz") << "doc.tbz" << "bzip2" << QStringList{"-c"} << "doc.tar";
        QTest::newRow("tpz") << "doc.tpz" << "gzip" << QStringList{"-n", "-c"} << "doc.tar";
        QTest::newRow("Z") << "doc.txt.Z" << "" << QStringList{} << "doc.txt";
        // "taz" is the short form of a ".tar.Z" name, so it also takes the branch without a tool
        // and still has to end up as "doc.tar".
        QTest::newRow("taz") << "doc.taz" << "" << QStringList{} << "doc.tar";
    }

    void singleStreamFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, tool);
        QFETCH(QStringList, toolArguments);
        QFETCH(QString, expected);
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/doc/a.txt"), "a text of the documentation\n"));
        QVERIFY(tree.makeDir(QStringLiteral("target")));
        QByteArray data;
        // Both branches leave the uncompressed bytes in data, the yardstick for the extracted file
        // at the end.
        if (tool.isEmpty()) {
            data = "plain text, short enough for the old format\n";
            QVERIFY(tree.makeFile(name, OB::Test::compressAsZ(data)));
        } else {
            // The tar is written to standard output and caught in data, so the bytes to compare
            // with are known without going through the archiver.
            QCOMPARE(OB::Test::runTool(QStringLiteral("tar"), {"-cf", "-", "doc"}, tree.path("src"), &data), 0);
            QByteArray compressed;
            QCOMPARE(OB::Test::runTool(tool, toolArguments, tree.root(), &compressed, data), 0);
            QVERIFY(tree.makeFile(name, compressed));
            QByteArray decompressed;
            // Proves the test file itself is sound before the archiver sees it; a failure further
            // down then lies in listing or extracting, not in the input.
            QCOMPARE(OB::Test::runTool(tool, {"-dc", tree.path(name)}, tree.root(), &decompressed), 0);
            QCOMPARE(decompressed, data);
        }

        const Path file(tree.path(name));
        const CachedArchive archive = ArchiveUtils::loadArchive(file, nullptr);
        QCOMPARE(archive.status(), OB::Result());
        QCOMPARE(archive.archiveItems().size(), 1);
        QCOMPARE(archive.archiveItems().first().path, expected);
        // Asked through the cached listing, so the path used for extracting is built from the
        // listed name, as it would be for someone who browses the archive.
        const PathInfos children = archive.getChildPathInfos(archive.archiveRoot(), false);
        QCOMPARE(children.size(), 1);

        const Path target = Path::fromString(tree.path(QStringLiteral("target")), true);
        QCOMPARE(ArchiveUtils::extractFile(children.first().path, target, nullptr), OB::Result());
        // The file must have the very name that was listed; an item extracted under another name
        // would not be found here.
        QCOMPARE(tree.read(QStringLiteral("target/") + expected), data);
    }

    // The technical listing of a single-stream file prints its record without
    // a name; that record is named as the plain listing names it.
    void namelessRecordsOfTheTechnicalListing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("xz") << "doc.txt.xz" << "doc.txt";
        QTest::newRow("short form of a compressed tar") << "doc.TXZ" << "doc.tar";
        // There is no extension to drop, so the item is named with a '~' at the end and differs
        // from the archive's own name.
        QTest::newRow("no extension") << "doc" << "doc~";
    }

    void namelessRecordsOfTheTechnicalListing()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        OB::Test::TempTree tree;
        QByteArray compressed;
        QCOMPARE(OB::Test::runTool(QStringLiteral("xz"), {"-c"}, tree.root(), &compressed, "text"), 0);
        QVERIFY(tree.makeFile(name, compressed));
        // Calls the archiver class directly. loadArchive() would choose the plain listing for a
        // name such as "doc.txt.xz", and the record without a name would never appear.
        OB::SevenZipArchiver archiver(nullptr);
        const ArchiveItems items = archiver.loadArchiveItems(Path(tree.path(name)));
        QCOMPARE(archiver.status(), OB::Result());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().path, expected);
        // The size of the input "text", which shows that the record's other fields survive when
        // the name is filled in.
        QCOMPARE(items.first().size, 4);
    }

    // A Debian package lists and extracts as its members, not as the
    // compressed stream inside its data member.
    void debianPackage()
    {
        OB::Test::TempTree tree;
        const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
        // The packaging tool is found on some systems only; without it the test is skipped and
        // does not count as failed.
        if (dpkgDeb.isEmpty())
            QSKIP("dpkg-deb is not installed");
        QVERIFY(tree.makeFile(QStringLiteral("pkg/DEBIAN/control"),
            "Package: sample\nVersion: 1.0\nArchitecture: all\nMaintainer: A <a@b.c>\nDescription: sample\n"));
        QVERIFY(tree.makeFile(QStringLiteral("pkg/usr/share/doc/sample/README"), "read me\n"));
        QVERIFY(tree.makeDir(QStringLiteral("target")));
        // "--root-owner-group" marks the packed files as owned by root, so the package can be
        // built by an ordinary user.
        QCOMPARE(OB::Test::runTool(dpkgDeb, {"--root-owner-group", "--build", "pkg", "sample.deb"}, tree.root()), 0);
        QByteArray members;
        // The expected names come from the package itself: the extensions of the members depend on
        // the compression that the local dpkg-deb uses.
        QCOMPARE(OB::Test::runTool(QStringLiteral("ar"), {"t", "sample.deb"}, tree.root(), &members), 0);
        QStringList expected = QString::fromUtf8(members).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The archiver keeps the format marker to itself.
        expected.removeAll(QStringLiteral("debian-binary"));
        // What remains is the control member and the data member. The check also keeps the loop
        // below from passing with nothing to do.
        QCOMPARE(expected.size(), 2);

        const Path file(tree.path(QStringLiteral("sample.deb")));
        const CachedArchive archive = ArchiveUtils::loadArchive(file, nullptr);
        QCOMPARE(archive.status(), OB::Result());
        QStringList listed;
        for (const ArchiveItem& item : archive.archiveItems())
            listed.append(item.path);
        QCOMPARE(listed, expected);

        const Path target = Path::fromString(tree.path(QStringLiteral("target")), true);
        // as_const keeps the range loop from detaching the Qt container. Each member's bytes are
        // compared with what ar prints, so a member that came out unpacked would fail.
        for (const QString& member : std::as_const(expected)) {
            QCOMPARE(ArchiveUtils::extractFile(inArchiveOf(file, member), target, nullptr), OB::Result());
            QByteArray content;
            QCOMPARE(OB::Test::runTool(QStringLiteral("ar"), {"p", "sample.deb", member}, tree.root(), &content), 0);
            QCOMPARE(tree.read(QStringLiteral("target/") + member), content);
        }
    }

    // The item lands below its folders in the target folder, and only a
    // regular file counts: a link from the archive is removed and refused, so
    // whoever opens the result never reads what the link points to.
    void extractFile_data()
    {
        QTest::addColumn<QString>("item");
        // The result code as an int, because a plain int needs no metatype registration to serve
        // as a table column.
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("content");  // of target/item when it stays

        QTest::newRow("file") << "docs/a.txt" << int(OB::Result::Success) << QByteArray("hi");
        // Blanks, both kinds of quotes and a star: the name must reach the archiver as one literal
        // argument, neither split nor used as a pattern.
        QTest::newRow("file with blanks and quotes")
            << "docs/it's a \"b\" *.txt" << int(OB::Result::Success) << QByteArray("quoted");
        QTest::newRow("link to a file outside") << "docs/link" << int(OB::Result::ArchiverFailed) << QByteArray();
        QTest::newRow("relative link leading out") << "docs/rel" << int(OB::Result::ArchiverFailed) << QByteArray();
        QTest::newRow("link to a folder") << "dirlink" << int(OB::Result::ArchiverFailed) << QByteArray();
        // Not found has its own code, unlike items that are found but are no regular file, such as
        // the links above and the folder below.
        QTest::newRow("missing") << "docs/none.txt" << int(OB::Result::PathDoesNotExist) << QByteArray();
        QTest::newRow("folder") << "docs" << int(OB::Result::ArchiverFailed) << QByteArray();
        // A name that climbs out of the target folder is turned down as an invalid archive, and so
        // is the root, which names no item at all.
        QTest::newRow("parent folder in the name") << "../a.txt" << int(OB::Result::InvalidArchive) << QByteArray();
        QTest::newRow("archive root") << "" << int(OB::Result::InvalidArchive) << QByteArray();
    }

    void extractFile()
    {
        QFETCH(QString, item);
        QFETCH(int, code);
        QFETCH(QByteArray, content);
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/docs/a.txt"), "hi"));
        QVERIFY(tree.makeFile(QStringLiteral("src/docs/it's a \"b\" *.txt"), "quoted"));
        QVERIFY(tree.makeFile(QStringLiteral("outside.txt"), "private"));
        QVERIFY(tree.makeSymlink(QStringLiteral("src/docs/link"), tree.path(QStringLiteral("outside.txt"))));
        // Two levels up from src/docs is the root of the tree, and so it is from target/docs. The
        // link would therefore still reach outside.txt after extraction, which makes it a real
        // test of the refusal.
        QVERIFY(tree.makeSymlink(QStringLiteral("src/docs/rel"), QStringLiteral("../../outside.txt")));
        QVERIFY(tree.makeSymlink(QStringLiteral("src/dirlink"), tree.root()));
        QVERIFY(tree.makeDir(QStringLiteral("target")));
        // "-snl" stores symbolic links as links. Without it the archive would hold the contents
        // they point to, and the link rows would test ordinary files.
        QCOMPARE(OB::Test::runArchiver({"a", "-snl", "-spd", tree.path("a.7z"), "docs", "dirlink"},
                                       tree.path(QStringLiteral("src"))),
                 0);

        const Path archive(tree.path(QStringLiteral("a.7z")));
        const Path target = Path::fromString(tree.path(QStringLiteral("target")), true);
        // The root row needs its own branch to ask for the archive root itself and not for a named
        // item below it.
        const OB::Result result = ArchiveUtils::extractFile(
            item.isEmpty() ? Path::archiveRoot(archive) : inArchiveOf(archive, item), target, nullptr);
        QCOMPARE(int(result.code), code);
        const QString extracted = tree.path(QStringLiteral("target/") + item);
        // On failure the target is inspected only for names that stay inside it. A "docs" folder
        // may be left behind, but it must not be a link; any other refused item must be gone.
        if (result.isOk()) {
            QCOMPARE(tree.read(QStringLiteral("target/") + item), content);
        } else if (!item.isEmpty() && !item.startsWith(QLatin1String(".."))) {
            QVERIFY(!QFileInfo(extracted).isSymLink());
            // Nothing stands in for a refused link either.
            if (item != QLatin1String("docs"))
                QVERIFY(!QFileInfo(extracted).exists());
        }
        // Holds for each row: whatever became of the links, the file they point to must be neither
        // changed nor removed.
        QCOMPARE(tree.read(QStringLiteral("outside.txt")), QByteArray("private"));
    }

    // 7-Zip lists a name with a line feed with '_' in its place; extracting
    // that name finds nothing, which must not be taken for success.
    void extractNameWithLineFeed()
    {
        OB::Test::TempTree tree;
        // Packed next to a plain file, so the test shows that one name fails while the other still
        // extracts from the same archive.
        QVERIFY(tree.makeFile(QStringLiteral("src/line\nfeed.txt"), "lf"));
        QVERIFY(tree.makeFile(QStringLiteral("src/plain.txt"), "plain"));
        QVERIFY(tree.makeDir(QStringLiteral("target")));
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", tree.path("a.zip"), "line\nfeed.txt", "plain.txt"},
                                       tree.path(QStringLiteral("src"))),
                 0);
        const Path archive(tree.path(QStringLiteral("a.zip")));
        const CachedArchive listing = ArchiveUtils::loadArchive(archive, nullptr);
        QVERIFY(listing.isValid());
        const Path target = Path::fromString(tree.path(QStringLiteral("target")), true);
        // Counts the loop runs. If the listing came back empty, the checks in the loop would never
        // run and the test would pass without testing anything.
        int extracted = 0;
        for (const PathInfo& info : listing.getChildPathInfos(listing.archiveRoot(), false)) {
            const OB::Result result = ArchiveUtils::extractFile(info.path, target, nullptr);
            const QString name = info.path.name();
            // Matched by its start only, since the character in the line feed's place is the
            // archiver's choice. What matters is that the result is an error.
            if (name.startsWith(QLatin1String("line"))) {
                QVERIFY2(!result.isOk(), qPrintable(name));
            } else {
                QCOMPARE(result, OB::Result());
                QCOMPARE(tree.read(QStringLiteral("target/") + name), QByteArray("plain"));
            }
            ++extracted;
        }
        QCOMPARE(extracted, 2);
    }

    void extractFileWithPassword()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/secret.txt"), "s"));
        QVERIFY(tree.makeDir(QStringLiteral("target")));
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", "-pS3cret", tree.path("enc.zip"), "secret.txt"},
                                       tree.path(QStringLiteral("src"))),
                 0);
        PasswordCallback callback;
        callback.password = "S3cret";
        const Path target = Path::fromString(tree.path(QStringLiteral("target")), true);
        // The callback is the only source of the password here, so a good result shows it was
        // asked, and the masked answer understood.
        const OB::Result result = ArchiveUtils::extractFile(
            inArchiveOf(Path(tree.path(QStringLiteral("enc.zip"))), QStringLiteral("secret.txt")), target, &callback);
        QCOMPARE(result, OB::Result());
        QCOMPARE(tree.read(QStringLiteral("target/secret.txt")), QByteArray("s"));
    }

    // A folder made in a scratch folder goes into the archive by its name
    // relative to the scratch folder.
    void compressItems()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/a.txt"), "a"));
        QVERIFY(tree.makeDir(QStringLiteral("scratch/docs/new folder")));
        // The archive already holds a file, so the check for "a.txt" further down shows that
        // adding keeps the items that were there.
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", tree.path("a.zip"), "a.txt"}, tree.path(QStringLiteral("src"))), 0);
        const Path archive(tree.path(QStringLiteral("a.zip")));
        const Path scratch = Path::fromString(tree.path(QStringLiteral("scratch")), true);
        // Read from the file system after the folder was made; for a folder that does not exist
        // there would be nothing to pass on.
        const PathInfo made = OB::FileSystem::getPathInfo(scratch.childDir("docs").childDir("new folder"));
        QVERIFY(!made.isNull());

        QCOMPARE(ArchiveUtils::compressItems(archive, {made}, scratch, nullptr), OB::Result());
        const CachedArchive listing = ArchiveUtils::loadArchive(archive, nullptr);
        // Looked up as "docs/new folder/": the name starts below the scratch folder, with the
        // parent "docs" kept and nothing of the temporary path in front.
        QVERIFY(!listing.getPathInfo(inArchiveOf(archive, QStringLiteral("docs/new folder/"))).isNull());
        QVERIFY(!listing.getPathInfo(inArchiveOf(archive, QStringLiteral("a.txt"))).isNull());

        // Nothing to add: nothing runs, and the outcome says so.
        QCOMPARE(ArchiveUtils::compressItems(archive, {}, scratch, nullptr).code, OB::Result::UnknownError);
    }

    // Every case is answered by the one-pass functions and by a cached listing
    // (which answers from its index): both must say the same.
    void children_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<bool>("withSelf");
        QTest::addColumn<QStringList>("expected");

        // No record names "docs" or "docs/sub" themselves; both folders exist only because deeper
        // items lie in them, and so have no time or mode.
        const QStringList implicit{"docs/a.txt", "docs/sub/b.txt"};
        QTest::newRow("implicit folder at the root") << implicit << "" << false << QStringList{"docs/ 0 0 0"};
        QTest::newRow("file and implicit folder below")
            << implicit << "docs/" << false << QStringList{"docs/a.txt 5 t 644", "docs/sub/ 0 0 0"};
        QTest::newRow("deepest folder") << implicit << "docs/sub/" << false << QStringList{"docs/sub/b.txt 5 t 644"};

        const QStringList withRecord{"docs/", "docs/a.txt"};
        QTest::newRow("folder record carries its data")
            << withRecord << "" << false << QStringList{"docs/ 0 t 755"};
        QTest::newRow("root with self first")
            << withRecord << "" << true << QStringList{"/ 0 0 0", "docs/ 0 t 755"};
        // With withSelf a folder's own record keeps its place among the records, here between its
        // two files, and is not moved to the front or the end.
        QTest::newRow("own record where it stands")
            << QStringList{"docs/a.txt", "docs/", "docs/b.txt"} << "docs/" << true
            << QStringList{"docs/a.txt 5 t 644", "docs/ 0 t 755", "docs/b.txt 5 t 644"};
        QTest::newRow("own record left out without self")
            << QStringList{"docs/a.txt", "docs/", "docs/b.txt"} << "docs/" << false
            << QStringList{"docs/a.txt 5 t 644", "docs/b.txt 5 t 644"};
        // A folder without a record has no place of its own, so it comes last, after the implicit
        // subfolder. The root is different: it comes first.
        QTest::newRow("implicit self last") << implicit << "docs/" << true
                                            << QStringList{"docs/a.txt 5 t 644", "docs/sub/ 0 0 0", "docs/ 0 0 0"};
        // Asking for the folder itself must not invent it: where no record names it or lies below
        // it, the list stays empty. The root below is the exception and exists even in an empty
        // archive.
        QTest::newRow("unnamed folder empty even with self") << implicit << "nothing/" << true << QStringList{};
        QTest::newRow("empty folder record with self")
            << QStringList{"empty/"} << "empty/" << true << QStringList{"empty/ 0 t 755"};
        QTest::newRow("empty archive root with self") << QStringList{} << "" << true << QStringList{"/ 0 0 0"};

        QTest::newRow("duplicate records kept") << QStringList{"a.txt", "a.txt"} << "" << false
                                                << QStringList{"a.txt 5 t 644", "a.txt 5 t 644"};
        QTest::newRow("file and folder of one name")
            << QStringList{"x", "x/"} << "" << false << QStringList{"x 5 t 644", "x/ 0 t 755"};
        // The deeper file comes first and suggests an implicit "docs/sub/". The record that
        // follows must replace that guess, so the folder appears once, with its time and mode.
        QTest::newRow("folder record after deeper ones is no implicit folder")
            << QStringList{"docs/sub/b.txt", "docs/sub/"} << "docs/" << false << QStringList{"docs/sub/ 0 t 755"};
        // Names must be compared with the slash included: "docsextra/a.txt" and "docs.txt" both
        // begin with "docs" but lie outside the folder.
        QTest::newRow("docsextra is not below docs")
            << QStringList{"docsextra/a.txt", "docs/b.txt", "docs.txt"} << "docs/" << false
            << QStringList{"docs/b.txt 5 t 644"};
        QTest::newRow("prefix of a name is not a folder")
            << QStringList{"docsextra/a.txt"} << "docs/" << true << QStringList{};
        // Items with records come first, then implicit folders in the order first met. "c" is the
        // last record yet leads the result, and "b/" comes before "a/".
        QTest::newRow("implicit folders once, in order first seen")
            << QStringList{"b/1", "a/1", "b/2", "a/2", "c"} << "" << false
            << QStringList{"c 5 t 644", "b/ 0 0 0", "a/ 0 0 0"};
        QTest::newRow("blank and dot in names")
            << QStringList{"my docs/.hidden", "my docs/a b.txt"} << "my docs/" << false
            << QStringList{"my docs/.hidden 5 t 644", "my docs/a b.txt 5 t 644"};
    }

    void children()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, dir);
        QFETCH(bool, withSelf);
        QFETCH(QStringList, expected);

        // One record list feeds both kinds of query, so a difference can only come from how they
        // search it.
        const ArchiveItems list = records(items);
        const Path folder = inArchive(dir);
        QCOMPARE(describe(ArchiveUtils::getChildPathInfos(folder, list, withSelf)), expected);
        // The status is passed as success with the records, so no archiver run is involved and the
        // listing answers straight from the list.
        const CachedArchive archive(Path(QStringLiteral("/data/a.zip")), list, OB::Result());
        QCOMPARE(describe(archive.getChildPathInfos(folder, withSelf)), expected);
        // Asked again, the cached listing answers the same.
        QCOMPARE(describe(archive.getChildPathInfos(folder, withSelf)), expected);
    }

    void childrenShareTheFolderNodes()
    {
        const CachedArchive archive(Path(QStringLiteral("/data/a.zip")), records({"docs/a.txt", "docs/sub/"}),
                                    OB::Result());
        // Kept in a variable because the children's parents are compared with the node of this
        // very path, not just with its text.
        const Path docs = inArchive(QStringLiteral("docs/"));
        for (const PathInfo& info : archive.getChildPathInfos(docs, false)) {
            QCOMPARE(info.path.parent().node(), docs.node());
            QVERIFY(info.path.isArchived());
        }
    }

    void pathInfo_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedFile");

        // "x/" stands before "x" on purpose: the file must win by its kind, not because its record
        // comes first.
        const QStringList items{"docs/", "docs/a.txt", "x/", "x", "implicit/b.txt"};
        QTest::newRow("archive root") << items << "" << "/ 0 0 0" << "null";
        QTest::newRow("file") << items << "docs/a.txt" << "docs/a.txt 5 t 644" << "docs/a.txt 5 t 644";
        // Differs from getChildPathInfos(), which gives "docs/ 0 t 755" for the same record: a
        // single lookup only says that the folder exists.
        QTest::newRow("folder with record has no time or mode") << items << "docs/" << "docs/ 0 0 0" << "null";
        // The slash may be left out when asking for a folder; the answer has it. The file-only
        // query finds no file "docs" and gives null.
        QTest::newRow("file path naming a folder gives the folder") << items << "docs" << "docs/ 0 0 0" << "null";
        QTest::newRow("implicit folder") << items << "implicit/" << "implicit/ 0 0 0" << "null";
        // The reverse case: a path with a slash is answered with the file "x", by both queries,
        // when records of both kinds exist.
        QTest::newRow("file record wins over folder record") << items << "x/" << "x 5 t 644" << "x 5 t 644";
        QTest::newRow("missing") << items << "docs/none.txt" << "null" << "null";
        QTest::newRow("prefix of a name") << QStringList{"docsextra/a.txt"} << "docs" << "null" << "null";
        // The two records differ only in mode, 600 and 644, so the result shows which one was
        // taken.
        QTest::newRow("first of duplicate records")
            << QStringList{"a.txt|A_ -rw-------", "a.txt"} << "a.txt" << "a.txt 5 t 600" << "a.txt 5 t 600";
    }

    void pathInfo()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(QString, expectedFile);

        const ArchiveItems list = records(items);
        const Path item = inArchive(path);
        const CachedArchive archive(Path(QStringLiteral("/data/a.zip")), list, OB::Result());
        QCOMPARE(describe(ArchiveUtils::getPathInfo(item, list)), expected);
        QCOMPARE(describe(archive.getPathInfo(item)), expected);
        QCOMPARE(describe(ArchiveUtils::getFilePathInfo(item, list)), expectedFile);
        QCOMPARE(describe(archive.getFilePathInfo(item)), expectedFile);
    }

    void pathInfoOfLocalPathIsNull()
    {
        // The record has the same name as the local folder asked for. A match by text alone would
        // find it, so null shows that a path outside an archive is turned down as such.
        const ArchiveItems list = records({"data/"});
        QVERIFY(ArchiveUtils::getPathInfo(Path(QStringLiteral("/data/")), list).isNull());
        QVERIFY(ArchiveUtils::getChildPathInfos(Path(QStringLiteral("/")), list, true).isEmpty());
    }

    void pathInfoFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // The trailing slash makes the difference: with it the text means the inside of the
        // archive, without it the archive file, which is no item of its own listing.
        QTest::newRow("root text") << "/data/a.zip/" << "/ 0 0 0";
        QTest::newRow("archive file text") << "/data/a.zip" << "null";
        QTest::newRow("outside") << "/data/b.zip/docs/" << "null";
        // The archive's own path is compared with regard to case, so a path that differs only
        // there belongs to another archive.
        QTest::newRow("other case") << "/DATA/a.zip/docs/" << "null";
        QTest::newRow("folder with record") << "/data/a.zip/docs/" << "docs/ 0 0 0";
        QTest::newRow("folder without trailing slash") << "/data/a.zip/docs" << "docs/ 0 0 0";
        QTest::newRow("file") << "/data/a.zip/docs/a.txt" << "docs/a.txt 5 t 644";
        QTest::newRow("missing") << "/data/a.zip/docs/b.txt" << "null";
    }

    void pathInfoFromText()
    {
        QFETCH(QString, text);
        const CachedArchive archive(Path(QStringLiteral("/data/a.zip")), records({"docs/", "docs/a.txt"}),
                                    OB::Result());
        // QTEST compares with the column named here, so this column needs no QFETCH.
        QTEST(describe(archive.getPathInfoFromStr(text)), "expected");
    }

    void dependentItems_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("root: all") << "" << QStringList{"docs/", "docsextra/a.txt", "docs/a.txt", "docs/sub/b.txt", "c"};
        // Unlike the child queries this one goes to any depth and includes the folder's own
        // record, as an operation on a whole folder needs it.
        QTest::newRow("folder at any depth") << "docs/" << QStringList{"docs/", "docs/a.txt", "docs/sub/b.txt"};
        QTest::newRow("same with a file path") << "docs" << QStringList{"docs/", "docs/a.txt", "docs/sub/b.txt"};
        // An implicit folder has no record to return, so only the items below it appear.
        QTest::newRow("implicit folder") << "docs/sub/" << QStringList{"docs/sub/b.txt"};
        QTest::newRow("not named") << "none/" << QStringList{};
    }

    void dependentItems()
    {
        QFETCH(QString, dir);
        QFETCH(QStringList, expected);
        // "docsextra/a.txt" stands between the records of "docs", so a search that stopped at the
        // first stranger, or compared by bare prefix, would give a wrong list.
        const ArchiveItems list = records({"docs/", "docsextra/a.txt", "docs/a.txt", "docs/sub/b.txt", "c"});
        QStringList got;
        for (const ArchiveItem& item : ArchiveUtils::getDependentArchiveItems(list, inArchive(dir)))
            got.append(item.path);
        QCOMPARE(got, expected);
    }

    void modeFromAttributes_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<int>("mode");

        // As the installed 7-Zip prints them.
        QTest::newRow("7z folder") << QByteArray("D drwxr-xr-x") << 0755;
        QTest::newRow("zip file, no letters") << QByteArray(" -rw-r--r--") << 0644;
        // The link keeps its type bits (0120000), since a link must be told from a file. The
        // folder row above gives plain 0755 with no type bits.
        QTest::newRow("7z link") << QByteArray("A lrwxrwxrwx") << (0120000 | 0777);
        QTest::newRow("read-only") << QByteArray("RA -r--r--r--") << 0444;
        // The last word has ten characters, but its first is no file type, so it is not read as a
        // mode at all.
        QTest::newRow("no file type, hex word") << QByteArray("V 01800000 0rw-------") << 0;
        QTest::newRow("tar folder, made from its mode line") << QByteArray("D drwxr-x---") << 0750;
        QTest::newRow("tar file, made from its mode line") << QByteArray(" -rw-------") << 0600;
        // Other forms.
        QTest::newRow("underscore") << QByteArray("A_ -rw-r--r--") << 0644;
        // Only a plain 'x' counts as an execute bit. The 's' in the owner's place drops 0100, so
        // 0755 becomes 0655.
        QTest::newRow("setuid gives no execute bit") << QByteArray("A_ -rwsr-xr-x") << 0755 - 0100;
        // The same rule for the last place: 't' is not 'x', so 0777 becomes 0776.
        QTest::newRow("sticky") << QByteArray("D drwxrwxrwt") << 0776;
        QTest::newRow("plain listing folder") << QByteArray("D....") << 0;
        QTest::newRow("plain listing file") << QByteArray("....A") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        // The whole value is ten bytes long here, but the part after the blank is shorter than a
        // mode string, which is one type character and nine permission letters. Length is judged
        // on that last part.
        QTest::newRow("nine bytes") << QByteArray("A -rw-r--r") << 0;
        QTest::newRow("eleven bytes") << QByteArray("A -rw-r--r--x") << 0;
        QTest::newRow("blank only") << QByteArray(" ") << 0;
    }

    void modeFromAttributes()
    {
        QFETCH(QByteArray, attributes);
        // The cast is needed because QTEST demands the same type as the column, which is int.
        QTEST(int(ArchiveUtils::modeFromAttributes(attributes)), "mode");
    }

    void nullEntry()
    {
        // A default-made entry stands for no archive. It reports an error status, so code that
        // only looks at the status does not take it for an empty archive.
        const CachedArchive archive;
        QVERIFY(archive.isNull());
        QVERIFY(!archive.isValid());
        QCOMPARE(archive.status().code, OB::Result::UnknownError);
        QVERIFY(archive.archiveItems().isEmpty());
        QCOMPARE(archive.fileSize(), 0);
        // The empty path gives size and time 0 too, so callers test isNull() first.
        QVERIFY(!archive.needsRefresh());
        QVERIFY(archive.getPathInfoFromStr(QStringLiteral("/")).isNull());
    }

    // The file's size and time decide whether a listing is still current.
    void refreshFollowsTheFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("keepsStats");
        QTest::newRow("success") << int(OB::Result::Success) << true;
        // A warning still leaves a usable listing, so it keeps its stats like a success. The two
        // rows below have none to trust and must be listed again.
        QTest::newRow("listed with a warning") << int(OB::Result::UnsafeItems) << true;
        QTest::newRow("canceled") << int(OB::Result::CanceledByUser) << false;
        QTest::newRow("archiver failed") << int(OB::Result::ArchiverFailed) << false;
    }

    void refreshFollowsTheFile()
    {
        QFETCH(int, status);
        QFETCH(bool, keepsStats);
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a.zip"), "12345"));
        // The time is fixed so that the checks can move it by exactly one second and back without
        // depending on the clock.
        QVERIFY(tree.setTime(QStringLiteral("a.zip"), 1700000000));
        const Path file(tree.path(QStringLiteral("a.zip")));

        // Given by its file or its archive root, the listing is of the same archive.
        for (const Path& path : {file, Path::archiveRoot(file)}) {
            // The file's stats are not passed in here, so the entry reads them itself when it is
            // made; 5 is the length of "12345".
            const CachedArchive archive(path, records({"docs/a.txt"}), OB::Result::Code(status));
            QCOMPARE(archive.archiveRoot(), Path::archiveRoot(file));
            QVERIFY(archive.archiveRoot().isArchiveRoot());
            QCOMPARE(archive.archiveFile(), file);
            QCOMPARE(archive.isValid(), keepsStats);
            QCOMPARE(archive.fileSize(), keepsStats ? 5 : 0);
            QCOMPARE(archive.timestamp(), keepsStats ? 1700000000 : 0);
            // A failed listing is out of date at once.
            QCOMPARE(archive.needsRefresh(), !keepsStats);
        }

        // Made while the file has its first time and size, then kept through the changes below,
        // each of which is undone or replaced before the next check.
        const CachedArchive archive(file, records({"docs/a.txt"}), OB::Result::Code(status));
        QVERIFY(tree.setTime(QStringLiteral("a.zip"), 1700000001));
        QVERIFY(archive.needsRefresh());
        QVERIFY(tree.setTime(QStringLiteral("a.zip"), 1700000000));
        // With the old time back, the good listing is current again: only size and time are
        // compared. A failed one stored zeros and stays out of date.
        QCOMPARE(archive.needsRefresh(), !keepsStats);
        // Six bytes in place of five. Writing also changes the time, so it is set back next,
        // leaving the size as the only difference.
        QVERIFY(tree.makeFile(QStringLiteral("a.zip"), "123456"));
        QVERIFY(tree.setTime(QStringLiteral("a.zip"), 1700000000));
        QVERIFY(archive.needsRefresh());
        QVERIFY(QFile::remove(file.toString()));
        // A missing file has size 0 and time 0. That differs from the stats of a good listing but
        // equals the zeros of a failed one, so here the two answers swap.
        QCOMPARE(archive.needsRefresh(), keepsStats);   // gone: (0, 0)
    }

    // Stats taken before a listing ran stay what they were, so a file that
    // changed meanwhile is listed again.
    void statsFromBeforeTheListing()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a.zip"), "12345"));
        QVERIFY(tree.setTime(QStringLiteral("a.zip"), 1700000000));
        const Path file(tree.path(QStringLiteral("a.zip")));
        // The last two arguments are size and time read by the caller before the listing. They
        // match the file, so nothing has changed since.
        const CachedArchive current(file, ArchiveItems(), OB::Result(), 5, 1700000000);
        QVERIFY(!current.needsRefresh());
        // One second older than the file, as if it had been written while the archiver ran. The
        // entry must keep the given time and not read the newer one, or the change would go
        // unnoticed.
        const CachedArchive older(file, ArchiveItems(), OB::Result(), 5, 1699999999);
        QCOMPARE(older.timestamp(), 1699999999);
        QVERIFY(older.needsRefresh());
        // The stats given are right, but the failure status outranks them and they are dropped.
        const CachedArchive failed(file, ArchiveItems(), OB::Result::ArchiverFailed, 5, 1700000000);
        QCOMPARE(failed.fileSize(), 0);
        QVERIFY(failed.needsRefresh());
    }

    // The index must answer exactly as the one-pass functions, whatever the
    // records: duplicates, file and folder records of one name, folders with
    // and without records, and records in any order.
    void indexAnswersAsOnePass()
    {
        // Few names that begin alike, so that duplicates, a file and a folder of one name, and
        // false prefix matches such as "a" in "ab" come up often.
        const QStringList names{"a", "b", "ab", "a b", "a.txt"};
        // A fixed seed gives the same records on each run, so a failure can be repeated.
        QRandomGenerator random(20240517);
        for (int round = 0; round < 40; ++round) {
            ArchiveItems items;
            // The upper bound is excluded: 1 to 29 records, and below 1 to 3 path parts.
            const int count = random.bounded(1, 30);
            for (int i = 0; i < count; ++i) {
                QStringList parts;
                const int depth = random.bounded(1, 4);
                for (int d = 0; d < depth; ++d)
                    parts.append(names.at(random.bounded(int(names.size()))));
                QString path = parts.join(QLatin1Char('/'));
                // About one record in three becomes a folder record, so folders with and without a
                // record of their own occur side by side.
                if (random.bounded(3) == 0)
                    path += QLatin1Char('/');
                // The position serves as the size, so two file records of one name differ in
                // describe() and picking the wrong duplicate is noticed.
                items.append(record(path, i));
            }
            const ArchiveItemIndex index(items);
            // Adds two places that no record can name, since "none" is not among the names: a
            // missing file and a missing folder.
            for (const QString& location : namedLocations(items) + QStringList{"none", "a/none/"}) {
                const Path path = inArchive(location);
                // Kept in a variable because QVERIFY2 takes a plain character pointer, which must
                // stay valid while the check runs.
                const QByteArray context = location.toUtf8();
                QVERIFY2(describe(ArchiveUtils::getPathInfo(path, items, index))
                             == describe(ArchiveUtils::getPathInfo(path, items)),
                         context);
                QVERIFY2(describe(ArchiveUtils::getFilePathInfo(path, items, index))
                             == describe(ArchiveUtils::getFilePathInfo(path, items)),
                         context);
                for (const bool withSelf : {false, true}) {
                    QVERIFY2(describe(ArchiveUtils::getChildPathInfos(path, items, index, withSelf))
                                 == describe(ArchiveUtils::getChildPathInfos(path, items, withSelf)),
                             context);
                }
            }
        }
    }

    // A folder of a large archive listed again and again must not cost a pass
    // over all records each time: the indexed queries read only the records
    // that the index names. Every other record is then moved into the folder;
    // a query that still passed over all records would find them there.
    void indexedQueriesReadOnlyTheFoldersRecords()
    {
        // 1000 files spread over tree/d0 to tree/d9, 100 in each: number 257 becomes
        // "tree/d2/f57.txt". The one file in "small" comes last.
        ArchiveItems items;
        for (int i = 0; i < 1000; ++i)
            items.append(record(QStringLiteral("tree/d%1/f%2.txt").arg(i / 100).arg(i % 100)));
        items.append(record(QStringLiteral("small/a.txt")));
        // Built from the records before they are moved and used with the changed list afterwards.
        // Such a mismatch is only fit for this test; elsewhere index and records must belong
        // together.
        const ArchiveItemIndex index(items);
        const Path root = Path::archiveRoot(Path(QStringLiteral("/data/big.zip")));
        const Path small = root.childDir(QStringLiteral("small"));
        const Path file = small.childFile(QStringLiteral("a.txt"));

        // A copy, since the untouched records are needed again for the cached listing at the end.
        ArchiveItems moved = items;
        // Stops before the last record, "small/a.txt", so the one record that the index knows for
        // this folder keeps its path.
        for (qsizetype i = 0; i + 1 < moved.size(); ++i)
            moved[i].path = QStringLiteral("small/moved%1.txt").arg(i);
        // The control: a full pass sees the 1000 moved records and "a.txt". It proves that the
        // trap works before the indexed queries are tried on it.
        QCOMPARE(ArchiveUtils::getChildPathInfos(small, moved, false).size(), 1001);
        QCOMPARE(ArchiveUtils::getChildPathInfos(small, moved, index, false).size(), 1);
        // "a.txt" and the folder itself, which has no record and is added as an implicit one.
        QCOMPARE(ArchiveUtils::getChildPathInfos(small, moved, index, true).size(), 2);
        QCOMPARE(ArchiveUtils::getPathInfo(file, moved, index).size, 5);
        QCOMPARE(ArchiveUtils::getFilePathInfo(file, moved, index).size, 5);
        // The record is in the list under this very path, but the index was built before the move
        // and does not know it, so a query that answers from the index finds nothing.
        QVERIFY(ArchiveUtils::getPathInfo(small.childFile(QStringLiteral("moved0.txt")), moved, index).isNull());

        // The cached listing answers from such an index.
        const CachedArchive archive(Path(QStringLiteral("/data/big.zip")), items, OB::Result());
        QCOMPARE(archive.getChildPathInfos(small, true).size(), 2);
        QCOMPARE(archive.getPathInfo(file).size, 5);
        // The two top folders, "tree" and "small", neither of which has a record of its own.
        QCOMPARE(archive.getChildPathInfos(root, false).size(), 2);
        // One entry for each of d0 to d9, although 1000 records lie below them.
        QCOMPARE(archive.getChildPathInfos(root.childDir(QStringLiteral("tree")), false).size(), 10);
    }
};

// The test class is declared in a source file and not in a header, so the code that moc generates
// for its Q_OBJECT has to be included here, after the class.
OB_TEST_MAIN(TestArchiveUtils)
#include "tst_archiveutils.moc"
