/*
 * Checks Path and RelativePath: parsing from text, text forms, equality and hashing, moving up and
 * down the tree, and the release of shared nodes. A path is a chain of names that starts at a
 * root, where depth counts the names and a flag on the last one separates folder from file. Text
 * carries that flag as a trailing '/', but it cannot carry the fact that a level is an archive, so
 * archived paths have to be derived through Path::archiveRoot(). The last two tests work on the
 * node chain itself, one with an extreme depth and one with many threads.
 */
#include "core/paths/path.h"
#include "core/paths/pathutils.h"

#include "testmain.h"

#include <QThread>

#include <atomic>

using OB::Path;
using OB::Paths;
using OB::RelativePath;

namespace {

// Text alone gives plain folders, so the archive level is made first and the inner part is added
// to it. For "/d/a.zip" and "docs/x.txt" the result reads "/d/a.zip/docs/x.txt" but is archived.
Path archived(const QString& archiveFile, const QString& inside)
{
    return Path::archiveRoot(Path(archiveFile)).child(RelativePath(inside));
}

}

class TestPath : public QObject
{
    Q_OBJECT

private slots:
    // Depth counts the root as one level: "/home/user" is "/", "home" and "user", which makes 3,
    // and the null path has 0.
    void construction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toString");
        QTest::addColumn<QString>("asString");

        QTest::newRow("empty") << "" << true << false << 0 << "" << "" << "";
        QTest::newRow("root") << "/" << false << true << 1 << "/" << "/" << "/";
        // Two leading slashes without a host name after them collapse into the plain root.
        QTest::newRow("double slash") << "//" << false << true << 1 << "/" << "/" << "/";
        QTest::newRow("triple slash") << "///" << false << true << 1 << "/" << "/" << "/";
        // The two text forms differ just in the trailing '/': toString() drops the folder flag,
        // asString() keeps it.
        QTest::newRow("folder") << "/home/user/" << false << true << 3 << "user" << "/home/user" << "/home/user/";
        QTest::newRow("file") << "/home/user" << false << false << 3 << "user" << "/home/user" << "/home/user";
        // A text without a leading '/' is placed below the root, so it never yields a path
        // relative to something else.
        QTest::newRow("repeated separators") << "home//user" << false << false << 3 << "user" << "/home/user"
                                             << "/home/user";
        QTest::newRow("trailing repeated") << "/a/b//" << false << true << 3 << "b" << "/a/b" << "/a/b/";
        // The scheme is not interpreted. "ftp:" becomes a folder name and the double slash after
        // it collapses, which gives four levels with the root.
        QTest::newRow("ftp is plain text") << "ftp://host/dir" << false << false << 4 << "dir" << "/ftp:/host/dir"
                                           << "/ftp:/host/dir";
        QTest::newRow("name with newline") << "/a/new\nline" << false << false << 3 << "new\nline"
                                           << "/a/new\nline" << "/a/new\nline";
    }

    void construction()
    {
        QFETCH(QString, text);
        const Path p(text);
        QTEST(p.isNull(), "isNull");
        QTEST(p.isDir(), "isDir");
        QTEST(p.depth(), "depth");
        QTEST(p.name(), "name");
        QTEST(p.toString(), "toString");
        QTEST(p.asString(), "asString");
        QCOMPARE(p.isArchived(), false);
        QCOMPARE(p.isNetworkPath(), false);
        // This round trip needs asString(), because toString() would turn a folder into a file of
        // the same name. It holds for paths built from text; an archive root comes back as a plain
        // folder.
        QCOMPARE(Path(p.asString()), p);
    }

    void rootShape()
    {
        const Path r = Path::root();
        QVERIFY(r.isRoot());
        QVERIFY(r.isDrive());
        QVERIFY(!r.hasParent());
        QVERIFY(r.parent().isNull());
        QCOMPARE(Path(QStringLiteral("//")), r);
        QCOMPARE(r.toFormattedPath(), QStringLiteral("/"));
        QCOMPARE(r.toNativePath(), QStringLiteral("/"));
        QCOMPARE(r.parts(), QStringList{QStringLiteral("/")});
        // The extra parentheses around the list keep its commas from being read as separators
        // between macro arguments.
        QCOMPARE(Path(QStringLiteral("/a/b")).parts(),
                 (QStringList{QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("b")}));
    }

    void fromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<QString>("expected"); // text for Path(); "<null>" for the null path

        QTest::newRow("folder flag appends") << "/a/b" << true << "/a/b/";
        // The flag wins over the text: a trailing '/' is added or removed to fit it.
        QTest::newRow("file flag strips") << "/a/b/" << false << "/a/b";
        // The root has no file form, so asking for one gives the null path rather than a root with
        // a wrong flag.
        QTest::newRow("root as file is null") << "/" << false << "<null>";
        QTest::newRow("empty") << "" << true << "<null>";
        QTest::newRow("folder kept") << "/a/" << true << "/a/";
    }

    void fromString()
    {
        QFETCH(QString, text);
        QFETCH(bool, isDir);
        QFETCH(QString, expected);
        const Path p = Path::fromString(text, isDir);
        if (expected == QLatin1String("<null>"))
            QVERIFY(p.isNull());
        else
            QCOMPARE(p, Path(expected));
    }

    void identity_data()
    {
        QTest::addColumn<Path>("a");
        QTest::addColumn<Path>("b");
        QTest::addColumn<bool>("equal");

        const Path zipFile(QStringLiteral("/d/a.zip"));
        QTest::newRow("same text") << Path(QStringLiteral("/a/b")) << Path(QStringLiteral("a/b")) << true;
        // The folder flag is part of the identity, so "/a/b/" and "/a/b" are two different keys in
        // a hash.
        QTest::newRow("folder vs file") << Path(QStringLiteral("/a/b/")) << Path(QStringLiteral("/a/b")) << false;
        QTest::newRow("case matters") << Path(QStringLiteral("/a/B")) << Path(QStringLiteral("/a/b")) << false;
        QTest::newRow("different depth") << Path(QStringLiteral("/a/b")) << Path(QStringLiteral("/b")) << false;
        QTest::newRow("archive root vs file") << Path::archiveRoot(zipFile) << zipFile << false;
        // Both read "/d/a.zip/" as text, yet they are unequal. Comparing or storing the text
        // instead of the Path would mix them up.
        QTest::newRow("archive root vs folder") << Path::archiveRoot(zipFile) << Path(QStringLiteral("/d/a.zip/"))
                                                << false;
        QTest::newRow("null vs null") << Path() << Path() << true;
        QTest::newRow("null vs root") << Path() << Path::root() << false;
        // The leading "//" does not take part in the comparison, so the hash must ignore it as
        // well.
        QTest::newRow("unc flag ignored") << Path(QStringLiteral("//h/s")) << Path(QStringLiteral("/h/s")) << true;
        QTest::newRow("derived vs built") << Path(QStringLiteral("/a/")).childFile(QStringLiteral("c"))
                                          << Path(QStringLiteral("/a/c")) << true;
    }

    void identity()
    {
        QFETCH(Path, a);
        QFETCH(Path, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
        // Equal paths must hash alike or lookups in QHash and QSet would miss them. Unequal paths
        // may collide, so nothing is asked of their hashes.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }

    void archiveDerivations()
    {
        const Path zipFile(QStringLiteral("/d/a.zip"));
        const Path zipRoot = Path::archiveRoot(zipFile);
        QVERIFY(zipRoot.isDir());
        QVERIFY(zipRoot.isArchived());
        QVERIFY(zipRoot.isArchiveRoot());
        // The archive root takes the place of the file at the same level: "/", "d", "a.zip". It
        // does not add a level below it.
        QCOMPARE(zipRoot.depth(), 3);
        QCOMPARE(zipRoot.asString(), QStringLiteral("/d/a.zip/"));
        QVERIFY(!zipFile.isArchived());
        QVERIFY(Path::archiveRoot(Path()).isNull());

        const Path x = zipRoot.childDir(QStringLiteral("docs")).childFile(QStringLiteral("x.txt"));
        QVERIFY(x.isArchived());
        QVERIFY(!x.isArchiveRoot());
        QCOMPARE(x.toString(), QStringLiteral("/d/a.zip/docs/x.txt"));
        // Going back from an inner item gives the archive as a file, which is itself not archived;
        // archiveRoot() gives the same level as a folder that is.
        QCOMPARE(x.archiveFile(), zipFile);
        QVERIFY(!x.archiveFile().isArchived());
        QCOMPARE(x.archiveRoot(), zipRoot);
        QCOMPARE(x.relativeArchivePart(), RelativePath(QStringLiteral("docs/x.txt")));
        QVERIFY(x.isChildOf(Path(QStringLiteral("/d/"))));
        QVERIFY(x.isChildOf(zipRoot));
        // The file "/d/a.zip" is not a parent of the items inside it, and neither is a plain
        // folder with that text. Code that asks "is this inside the archive" has to pass the
        // archive root.
        QVERIFY(!x.isChildOf(zipFile));
        QVERIFY(!x.isChildOf(Path(QStringLiteral("/d/a.zip/"))));
        QCOMPARE(x, archived(QStringLiteral("/d/a.zip"), QStringLiteral("docs/x.txt")));

        QVERIFY(zipFile.archiveRoot().isNull());
        QVERIFY(zipFile.archiveFile().isNull());
        QVERIFY(zipFile.relativeArchivePart().isNull());

        // An archive inside an archive still leads to the outermost archive.
        const Path inner = Path::archiveRoot(zipRoot.childFile(QStringLiteral("in.7z"))).childFile(QStringLiteral("y"));
        QVERIFY(inner.isArchived());
        QCOMPARE(inner.archiveRoot(), zipRoot);
        QCOMPARE(inner.archiveFile(), zipFile);

        // Renaming an archive root gives an archive root.
        const Path renamedRoot = zipRoot.renamed(QStringLiteral("b.zip"));
        QVERIFY(renamedRoot.isArchiveRoot());
        QCOMPARE(renamedRoot.archiveFile(), Path(QStringLiteral("/d/b.zip")));
    }

    // A parent has to be a folder strictly above the path: neither the path itself nor a file of
    // the same name counts.
    void childOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("expected");

        QTest::newRow("direct child") << "/a/b/c" << "/a/b/" << true;
        QTest::newRow("deep child") << "/a/b/c/d" << "/a/" << true;
        QTest::newRow("under root") << "/a" << "/" << true;
        QTest::newRow("not of itself") << "/a/b/" << "/a/b/" << false;
        QTest::newRow("parent is a file") << "/a/b/c" << "/a/b" << false;
        // A plain text comparison would find "/a/b" at the start of "/a/bc/d"; whole names have to
        // be compared.
        QTest::newRow("sibling prefix") << "/a/bc/d" << "/a/b/" << false;
        QTest::newRow("null path") << "" << "/a/" << false;
        QTest::newRow("root of nothing") << "/" << "/" << false;
    }

    void childOf()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QTEST(Path(path).isChildOf(Path(folder)), "expected");
    }

    void relativeAndRebased()
    {
        const RelativePath bc = Path(QStringLiteral("/a/b/c")).relativePath(Path(QStringLiteral("/a/")));
        QCOMPARE(bc.parts(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        QVERIFY(bc.isFile());
        QCOMPARE(bc.asString(), QStringLiteral("b/c"));

        const RelativePath self = Path(QStringLiteral("/a/")).relativePath(Path(QStringLiteral("/a/")));
        // The base itself and a path outside the base both give the null relative path, so
        // isNull() alone does not tell them apart.
        QVERIFY(self.isNull());
        QVERIFY(!self.isDir());

        const RelativePath dirRel = Path(QStringLiteral("/a/b/c/")).relativePath(Path(QStringLiteral("/a/")));
        QVERIFY(dirRel.isDir());
        QCOMPARE(dirRel.asString(), QStringLiteral("b/c/"));

        QVERIFY(Path(QStringLiteral("/x/y")).relativePath(Path(QStringLiteral("/a/"))).isNull());
        // The folder '/a/' and the file '/a' are different bases.
        QVERIFY(Path(QStringLiteral("/a/b")).relativePath(Path(QStringLiteral("/a"))).isNull());

        QCOMPARE(Path(QStringLiteral("/a/b/c")).rebased(Path(QStringLiteral("/a/")), Path(QStringLiteral("/z/"))),
                 Path(QStringLiteral("/z/b/c")));
        // A path that is not below the old base lands on the new base itself and loses its own
        // name. Callers that need to keep such paths must test isChildOf() first.
        QCOMPARE(Path(QStringLiteral("/q/c")).rebased(Path(QStringLiteral("/a/")), Path(QStringLiteral("/z/"))),
                 Path(QStringLiteral("/z/")));
        QCOMPARE(Path(QStringLiteral("/a/")).rebased(Path(QStringLiteral("/a/")), Path(QStringLiteral("/z/"))),
                 Path(QStringLiteral("/z/")));
    }

    void childDerivations()
    {
        const Path a(QStringLiteral("/a/"));
        QCOMPARE(a.child(RelativePath(QStringLiteral("b/c/"))), Path(QStringLiteral("/a/b/c/")));
        QCOMPARE(a.child(RelativePath()), a);
        // Here the name "x/y" is one level, so the depth is 3. Parsing the same text with Path()
        // would give 4 levels, and the chain cannot be rebuilt from its text.
        const Path weird = a.childFile(QStringLiteral("x/y"));   // names are not split
        QCOMPARE(weird.depth(), 3);
        QCOMPARE(weird.name(), QStringLiteral("x/y"));
        // A child of the null path becomes the first level of a new chain, and a chain of one
        // level counts as a root even when it was made from "t".
        const Path top = Path().childDir(QStringLiteral("t"));
        QCOMPARE(top.depth(), 1);
        QVERIFY(top.isRoot());
        QVERIFY(Path().renamed(QStringLiteral("x")).isNull());
        const Path renamed = Path(QStringLiteral("/a/b/")).renamed(QStringLiteral("c"));
        QCOMPARE(renamed, Path(QStringLiteral("/a/c/")));
    }

    void extensionAndBaseName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("baseName");

        QTest::newRow("plain") << "/d/a.txt" << "txt" << "a";
        QTest::newRow("dotfile") << "/d/.profile" << "" << ".profile";
        // The last dot is dropped from the base name although the extension is empty, so joining
        // the two parts again gives "name", not "name.".
        QTest::newRow("trailing dot") << "/d/name." << "" << "name";
        QTest::newRow("two dots") << "/d/a.b.c" << "c" << "a.b";
        QTest::newRow("tar.gz") << "/d/archive.tar.gz" << "gz" << "archive.tar";
        QTest::newRow("no dot") << "/d/README" << "" << "README";
        // Folders have no extension; the base name keeps the whole "x.d".
        QTest::newRow("folder") << "/d/x.d/" << "" << "x.d";
        QTest::newRow("null") << "" << "" << "";
    }

    void extensionAndBaseName()
    {
        QFETCH(QString, text);
        const Path p(text);
        QTEST(p.fileExtension(), "extension");
        QTEST(p.baseName(), "baseName");
    }

    // UNC text keeps the host one level below the root: '//host/share' has the
    // host at depth 2 and the share at depth 3, and the text forms keep the
    // leading "//" so that Path(asString()) round-trips.
    void uncPaths()
    {
        const Path share(QStringLiteral("//host/share/"));
        QVERIFY(share.isUncPath());
        QVERIFY(share.isUncShare());
        QVERIFY(!share.isUncHost());
        QCOMPARE(share.depth(), 3);
        QCOMPARE(share.toString(), QStringLiteral("//host/share"));
        QCOMPARE(share.asString(), QStringLiteral("//host/share/"));
        QVERIFY(share.hasParent());

        // Going up ends at the host: it sits at depth 2, but hasParent() is false, so the root
        // above it is not offered as a parent.
        const Path host = share.parent();
        QVERIFY(host.isUncHost());
        QVERIFY(!host.isUncShare());
        QVERIFY(!host.hasParent());
        QCOMPARE(host.toString(), QStringLiteral("//host"));

        const Path roundTrip(share.asString());
        QCOMPARE(roundTrip, share);
        // Equality ignores the leading "//", so the comparison above would pass even if it had
        // been lost. This check shows that it was kept.
        QVERIFY(roundTrip.isUncShare());
        QVERIFY(!Path::root().isUncPath());
        QVERIFY(share.childFile(QStringLiteral("f")).isUncPath());
    }

    void relativePathText()
    {
        const RelativePath r(QStringLiteral("a//b/"));
        QCOMPARE(r.parts(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(r.isDir());
        QCOMPARE(r.toString(), QStringLiteral("a/b"));
        QCOMPARE(r.toNativePath(), QStringLiteral("a/b"));
        QCOMPARE(r.asString(), QStringLiteral("a/b/"));
        // The folder flag of the result comes from the appended part: "a/b/" joined with "c" is a
        // file.
        const RelativePath joined = r.child(RelativePath(QStringLiteral("c")));
        QCOMPARE(joined, RelativePath(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, false));
        QVERIFY(RelativePath(QStringLiteral("a/")) != RelativePath(QStringLiteral("a")));
        QVERIFY(RelativePath().isNull());
        // The null relative path is neither a file nor a folder, so !isDir() does not mean that
        // there is a file.
        QVERIFY(!RelativePath().isFile());
    }

    void isAbsolutePath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("home") << "~/x" << true;
        QTest::newRow("slash") << "/x" << true;
        QTest::newRow("unc") << "//h" << true;
        QTest::newRow("relative") << "x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void isAbsolutePath()
    {
        QFETCH(QString, text);
        QTEST(Path::isAbsolutePath(text), "expected");
    }

    void findCommonParentDir()
    {
        using OB::PathUtils;
        const Path ax(QStringLiteral("/a/x"));
        const Path ay(QStringLiteral("/a/y/"));
        QCOMPARE(PathUtils::findCommonParentDir(Paths{ax, ay}), Path(QStringLiteral("/a/")));
        // The items must share their direct parent. "/a/" lies above both, but the parents are
        // "/a/" and "/a/b/", so the result is null.
        QVERIFY(PathUtils::findCommonParentDir(Paths{ax, Path(QStringLiteral("/a/b/y"))}).isNull());
        QCOMPARE(PathUtils::findCommonParentDir(Paths{ax}), Path(QStringLiteral("/a/")));
        QVERIFY(PathUtils::findCommonParentDir(Paths{}).isNull());
        // The modes are octal and include the type bits: 0100644 is a regular file, 040755 a
        // folder.
        const OB::PathInfos infos{OB::PathInfo(ax, 1, 2, 0100644), OB::PathInfo(ay, 0, 2, 040755)};
        QCOMPARE(PathUtils::findCommonParentDir(infos), Path(QStringLiteral("/a/")));
    }

    void drive()
    {
        QCOMPARE(Path(QStringLiteral("/")).drive(), Path::root());
        QVERIFY(Path().drive().isNull());
        // Just the folder flag is checked, so the test does not depend on which folder the machine
        // reports.
        QVERIFY(Path(QStringLiteral("/proc/self")).drive().isDir());
    }

    // A path of any depth is released without a call per node: on a thread
    // with a small stack, a chain far deeper than that stack lets go.
    void veryDeepPathIsReleased()
    {
        // With the 256 KiB stack set below, 200000 levels leave little more than one byte per
        // level, so a destructor that called itself for each node would overflow.
        constexpr int depth = 200000;
        bool built = false;
        QThread* thread = QThread::create([&built] {
            Path path = Path::root();
            for (int i = 0; i < depth; ++i)
                path = path.childDir(QStringLiteral("d"));
            // The root adds one level to the 200000 children. The result goes out through a flag
            // because a QVERIFY in here would return from the lambda, not from the test.
            built = path.depth() == depth + 1;
            // Two levels up from depth + 1 is depth - 1. This keeps all but the last two nodes
            // alive when path is dropped, and the long chain is released when sharedPart goes out
            // of scope at the end of the lambda, still on the small stack.
            const Path sharedPart = path.parent().parent();
            path = Path();
            // A part that is still held stays whole.
            built = built && sharedPart.depth() == depth - 1 && sharedPart.name() == QStringLiteral("d");
        });
        // The stack size has to be set before start(); a running thread keeps the one it has.
        thread->setStackSize(256 * 1024);
        thread->start();
        QVERIFY(thread->wait(120000));
        delete thread;
        QVERIFY(built);
    }

    // Paths share nodes across threads; copying and dropping them concurrently
    // must keep the reference counts right (run under the sanitizers in CI).
    void sharedAcrossThreads()
    {
        // The threads hold this object by reference and copy it at the same time, so their counts
        // meet on the same nodes. It must outlive them, which the wait() loop below ensures.
        const Path base(QStringLiteral("/shared/base/"));
        std::atomic<int> mismatches{0};
        QList<QThread*> threads;
        for (int t = 0; t < 8; ++t) {
            threads.append(QThread::create([&base, &mismatches, t] {
                for (int i = 0; i < 20000; ++i) {
                    const Path copy = base;
                    // The names do not repeat between threads, because i stays below 100000:
                    // thread 3 at step 5 makes "300005".
                    const Path c = copy.childFile(QString::number(t * 100000 + i));
                    // "/shared/base/" has 13 characters and the number adds at least one, so 14 is
                    // the shortest correct text.
                    if (c.parent() != base || !c.isChildOf(base) || c.toString().size() < 14)
                        ++mismatches;
                }
            }));
        }
        // Started in a loop of their own, after all have been created, so that they overlap as
        // much as possible.
        for (QThread* th : threads)
            th->start();
        for (QThread* th : threads) {
            th->wait();
            delete th;
        }
        QCOMPARE(mismatches.load(), 0);
        // After all copies are gone the base must still be whole; a count dropped once too often
        // would have freed its nodes.
        QCOMPARE(base.toString(), QStringLiteral("/shared/base"));
    }
};

OB_TEST_MAIN(TestPath)
#include "tst_path.moc"
