/*
 * Checks the data attached to a path, the mapping of old paths to new ones after a rename, and the
 * result codes with their messages. PathInfo joins a path with a POSIX mode, and its predicates
 * are tested against both. PathMapping takes pairs in order and answers with the new path, or with
 * the null path when no pair applies. The mapping rows put weight on archives, because an item
 * inside one has to stay archived when the archive or a folder above it is renamed.
 */
#include "core/paths/pathinfo.h"
#include "core/paths/pathmapping.h"
#include "core/paths/result.h"

#include "testmain.h"

using OB::Path;
using OB::PathInfo;
using OB::PathMapping;
using OB::Result;
using MappingPairs = QList<QPair<OB::Path, OB::Path>>;

namespace {

Path P(const char* text)
{
    return Path(QString::fromUtf8(text));
}

// The archive level has to be made through archiveRoot(), since text alone would give a plain
// folder called "a.zip".
Path inZip(const char* zip, const char* inside)
{
    return Path::archiveRoot(P(zip)).child(OB::RelativePath(QString::fromUtf8(inside)));
}

}

class TestPathInfo : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("symLink");
        QTest::addColumn<bool>("realFile");
        QTest::addColumn<bool>("realDir");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("executable");

        QTest::newRow("regular file") << "/d/f" << 0100644 << false << true << false << false << false;
        QTest::newRow("owner rwx") << "/d/run" << 0100700 << false << true << false << false << true;
        // Mode 0610 gives the owner read and write and just the group the execute bit. The
        // expected false shows that the owner's bit decides.
        QTest::newRow("group x only") << "/d/g" << 0100610 << false << true << false << false << false;
        QTest::newRow("folder") << "/d/sub/" << 040755 << false << false << true << false << true;
        // A link is neither a real file nor a real folder, even when its path carries the folder
        // flag as here.
        QTest::newRow("link to folder") << "/d/l/" << 0120777 << true << false << false << false << true;
        QTest::newRow("link to file") << "/d/l" << 0120777 << true << false << false << false << true;
        QTest::newRow("hidden") << "/d/.hidden" << 0100600 << false << true << false << true << false;
        QTest::newRow("root not hidden") << "/" << 040755 << false << false << true << false << true;
    }

    void kinds()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        // The column is an int because a literal such as 0120777 is 41471: it fits in quint16 but
        // not in a signed 16-bit value.
        const PathInfo info(Path(path), 10, 20, quint16(mode));
        QTEST(info.isSymLink(), "symLink");
        QCOMPARE(info.isLink(), info.isSymLink());
        QTEST(info.isRealFile(), "realFile");
        QTEST(info.isRealDir(), "realDir");
        QTEST(info.isHidden(), "hidden");
        QTEST(info.isExecutable(), "executable");
        QVERIFY(!info.isAppBundle());
    }

    // A different folder flag, third argument or mode is each enough to make two entries unequal.
    void equality()
    {
        const PathInfo a(P("/d/x"), 1, 2, 0100644);
        QCOMPARE(a, PathInfo(P("/d/x"), 1, 2, 0100644));
        QVERIFY(a != PathInfo(P("/d/x/"), 1, 2, 0100644));
        QVERIFY(a != PathInfo(P("/d/x"), 1, 3, 0100644));
        QVERIFY(a != PathInfo(P("/d/x"), 1, 2, 0100600));
        QVERIFY(PathInfo().path.isNull());
        QCOMPARE(OB::PathInfos({a, PathInfo(P("/e"), 0, 0, 0)}).toPaths(), (OB::Paths{P("/d/x"), P("/e")}));
    }

    void mapping_data()
    {
        QTest::addColumn<MappingPairs>("pairs");
        QTest::addColumn<Path>("input");
        QTest::addColumn<Path>("expected");

        using Pairs = MappingPairs;
        const Pairs folders{{P("/a/x/"), P("/a/y/")}};
        QTest::newRow("child of folder") << folders << P("/a/x/f.txt") << P("/a/y/f.txt");
        QTest::newRow("deep child") << folders << P("/a/x/s/t/") << P("/a/y/s/t/");
        QTest::newRow("folder itself") << folders << P("/a/x/") << P("/a/y/");
        // The pair names the folder "/a/x/". The file "/a/x" is another path, so the mapping does
        // not touch it and answers null.
        QTest::newRow("file of folder's name") << folders << P("/a/x") << Path();
        QTest::newRow("case differs") << folders << P("/a/X/f") << Path();
        // A pair of plain file paths also carries along what is inside the archive: "docs/x.txt"
        // moves from "a.zip" to "b.zip" and stays archived.
        QTest::newRow("archive follows its file") << Pairs{{P("/d/a.zip"), P("/e/b.zip")}}
                                                  << inZip("/d/a.zip", "docs/x.txt") << inZip("/e/b.zip", "docs/x.txt");
        QTest::newRow("archive root follows") << Pairs{{P("/d/a.zip"), P("/e/b.zip")}}
                                              << Path::archiveRoot(P("/d/a.zip")) << Path::archiveRoot(P("/e/b.zip"));
        // A path equal to the old one takes the new name but stays in its own parent, so "/a/x"
        // becomes "/a/y" although the pair says "/b/y". Items below a mapped folder or inside a
        // mapped archive do move.
        QTest::newRow("equal path only renamed") << Pairs{{P("/a/x"), P("/b/y")}} << P("/a/x") << P("/a/y");
        // One pair is applied, once: "/p" becomes "/q" and is not sent through the second pair to
        // "/r".
        QTest::newRow("not chained") << Pairs{{P("/p"), P("/q")}, {P("/q"), P("/r")}} << P("/p") << P("/q");
        // Both pairs fit "/a/c". The first one added decides and gives "/b/c", so the order of
        // append() calls matters.
        QTest::newRow("first pair wins") << Pairs{{P("/a/"), P("/b/")}, {P("/a/c"), P("/z")}} << P("/a/c") << P("/b/c");
        QTest::newRow("empty mapping") << Pairs{} << P("/a") << Path();
        QTest::newRow("unrelated") << folders << P("/q/x") << Path();
        // An item inside an archive below a renamed folder stays inside the
        // archive, which moved with the folder.
        QTest::newRow("archive below a renamed folder") << Pairs{{P("/d/"), P("/f/")}} << inZip("/d/a.zip", "docs/x.txt")
                                                        << inZip("/f/a.zip", "docs/x.txt");
        QTest::newRow("archive deep below a renamed folder")
            << Pairs{{P("/d/"), P("/f/")}} << inZip("/d/s/a.zip", "x/") << inZip("/f/s/a.zip", "x/");
        QTest::newRow("archive root below a renamed folder")
            << Pairs{{P("/d/"), P("/f/")}} << Path::archiveRoot(P("/d/a.zip")) << Path::archiveRoot(P("/f/a.zip"));
        // Two archive levels lie below the renamed folder, and both must survive the move: "in.7z"
        // inside "a.zip", each as an archive.
        QTest::newRow("archive in an archive below a renamed folder")
            << Pairs{{P("/d/"), P("/f/")}} << Path::archiveRoot(inZip("/d/a.zip", "in.7z")).childFile("x")
            << Path::archiveRoot(inZip("/f/a.zip", "in.7z")).childFile("x");
        QTest::newRow("folder inside an archive renamed")
            << Pairs{{inZip("/d/a.zip", "docs/"), inZip("/d/a.zip", "texts/")}} << inZip("/d/a.zip", "docs/x.txt")
            << inZip("/d/a.zip", "texts/x.txt");
    }

    void mapping()
    {
        // The alias is needed because QFETCH is a macro: the comma inside QPair<Path, Path> would
        // split its first argument.
        QFETCH(MappingPairs, pairs);
        QFETCH(Path, input);
        QFETCH(Path, expected);
        PathMapping m;
        for (const auto& pair : pairs)
            m.append(pair.first, pair.second);
        QCOMPARE(m.isEmpty(), pairs.isEmpty());
        const Path out = m.applyTo(input);
        QCOMPARE(out, expected);
        // An archive root and a plain folder can have the same text, so the archive parts are
        // compared on their own to show that the kind of each level was kept.
        if (!expected.isNull()) {
            QCOMPARE(out.isArchived(), expected.isArchived());
            QCOMPARE(out.archiveFile(), expected.archiveFile());
            QCOMPARE(out.relativeArchivePart(), expected.relativeArchivePart());
        }
        // After clear() the same input has to give null, which also shows that the answer above
        // came from the pairs.
        m.clear();
        QVERIFY(m.isEmpty());
        QVERIFY(m.applyTo(input).isNull());
    }

    void resultMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("message");

        QTest::newRow("0") << 0 << "" << "";
        QTest::newRow("1") << 1 << "" << "Canceled by user.";
        QTest::newRow("2") << 2 << "" << "Path does not exist.";
        QTest::newRow("3") << 3 << "" << "Path is empty.";
        QTest::newRow("4") << 4 << "" << "Expected folder but found a file.";
        QTest::newRow("5") << 5 << "" << "Access denied.";
        QTest::newRow("6") << 6 << "" << "Invalid archive.";
        QTest::newRow("7") << 7 << "" << "Folder contains duplicate items. These items are not displayed.";
        // This code has no text of its own and the detail is not used in its place, so the message
        // is empty as for success.
        QTest::newRow("8") << 8 << "ignored" << "";
        QTest::newRow("9") << 9 << "" << "Archiver failed to start.";
        QTest::newRow("10 with detail") << 10 << "Wrong password" << "Archiver failed. Wrong password";
        // The detail is put after "Archiver failed. ", so without one the blank at the end
        // remains.
        QTest::newRow("10 empty detail") << 10 << "" << "Archiver failed. ";
        QTest::newRow("11") << 11 << "" << "Path has invalid format.";
        QTest::newRow("12") << 12 << "" << "Drive does not exists.";
        QTest::newRow("13") << 13 << "" << "Unknown error.";
        QTest::newRow("detail shown only for 10") << 13 << "x" << "Unknown error.";
        QTest::newRow("14") << 14 << "" << "Archive contains items with unsafe paths. These items are not displayed.";
        // Nothing ran: the detail alone says why.
        QTest::newRow("15") << 15 << "The archive is being changed." << "The archive is being changed.";
    }

    void resultMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, detail);
        QTEST(Result(Result::Code(code), detail).errorMessage(), "message");
    }

    // The predicates overlap and leave gaps. Codes 7 and 14 are warnings and errors at once, while
    // a cancel is neither ok nor an error, so !isOk() and hasAnyError() are not the same question.
    void resultPredicates_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<bool>("anyError");

        QTest::newRow("success") << 0 << true << false << false << false;
        QTest::newRow("canceled") << 1 << false << false << true << false;
        QTest::newRow("warning counts as error") << 7 << false << true << false << true;
        QTest::newRow("archiver failed") << 10 << false << false << false << true;
        QTest::newRow("unsafe archive items") << 14 << false << true << false << true;
    }

    void resultPredicates()
    {
        QFETCH(int, code);
        const Result r{Result::Code(code)};
        QTEST(r.isOk(), "ok");
        QTEST(r.isWarning(), "warning");
        QTEST(r.isCanceledByUser(), "canceled");
        QTEST(r.hasAnyError(), "anyError");
        QVERIFY(r.testCode(Result::Code(code)));
        // The neighbouring code must be refused, so testCode() has to compare for equality and not
        // for a range or shared bits.
        QVERIFY(!r.testCode(Result::Code(code + 1)));
    }
};

OB_TEST_MAIN(TestPathInfo)
#include "tst_pathinfo.moc"
