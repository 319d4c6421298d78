#include "core/paths/leftoverjournal.h"

#include "smallvolume.h"
#include "temptree.h"
#include "testmain.h"

#include <QFile>

#include <cstdio>
#include <memory>

using OB::LeftoverJournal;
using OB::Path;
using OB::Test::BindMount;
using OB::Test::TempTree;

// An instance's journal as it stands when the instance dies: the entries are
// alive while the clean-up of the next start reads them.
class TestLeftoverJournal : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        LeftoverJournal::setDirProvider(nullptr);
    }

    void endedInstanceLeavesOnlyTheUsersItems_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("named");

        QTest::newRow("partial file") << "file" << true << false;
        QTest::newRow("work folder with content") << "folder" << true << false;
        QTest::newRow("name with a line feed") << "newline" << true << false;
        QTest::newRow("renamed to its final name") << "renamed" << false << false;
        QTest::newRow("replaced by another file since") << "replaced" << false << false;
        QTest::newRow("a link put in its place") << "link" << false << false;
        QTest::newRow("made, identity never recorded") << "unrecorded" << false << true;
        QTest::newRow("never made") << "never" << false << false;
    }

    void endedInstanceLeavesOnlyTheUsersItems()
    {
        QFETCH(QString, what);
        QFETCH(bool, removed);
        QFETCH(bool, named);

        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance")));
        QVERIFY(tree.makeFile(QStringLiteral("user/keep"), "the user's"));
        const QString instance = tree.path(QStringLiteral("instance"));
        LeftoverJournal::setDirProvider([instance] { return Path::fromString(instance, true); });
        const QByteArray userBefore = TempTree::treeHash(tree.path(QStringLiteral("user")));

        const QString name = what == QLatin1String("newline") ? QStringLiteral(".part\nof it") : QStringLiteral(".part");
        const QString item = tree.path(QStringLiteral("user/") + name);
        LeftoverJournal::Entry entry = LeftoverJournal::record(item);
        QVERIFY(entry.isRecorded());
        if (what == QLatin1String("folder")) {
            QVERIFY(tree.makeFile(QStringLiteral("user/.part/inner/file"), "partial"));
        } else if (what != QLatin1String("never")) {
            QVERIFY(tree.makeFile(QStringLiteral("user/") + name, "partial"));
        }
        if (what != QLatin1String("unrecorded") && what != QLatin1String("never"))
            QVERIFY(entry.made());
        if (what == QLatin1String("renamed")) {
            QCOMPARE(std::rename(QFile::encodeName(item).constData(),
                                 QFile::encodeName(tree.path(QStringLiteral("user/final"))).constData()),
                     0);
        } else if (what == QLatin1String("replaced") || what == QLatin1String("link")) {
            // The first file stays alive under another name: a file system may otherwise give its
            // inode number straight to what replaces it.
            QCOMPARE(std::rename(QFile::encodeName(item).constData(),
                                 QFile::encodeName(tree.path(QStringLiteral("aside"))).constData()),
                     0);
            if (what == QLatin1String("replaced"))
                QVERIFY(tree.makeFile(QStringLiteral("user/.part"), "the user's own"));
            else
                QVERIFY(tree.makeSymlink(QStringLiteral("user/.part"), QStringLiteral("keep")));
        }
        const bool existedBefore = tree.exists(QStringLiteral("user/") + name);

        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUp(Path::fromString(instance, true));

        QCOMPARE(outcome.removed, removed ? QStringList{item} : QStringList());
        QCOMPARE(outcome.left, named ? QStringList{item} : QStringList());
        QCOMPARE(tree.exists(QStringLiteral("user/") + name), existedBefore && !removed);
        QCOMPARE(tree.read(QStringLiteral("user/keep")), QByteArray("the user's"));
        if (what == QLatin1String("renamed"))
            QCOMPARE(tree.read(QStringLiteral("user/final")), QByteArray("partial"));
        if (what == QLatin1String("replaced"))
            QCOMPARE(tree.read(QStringLiteral("user/.part")), QByteArray("the user's own"));
        if (removed)
            QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("user"))), userBefore);
    }

    void releasedEntryLeavesNoRecord()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance")));
        const QString instance = tree.path(QStringLiteral("instance"));
        LeftoverJournal::setDirProvider([instance] { return Path::fromString(instance, true); });
        QVERIFY(tree.makeFile(QStringLiteral("made"), "done"));
        {
            LeftoverJournal::Entry entry = LeftoverJournal::record(tree.path(QStringLiteral("made")));
            QVERIFY(entry.made());
            LeftoverJournal::Entry moved = std::move(entry);
            QVERIFY(!entry.isRecorded());
            QVERIFY(moved.isRecorded());
        }
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("instance/") + LeftoverJournal::dirName())),
                 QStringList());
        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUp(Path::fromString(instance, true));
        QVERIFY(outcome.removed.isEmpty() && outcome.left.isEmpty());
        QCOMPARE(tree.read(QStringLiteral("made")), QByteArray("done"));
    }

    // The temporary files of a pattern go from the folder recorded, and only
    // those that carry the dead run's own mark and are plain files: another
    // run's, the user's, a link and whatever a folder put in its place holds
    // stay.
    void filesOfAPatternGoOnlyFromTheFolderRecorded_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("removed");
        QTest::newRow("as it was") << "" << true;
        QTest::newRow("folder renamed, another made in its place") << "renamed" << false;
        QTest::newRow("a link to it put in its place") << "link" << false;
        QTest::newRow("another folder mounted on it") << "mount" << false;
    }

    void filesOfAPatternGoOnlyFromTheFolderRecorded()
    {
        QFETCH(QString, change);
        QFETCH(bool, removed);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance")));
        QVERIFY(tree.makeFile(QStringLiteral("d/keep"), "the user's"));
        const QString instance = tree.path(QStringLiteral("instance"));
        LeftoverJournal::setDirProvider([instance] { return Path::fromString(instance, true); });
        const Path folder = Path::fromString(tree.path(QStringLiteral("d")), true);

        const QString pattern = LeftoverJournal::filePattern(folder, QStringLiteral(".ombrix-copy-"));
        QVERIFY2(pattern.startsWith(QLatin1String(".ombrix-copy-")) && pattern.endsWith(QLatin1String("-{}")),
                 qPrintable(pattern));
        // Asked again, the folder is not recorded again.
        QCOMPARE(LeftoverJournal::filePattern(folder, QStringLiteral(".ombrix-copy-")), pattern);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("instance/") + LeftoverJournal::dirName())).size(), 1);
        const QString ours = QString(pattern).replace(QLatin1String("{}"), QLatin1String("123456"));
        const QString oursToo = QString(pattern).replace(QLatin1String("{}"), QLatin1String("654321"));
        const QStringList stay{QStringLiteral(".ombrix-copy-zzzzzzzz-000001"), QStringLiteral(".ombrix-copy-000002"),
                               QStringLiteral("keep")};
        for (const QString& name : {ours, oursToo, stay.at(0), stay.at(1)})
            QVERIFY(tree.makeFile(QStringLiteral("d/") + name, "partial"));
        QVERIFY(tree.makeSymlink(QStringLiteral("d/") + QString(pattern).replace(QLatin1String("{}"), QLatin1String("1")),
                                 QStringLiteral("keep")));
        QVERIFY(tree.makeFile(QStringLiteral("d/") + QString(pattern).replace(QLatin1String("{}"), QLatin1String("2"))
                                  + QStringLiteral("/inner"),
                              "a folder's"));

        // What stands at the folder's path when the next start looks.
        std::unique_ptr<BindMount> mount;
        if (change == QLatin1String("renamed") || change == QLatin1String("link")) {
            QCOMPARE(std::rename(QFile::encodeName(tree.path(QStringLiteral("d"))).constData(),
                                 QFile::encodeName(tree.path(QStringLiteral("old"))).constData()),
                     0);
            if (change == QLatin1String("link"))
                QVERIFY(tree.makeSymlink(QStringLiteral("d"), QStringLiteral("old")));
            else
                QVERIFY(tree.makeFile(QStringLiteral("d/") + ours, "the user's own"));
        } else if (change == QLatin1String("mount")) {
            QVERIFY(tree.makeFile(QStringLiteral("other/") + ours, "the other folder's"));
            mount = std::make_unique<BindMount>(tree.path(QStringLiteral("other")), tree.path(QStringLiteral("d")));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
        }
        const QString looked = change.isEmpty() ? QStringLiteral("d") : change == QLatin1String("mount") ? QStringLiteral("other") : QStringLiteral("old");
        const QStringList before = TempTree::entryNames(tree.path(looked));

        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUp(Path::fromString(instance, true));
        mount.reset();

        QStringList expected;
        if (removed)
            expected = QStringList{tree.path(QStringLiteral("d/") + ours), tree.path(QStringLiteral("d/") + oursToo)};
        QStringList got = outcome.removed;
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        QCOMPARE(outcome.left, QStringList());
        QStringList after = TempTree::entryNames(tree.path(looked));
        QStringList kept = before;
        if (removed) {
            kept.removeAll(ours);
            kept.removeAll(oursToo);
        }
        after.sort();
        kept.sort();
        QCOMPARE(after, kept);
        for (const QString& name : stay)
            QVERIFY2(after.contains(name) || looked != QLatin1String("d"), qPrintable(name));
        if (change == QLatin1String("renamed"))
            QCOMPARE(tree.read(QStringLiteral("d/") + ours), QByteArray("the user's own"));
        if (change == QLatin1String("mount"))
            QCOMPARE(tree.read(QStringLiteral("other/") + ours), QByteArray("the other folder's"));
    }

    void withoutAFolderNothingIsRecorded()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("item"), "x"));
        LeftoverJournal::Entry entry = LeftoverJournal::record(tree.path(QStringLiteral("item")));
        QVERIFY(!entry.isRecorded());
        QVERIFY(!entry.made());
        const Path folder = Path::fromString(tree.root(), true);
        QCOMPARE(LeftoverJournal::filePattern(folder, QStringLiteral(".ombrix-copy-")), QStringLiteral(".ombrix-copy-{}"));
    }
};

OB_TEST_MAIN(TestLeftoverJournal)
#include "tst_leftoverjournal.moc"
