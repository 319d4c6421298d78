/*
 * Tests the helpers that work on path lists and item names: drive names, names for copies,
 * normalized text, dropped children and duplicates, sibling files, name checks and renaming. Qt
 * Test calls initTestCase first, which builds the core objects behind the static accessors used by
 * the drive and archive tests, and cleanupTestCase last. A slot ending in _data fills a table, and
 * its namesake without the ending runs once per row. Tests that touch the disk build their own
 * temporary tree.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/services/driveswatcher.h"
#include "core/services/driveutils.h"
#include "core/services/renameutils.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/coreobjects.h"

#include "temptree.h"
#include "testmain.h"

#include <QDir>
#include <QTextBoundaryFinder>

#include <memory>

using OB::ClonedPaths;
using OB::DriveUtils;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::PathUtils;
using OB::Paths;
using OB::RenameUtils;

namespace {

PathInfos infosOf(const QStringList& texts)
{
    PathInfos infos;
    for (const QString& t : texts)
        infos.append(PathInfo(Path(t), 0, 0, 0));
    return infos;
}

QStringList namesOf(const PathInfos& infos)
{
    QStringList names;
    for (const PathInfo& info : infos)
        names.append(info.path.name());
    return names;
}

}

// The core objects are shared by the slots, and with them the drive list and the cached archive
// listings, so a test that depends on such a list hands it in itself.
class TestPathListUtils : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OB::CoreObjects> m_core;

private slots:
    void initTestCase() { m_core = std::make_unique<OB::CoreObjects>(nullptr); }
    void cleanupTestCase() { m_core.reset(); }

    // The name comes from the watcher's entry for the mount that holds the file. Three lists are
    // handed in, one after another: an entry with a name gives that name, an entry with an empty
    // one falls back to the mount's own name, and a list without the mount gives an empty string.
    void driveName()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile("x.txt"));
        const Path item(tree.path("x.txt"));
        const Path mount = item.drive();
        QVERIFY(!mount.isNull());
        OB::DriveInfo named;
        named.path = mount;
        named.name = QStringLiteral("Scratch");
        OB::DriveInfo other;
        other.path = Path::fromString(QStringLiteral("/media/user/STICK"), true);
        other.name = QStringLiteral("Stick");
        // No events are handled before the checks, so no poll can replace these lists.
        OB::DrivesWatcher* watcher = OB::CoreObjects::drivesWatcher();
        // The entry of the other drive comes first, so code that simply took the first entry would
        // answer "Stick".
        watcher->onDrivesRetrieved({other, named});
        QCOMPARE(DriveUtils::getDriveName(item), QStringLiteral("Scratch"));
        OB::DriveInfo unnamed = named;
        unnamed.name.clear();
        watcher->onDrivesRetrieved({other, unnamed});
        QCOMPARE(DriveUtils::getDriveName(item), mount.name());
        QVERIFY(!mount.name().isEmpty());
        watcher->onDrivesRetrieved({other});
        QCOMPARE(DriveUtils::getDriveName(item), QString());
        QCOMPARE(DriveUtils::getDriveName(Path()), QString());
    }

    // The search tries "x - Copy.txt", then "x - Copy (2).txt" and so on until a name is free.
    // Here a file and a broken link hold the first two, so the answer is "(3)". The mark goes
    // before the last extension, hence "archive.tar - Copy.gz", and at the end of a folder's name.
    void clonedPathOnDisk()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile("x.txt"));
        QVERIFY(tree.makeFile("x - Copy.txt"));
        QVERIFY(tree.makeSymlink("x - Copy (2).txt", "dangling")); // a broken link occupies the name
        QVERIFY(tree.makeDir("d"));
        QVERIFY(tree.makeFile("archive.tar.gz"));
        QVERIFY(tree.makeFile("report.txt"));
        QCOMPARE(ClonedPaths::getClonedPath(Path(tree.path("x.txt"))), Path(tree.path("x - Copy (3).txt")));
        QCOMPARE(ClonedPaths::getClonedPath(Path(tree.path("report.txt"))), Path(tree.path("report - Copy.txt")));
        QCOMPARE(ClonedPaths::getClonedPath(Path(tree.path("archive.tar.gz"))),
                 Path(tree.path("archive.tar - Copy.gz")));
        const Path dirCopy = ClonedPaths::getClonedPath(Path::fromString(tree.path("d"), true));
        QCOMPARE(dirCopy, Path::fromString(tree.path("d - Copy"), true));
        QVERIFY(dirCopy.isDir());
    }

    // Names of 249 to 255 bytes are common (83 CJK characters): every copy's
    // name must fit the folder, or no free name is ever found.
    void clonedPathOfALongName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<QString>("ending");
        // This character takes three bytes in UTF-8, so 83 of them make 249, ".txt" brings that to
        // 253 and "abcdef" to 255. With " - Copy" the file name would need 249 + 7 + 4 = 260
        // bytes, so at least two characters must go: 243 + 7 + 4 = 254.
        const QString cjk = QString(83, QChar(0x6587));
        QTest::newRow("file of 253 bytes") << cjk + ".txt" << false << ".txt";
        QTest::newRow("folder of 255 bytes") << cjk + QStringLiteral("abcdef") << true << "";
        // The letter and its combining accent are two code points but one character to the reader.
        // A cut between them could fit the limit and still fail the boundary check in the test.
        QTest::newRow("accents") << QString(QStringLiteral("e\u0301")).repeated(83) + ".md" << false << ".md";
        QTest::newRow("not UTF-8") << OB::FileNameCodec::decode(QByteArray(251, char(0xe9))) + ".bin" << false
                                   << ".bin";
        // No room for the extension beside the mark: it is kept in the
        // shortened name instead.
        QTest::newRow("long extension") << "a." + QString(253, QLatin1Char('x')) << false << "";
    }

    // Each round creates the copy it was given, so the next round finds that name taken and must
    // move on to the next mark. " - Copy (2)" needs 11 bytes where " - Copy" needs 7, so the kept
    // part may have to shrink again.
    void clonedPathOfALongName()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDir);
        QFETCH(QString, ending);
        OB::Test::TempTree tree;
        const Path parent = Path::fromString(tree.root(), true);
        const Path item = parent.child(name, isDir);
        QVERIFY(isDir ? OB::FileSystem::makeDir(item.toString())
                      : OB::FileSystem::createNewFile(item) == OB::ErrorCode::Success);
        QStringList names;
        for (int n = 1; n <= 3; ++n) {
            QString why;
            const Path copy = ClonedPaths::getClonedPath(item, &why);
            QVERIFY2(!copy.isNull(), qPrintable(why));
            QCOMPARE(copy.isDir(), isDir);
            QCOMPARE(copy.parent(), parent);
            const QString copyName = copy.name();
            QVERIFY(OB::FileNameCodec::encode(copyName).size() <= 255);
            const QString mark = n == 1 ? QStringLiteral(" - Copy") : QStringLiteral(" - Copy (%1)").arg(n);
            QVERIFY2(copyName.endsWith(mark + ending), qPrintable(copyName));
            // What is left of the name is its start, cut between whole characters.
            const QString kept = copyName.left(copyName.size() - mark.size() - ending.size());
            QVERIFY(!kept.isEmpty());
            QVERIFY(name.startsWith(kept));
            // The finder gets the original name, not the shortened one: the end of a string is a
            // boundary in itself, so checking the shortened text would prove nothing.
            QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, name);
            boundaries.setPosition(kept.size());
            QVERIFY(boundaries.isAtBoundary());
            QVERIFY(!names.contains(copyName));
            names.append(copyName);
            QVERIFY(isDir ? OB::FileSystem::makeDir(copy.toString())
                          : OB::FileSystem::createNewFile(copy) == OB::ErrorCode::Success);
        }
    }

    // Where nothing can be told of the names, or none is free, the search
    // ends at once with the reason.
    void clonedPathEndsWithAReason_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("why");
        QTest::newRow("folder behind a link loop") << "loop" << "Too many levels of symbolic links.";
        QTest::newRow("folder past the path limit") << "deep" << "File name too long.";
        QTest::newRow("every name taken") << "taken" << "The first 10000 names are all taken.";
    }

    // In the first two cases the folder itself cannot be reached, so no candidate can be called
    // free or taken. The result is a null path with the reason in why, not a guess at a name.
    void clonedPathEndsWithAReason()
    {
        QFETCH(QString, where);
        OB::Test::TempTree tree;
        Path item;
        if (where == QLatin1String("loop")) {
            QVERIFY(tree.makeSymlink("loop", "loop"));
            item = Path::fromString(tree.path("loop/x.txt"), false);
        } else if (where == QLatin1String("deep")) {
            // The parts have 200 characters, less than the 255 bytes a single name may take, so
            // the system refuses the length of the whole path. The path is only built as text and
            // not created.
            QString deep = tree.root();
            while (deep.size() <= 4096)
                deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
            item = Path::fromString(deep + QStringLiteral("/x.txt"), false);
        } else {
            QVERIFY(tree.makeFile("x.txt"));
            QVERIFY(tree.makeFile("x - Copy.txt"));
            // "x - Copy.txt" is the first try and "(2)" the second, so counting up to maxTries
            // takes exactly maxTries names. Stopping one earlier would leave a free name for the
            // search to find.
            for (int n = 2; n <= ClonedPaths::maxTries; ++n)
                QVERIFY(tree.makeFile(QStringLiteral("x - Copy (%1).txt").arg(n)));
            item = Path::fromString(tree.path("x.txt"), false);
        }
        QString why;
        QCOMPARE(ClonedPaths::getClonedPath(item, &why), Path());
        QTEST(why, "why");
    }

    // An abort is noticed between two looks.
    void clonedPathStopsWhenAsked()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile("x.txt"));
        QVERIFY(tree.makeFile("x - Copy.txt"));
        QVERIFY(tree.makeFile("x - Copy (2).txt"));
        int looks = 0;
        QString why = QStringLiteral("unset");
        const Path item = Path::fromString(tree.path("x.txt"), false);
        // The callback allows the first look and refuses the second, so the search ends although
        // "(3)" is free, as the last check shows. A requested stop gives a null path with an empty
        // reason, which sets it apart from a failure; why starts as "unset" to prove that the call
        // clears it.
        QCOMPARE(ClonedPaths::getClonedPath(item, &why, [&looks] { return ++looks < 2; }), Path());
        QCOMPARE(looks, 2);
        QCOMPARE(why, QString());
        QCOMPARE(ClonedPaths::getClonedPath(item, &why, [] { return true; }),
                 Path::fromString(tree.path("x - Copy (3).txt"), false));
    }

    // Inside an archive the cached listing decides which names are taken. Records ending in a
    // slash are folders, and "docs/d - Copy/a" makes its parent exist through its content alone.
    void clonedPathInArchive()
    {
        OB::Test::TempTree tree;
        // Not a real archive: the stored listing stands for it while the file
        // keeps its size and time, so nothing runs the archiver.
        QVERIFY(tree.makeFile("a.zip", "not listed again"));
        const Path archive(tree.path("a.zip"));
        OB::ArchiveItems items;
        for (const char* name : {"x.txt", "x - Copy.txt", "x - Copy (2).txt/", "docs/", "docs/d/", "docs/d - Copy/a",
                                 "y.txt"})
            items.append(OB::ArchiveItem{QString::fromUtf8(name), 0, "2024-05-17 09:41:03", "A_ -rw-r--r--"});
        OB::CoreObjects::archiveManager()->setArchive(OB::CachedArchive(archive, items, OB::Result()));
        const Path root = Path::archiveRoot(archive);
        // A folder of the candidate's name takes it as a file would.
        QCOMPARE(ClonedPaths::getClonedPath(root.childFile("x.txt")), root.childFile("x - Copy (3).txt"));
        QCOMPARE(ClonedPaths::getClonedPath(root.childFile("y.txt")), root.childFile("y - Copy.txt"));
        // "d - Copy" has no record of its own, only content.
        const Path docs = root.childDir("docs");
        QCOMPARE(ClonedPaths::getClonedPath(docs.childDir("d")), docs.childDir("d - Copy (2)"));
        QCOMPARE(ClonedPaths::getClonedPath(docs.childFile("new")), docs.childFile("new - Copy"));
        // The archive root is a folder beside the archive: the disk decides.
        QVERIFY(tree.makeDir("a.zip - Copy"));
        // The root counts as a folder, so the mark follows the whole name "a.zip" instead of going
        // before ".zip".
        QCOMPARE(ClonedPaths::getClonedPath(root), Path::fromString(tree.path("a.zip - Copy (2)"), true));
    }

    // Relative text is joined to the base, and a slash at the end of the input stays in the
    // result. Surrounding blanks and quotes are removed, and "~/" becomes the home folder.
    void normalizePath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("result");
        const QString base = "/home/u/src/";
        QTest::newRow("dot") << "./x" << base << "/home/u/src/x";
        QTest::newRow("dot dot folder") << "../x/" << base << "/home/u/x/";
        QTest::newRow("inner dot dot") << "a/../b" << base << "/home/u/src/b";
        QTest::newRow("absolute cleaned") << "/tmp//y/./" << base << "/tmp/y/";
        QTest::newRow("home") << "~/docs" << base << QDir::homePath() + "/docs";
        QTest::newRow("quoted and blank") << "  \"/a//b\"  " << base << "/a/b";
        QTest::newRow("relative") << "sub/file" << base << "/home/u/src/sub/file";
        QTest::newRow("dot with null base") << "./x" << QString() << "";
        // With the root as base there is no parent to start from, so the result is empty. In the
        // next row the base is three folders deep and the text climbs four: the surplus ".." is
        // dropped at the root, which gives "/x".
        QTest::newRow("dot dot above root") << "../x" << "/" << "";
        QTest::newRow("climbing above root") << "../../../../x" << base << "/x";
        QTest::newRow("root dot dot") << "/.." << base << "/";
        QTest::newRow("lone tilde kept") << "~" << base << "~";
    }

    void normalizePath()
    {
        QFETCH(QString, text);
        QFETCH(QString, base);
        QFETCH(QString, result);
        QCOMPARE(PathUtils::normalizePath(text, base.isEmpty() ? Path() : Path(base)), result);
    }

    // A folder must come before its contents in the list. "/a/b" and "/a/b/c" go because "/a/"
    // precedes them, while in the second list the child comes first and both entries stay.
    void removeChildPaths()
    {
        Paths paths{Path("/a/"), Path("/a/b"), Path("/a/b/c"), Path("/c")};
        PathUtils::removeChildPaths(paths);
        QCOMPARE(paths, (Paths{Path("/a/"), Path("/c")}));
        Paths unsorted{Path("/a/b"), Path("/a/")};
        PathUtils::removeChildPaths(unsorted);
        QCOMPARE(unsorted.size(), 2);
        Paths empty;
        PathUtils::removeChildPaths(empty);
        QVERIFY(empty.isEmpty());
    }

    // Siblings share the part before the extension, whatever the letter case. The file itself is
    // left out, as are "photo" without an extension, "photo-1.jpg" with a longer base name and the
    // folder "photo.d". An item inside an archive gets an empty list.
    void siblingFiles()
    {
        OB::Test::TempTree tree;
        for (const char* name : {"photo.jpg", "photo.xmp", "photo.JPG", "Photo.txt", "photo", "photo-1.jpg",
                                    "IMG*.jpg", "IMG*.xmp", "IMG1.jpg", "IMG1.xmp", "IMGx.xmp"})
            QVERIFY(tree.makeFile(QString::fromUtf8(name)));
        QVERIFY(tree.makeDir("photo.d"));
        const auto names = [](const Paths& paths) {
            QStringList list;
            for (const Path& p : paths) {
                list.append(p.name());
                if (!p.isFile())
                    list.append("<not a file>");
            }
            list.sort();
            return list;
        };
        QCOMPARE(names(PathUtils::findSiblingFiles(Path(tree.path("photo.jpg")))),
                 (QStringList{"Photo.txt", "photo.JPG", "photo.xmp"}));
        // The star belongs to the name here. Read as a wildcard, it would also bring in "IMG1.xmp"
        // and "IMGx.xmp".
        QCOMPARE(names(PathUtils::findSiblingFiles(Path(tree.path("IMG*.jpg")))), QStringList{"IMG*.xmp"});
        QVERIFY(PathUtils::findSiblingFiles(Path::archiveRoot(Path(tree.path("a.zip"))).childFile("photo.jpg"))
                    .isEmpty());
    }

    // A run of equal names shrinks to one entry. The first entry is the folder holding the others
    // and is not compared with them, so "two entries" keeps both items named "d". Names differing
    // in letter case count as different.
    void duplicateNames_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("run in the middle") << QStringList{"/z/d/", "/z/d/a", "/z/d/a", "/z/d/b"}
                                           << QStringList{"d", "a", "b"} << true;
        QTest::newRow("no duplicates") << QStringList{"/z/d/", "/z/d/a", "/z/d/b"} << QStringList{"d", "a", "b"}
                                       << false;
        QTest::newRow("run at the end keeps one") << QStringList{"/z/d/", "/z/d/a", "/z/d/b", "/z/d/b"}
                                                  << QStringList{"d", "a", "b"} << true;
        QTest::newRow("two entries") << QStringList{"/z/d/", "/z/d/d"} << QStringList{"d", "d"} << false;
        QTest::newRow("case differs") << QStringList{"/z/d/", "/z/d/a", "/z/d/A"} << QStringList{"d", "a", "A"}
                                      << false;
    }

    void duplicateNames()
    {
        QFETCH(QStringList, input);
        QFETCH(QStringList, kept);
        QFETCH(bool, dropped);
        PathInfos infos = infosOf(input);
        QCOMPARE(PathUtils::filterOffDuplicateNames(infos), dropped);
        QCOMPARE(namesOf(infos), kept);
    }

    // The order of the checks decides the message. In "a?b<c" the question mark stands first in
    // the name, but "<" stands earlier in the list of invalid characters, so "<" is reported.
    void validateName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isPattern");
        QTest::addColumn<QString>("message");
        QTest::newRow("list order") << "a?b<c" << false << "Name contains invalid character \"<\".";
        QTest::newRow("colon") << "x:y" << false << "Name contains invalid character \":\".";
        QTest::newRow("star") << "x*y" << false << "Name contains invalid character \"*\".";
        QTest::newRow("star in pattern") << "x*y" << true << "";
        QTest::newRow("bad pattern") << "a*b*c" << true << "Invalid name pattern.";
        QTest::newRow("ok") << "ok.txt" << false << "";
        QTest::newRow("empty") << "" << false << "Name is empty.";
        QTest::newRow("empty pattern") << "" << true << "Name is empty.";
        QTest::newRow("dot") << "." << false << "\".\" is not a valid name.";
        QTest::newRow("dot dot") << ".." << false << "\"..\" is not a valid name.";
        QTest::newRow("dot dot pattern") << ".." << true << "\"..\" is not a valid name.";
        QTest::newRow("three dots are fine") << "..." << false << "";
        QTest::newRow("slash") << "a/b" << false << "Name contains invalid character \"/\".";
        QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false << "Name contains a null character.";
    }

    void validateName()
    {
        QFETCH(QString, name);
        QFETCH(bool, isPattern);
        QFETCH(QString, message);
        QCOMPARE(RenameUtils::validateName(name, isPattern, false), message);
    }

    // [N] gives the name without its extension, [E] the extension and [C:3] a counter of three
    // digits that starts at 1 and goes up along the list. The result holds one name per path in
    // the same order; an empty list with an error text means the expression was refused.
    void renameItems()
    {
        const Paths paths{Path("/p/Photo.JPG"), Path("/p/Other.png")};
        QString error;
        QCOMPARE(RenameUtils::renameItems(paths, "[N]_[C:3].[E]", &error), (QStringList{"Photo_001.JPG", "Other_002.png"}));
        QVERIFY(error.isEmpty());

        // A pattern that does not parse renames nothing.
        QVERIFY(RenameUtils::renameItems(paths, "IMG_[C:3", &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QVERIFY(RenameUtils::renameItems(paths, "a[x]b", &error).isEmpty());
        QVERIFY(!error.isEmpty());

        // Results that name no item of their own are refused.
        for (const QString expr : {"..", ".", "[S:P:/]", "[E]"}) {
            error.clear();
            // README has no extension, so "[E]" leaves it without a name, and one such item is
            // enough to refuse the whole list.
            QVERIFY2(RenameUtils::renameItems(Paths{Path("/p/Photo.JPG"), Path("/p/README")}, expr, &error).isEmpty(),
                     qPrintable(expr));
            QVERIFY(!error.isEmpty());
        }
        QVERIFY(RenameUtils::renameItems(paths, "..[N]", &error).size() == 2);
    }

    // The star before the dot takes the item's base name and the star after it the extension, so
    // "a.txt" with "*_old.*" becomes "a_old.txt". A refused mask gives an empty list and an error
    // text.
    void renameItemsSimple()
    {
        const Paths paths{Path("/p/a.txt"), Path("/p/b.md")};
        QString error;
        QCOMPARE(RenameUtils::renameItemsSimple(paths, "*_old.*", &error), (QStringList{"a_old.txt", "b_old.md"}));
        QVERIFY(error.isEmpty());
        for (const QString mask : {"", ".", "..", "a*b*c"}) {
            QVERIFY2(RenameUtils::renameItemsSimple(paths, mask, &error).isEmpty(), qPrintable(mask));
            QVERIFY(!error.isEmpty());
        }
    }

    void smallLists()
    {
        const Path archive("/d/a.zip");
        const Path inside = Path::archiveRoot(archive).childFile("x");
        const Path other = Path::archiveRoot(Path("/d/b.zip")).childFile("y");
        const Paths paths{Path("/d/plain"), inside, other};
        // Given an archive, the filter keeps the paths inside that one and drops those in another.
        // Given a null path, it keeps the paths that lie in no archive.
        QCOMPARE(PathUtils::filterArchivedPaths(paths, archive), Paths{inside});
        QCOMPARE(PathUtils::filterArchivedPaths(paths, Path()), Paths{Path("/d/plain")});
        QCOMPARE(PathUtils::createNativePaths(Paths{Path("/a/b/"), Path("/c")}), (QStringList{"/a/b", "/c"}));
    }
};

OB_TEST_MAIN(TestPathListUtils)
#include "tst_pathlistutils.moc"
