#include "core/paths/leftoverjournal.h"

#include "temptree.h"
#include "testmain.h"

#include <QFile>

#include <cstdio>
#include <memory>

using OB::LeftoverJournal;
using OB::Path;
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

    void withoutAFolderNothingIsRecorded()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("item"), "x"));
        LeftoverJournal::Entry entry = LeftoverJournal::record(tree.path(QStringLiteral("item")));
        QVERIFY(!entry.isRecorded());
        QVERIFY(!entry.made());
    }
};

OB_TEST_MAIN(TestLeftoverJournal)
#include "tst_leftoverjournal.moc"
