/*
 * Checks what the leftover journal's clean-up removes, restores, names or leaves alone after a run
 * that did not finish its work. Typically a case builds a temporary tree, points the journal's
 * folder provider at an instance folder in it, records an item, a folder's file pattern or a
 * replacement, and then renames, links or mounts by hand until the tree looks as an interruption
 * would leave it. The clean-up then runs on that same instance folder, and both the outcome it
 * returns and the tree itself are compared with what is expected. The provider has to be set
 * before anything is recorded, and the recorded entry has to live past the clean-up, because an
 * entry that ends takes its record with it unless it was told to keep it.
 */
#include "core/paths/dirlock.h"
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"

#include "smallvolume.h"
#include "temptree.h"
#include "testmain.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

using OB::DirLock;
using OB::FileSystem;
using OB::LeftoverJournal;
using OB::Path;
using OB::Test::BindMount;
using OB::Test::TempTree;

namespace {

// Renames through the C library, so an existing file at the new name would be replaced without a
// word, while a folder with content there makes it fail. The callers wrap it in QVERIFY, so a
// state that could not be built ends the case before the clean-up runs.
bool renameItem(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}

// An instance's journal as it stands when the instance dies: the entries are
// alive while the clean-up of the next start reads them.
class TestLeftoverJournal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // returned early. The provider is shared by the whole process, so without this reset the next
    // case would start with a folder from a tree that belonged to the last one.
    void cleanup()
    {
        LeftoverJournal::setDirProvider(nullptr);
    }

    // The rows differ in what became of the item after it was recorded. Two results are told
    // apart: the clean-up removes the item, or it leaves it and names it in the outcome.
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
        // The item exists but the journal has no identity to compare it with, so it can't be told
        // from a user's file of that name: it stays and is named.
        QTest::newRow("made, identity never recorded") << "unrecorded" << false << true;
        QTest::newRow("never made") << "never" << false << false;
    }

    // Records one item under the name .part in the user's folder, brings it into the row's state
    // and runs the clean-up while the entry is still alive, as it would be had the run died there.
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
        // Hashed before the item is made, so a clean removal has to bring the folder back to
        // exactly this.
        const QByteArray userBefore = TempTree::treeHash(tree.path(QStringLiteral("user")));

        // A line feed is a legal character in a file name here; the record has to give the whole
        // name back and not just the part before the break.
        const QString name = what == QLatin1String("newline") ? QStringLiteral(".part\nof it") : QStringLiteral(".part");
        const QString item = tree.path(QStringLiteral("user/") + name);
        // Recorded before the item exists, which is what lets the "never made" row have a record
        // without an item.
        LeftoverJournal::Entry entry = LeftoverJournal::record(item);
        QVERIFY(entry.isRecorded());
        if (what == QLatin1String("folder")) {
            // Making the inner file makes the parents too, so the recorded item .part is itself a
            // folder with content.
            QVERIFY(tree.makeFile(QStringLiteral("user/.part/inner/file"), "partial"));
        } else if (what != QLatin1String("never")) {
            QVERIFY(tree.makeFile(QStringLiteral("user/") + name, "partial"));
        }
        // Called once the item is there, as its identity can't be taken earlier. The "unrecorded"
        // row skips it on purpose, and the "never" row has nothing to identify.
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
        // Taken after the state is set up: in the "renamed" and "never" rows nothing has the
        // item's name any more, so its absence afterwards must not be read as a removal.
        const bool existedBefore = tree.exists(QStringLiteral("user/") + name);

        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUp(Path::fromString(instance, true));

        QCOMPARE(outcome.removed, removed ? QStringList{item} : QStringList());
        QCOMPARE(outcome.left, named ? QStringList{item} : QStringList());
        // The name is still taken afterwards just when it was taken before and no removal is
        // expected. For "replaced" that is true and true, so the new file must be there; for
        // "renamed" it is false from the start.
        QCOMPARE(tree.exists(QStringLiteral("user/") + name), existedBefore && !removed);
        QCOMPARE(tree.read(QStringLiteral("user/keep")), QByteArray("the user's"));
        if (what == QLatin1String("renamed"))
            QCOMPARE(tree.read(QStringLiteral("user/final")), QByteArray("partial"));
        if (what == QLatin1String("replaced"))
            QCOMPARE(tree.read(QStringLiteral("user/.part")), QByteArray("the user's own"));
        if (removed)
            QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("user"))), userBefore);
    }

    // An entry that ends in the normal way takes its record along, so a finished item is no longer
    // the clean-up's concern, even though it was marked as made.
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
            // Moving hands the record over: the source no longer counts as recorded, so the record
            // is dropped once, when the entry that took it over ends.
            LeftoverJournal::Entry moved = std::move(entry);
            QVERIFY(!entry.isRecorded());
            QVERIFY(moved.isRecorded());
        }
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("instance/") + LeftoverJournal::dirName())),
                 QStringList());
        // With no record left the clean-up has nothing to act on, and the finished file keeps its
        // content.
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

    // Fills a folder with files that match the pattern and files that nearly do, changes what
    // stands at the folder's path, and checks that matching files go in the unchanged case alone.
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

        // The pattern is the given stem, a part the journal adds, and then -{} as the place for
        // the digits. The added part is what tells this run's files from those of another run with
        // the same stem.
        const QString pattern = LeftoverJournal::filePattern(folder, QStringLiteral(".ombrix-copy-"));
        QVERIFY2(pattern.startsWith(QLatin1String(".ombrix-copy-")) && pattern.endsWith(QLatin1String("-{}")),
                 qPrintable(pattern));
        // Asked again, the folder is not recorded again.
        QCOMPARE(LeftoverJournal::filePattern(folder, QStringLiteral(".ombrix-copy-")), pattern);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("instance/") + LeftoverJournal::dirName())).size(), 1);
        // Two names as a copy would have filled them in: the {} becomes 123456 in one and 654321
        // in the other, and the rest stays as the journal gave it.
        const QString ours = QString(pattern).replace(QLatin1String("{}"), QLatin1String("123456"));
        const QString oursToo = QString(pattern).replace(QLatin1String("{}"), QLatin1String("654321"));
        // Near misses: the first has another run's mark in the middle, the second has no mark at
        // all, and the third is the user's file made above.
        const QStringList stay{QStringLiteral(".ombrix-copy-zzzzzzzz-000001"), QStringLiteral(".ombrix-copy-000002"),
                               QStringLiteral("keep")};
        for (const QString& name : {ours, oursToo, stay.at(0), stay.at(1)})
            QVERIFY(tree.makeFile(QStringLiteral("d/") + name, "partial"));
        // This link and the folder made next have names that fit the pattern, so the name alone
        // must not be enough: the comparison of the folder's names further down fails if either
        // goes.
        QVERIFY(tree.makeSymlink(QStringLiteral("d/") + QString(pattern).replace(QLatin1String("{}"), QLatin1String("1")),
                                 QStringLiteral("keep")));
        QVERIFY(tree.makeFile(QStringLiteral("d/") + QString(pattern).replace(QLatin1String("{}"), QLatin1String("2"))
                                  + QStringLiteral("/inner"),
                              "a folder's"));

        // What stands at the folder's path when the next start looks.
        std::unique_ptr<BindMount> mount;
        // In both rows the recorded folder lives on as "old". The path d then leads either to a
        // new folder that holds a file with a matching name, or through a link back to the
        // recorded folder itself.
        if (change == QLatin1String("renamed") || change == QLatin1String("link")) {
            QCOMPARE(std::rename(QFile::encodeName(tree.path(QStringLiteral("d"))).constData(),
                                 QFile::encodeName(tree.path(QStringLiteral("old"))).constData()),
                     0);
            if (change == QLatin1String("link"))
                QVERIFY(tree.makeSymlink(QStringLiteral("d"), QStringLiteral("old")));
            else
                QVERIFY(tree.makeFile(QStringLiteral("d/") + ours, "the user's own"));
        } else if (change == QLatin1String("mount")) {
            // The mounted folder holds a matching name as well, so a clean-up that trusted the
            // path would delete a file from the wrong folder.
            QVERIFY(tree.makeFile(QStringLiteral("other/") + ours, "the other folder's"));
            mount = std::make_unique<BindMount>(tree.path(QStringLiteral("other")), tree.path(QStringLiteral("d")));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
        }
        // Picks the folder whose names must not change unexpectedly: d itself when nothing was
        // changed, the mounted folder in the mount row, and the recorded folder under its new name
        // in the other two.
        const QString looked = change.isEmpty() ? QStringLiteral("d") : change == QLatin1String("mount") ? QStringLiteral("other") : QStringLiteral("old");
        const QStringList before = TempTree::entryNames(tree.path(looked));

        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUp(Path::fromString(instance, true));
        // The mount is let go before the checks, so that they read the tree's own folders again.
        mount.reset();

        QStringList expected;
        if (removed)
            expected = QStringList{tree.path(QStringLiteral("d/") + ours), tree.path(QStringLiteral("d/") + oursToo)};
        QStringList got = outcome.removed;
        // Both lists are sorted because the order in which the files of one folder are removed is
        // not part of what is checked.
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
        // Applies to the unchanged row, where the folder looked at is d. In the other rows the
        // condition holds by its second half, and the comparison of all names above does the work.
        for (const QString& name : stay)
            QVERIFY2(after.contains(name) || looked != QLatin1String("d"), qPrintable(name));
        if (change == QLatin1String("renamed"))
            QCOMPARE(tree.read(QStringLiteral("d/") + ours), QByteArray("the user's own"));
        if (change == QLatin1String("mount"))
            QCOMPARE(tree.read(QStringLiteral("other/") + ours), QByteArray("the other folder's"));
    }

    // A file system gives the inode of a deleted folder to the next folder
    // made: that one is another folder, whose temporary files are recorded
    // again, so that the next start finds them there.
    void folderWithADeletedFoldersInodeIsRecordedAgain()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance")));
        const QString instance = tree.path(QStringLiteral("instance"));
        LeftoverJournal::setDirProvider([instance] { return Path::fromString(instance, true); });
        const QString stem = QStringLiteral(".ombrix-copy-");

        QVERIFY(tree.makeDir(QStringLiteral("first")));
        // Kept from before the folder is deleted, since afterwards there is nothing left to ask.
        const FileSystem::Identity first = FileSystem::identity(tree.path(QStringLiteral("first")));
        QVERIFY(!LeftoverJournal::filePattern(Path::fromString(tree.path(QStringLiteral("first")), true), stem).isEmpty());
        QVERIFY(QDir().rmdir(tree.path(QStringLiteral("first"))));
        QString second;
        // Folders that got another identity are left standing, so their inodes stay in use and the
        // next attempt is given a different one. After 50 attempts without a match the case is
        // skipped.
        for (int attempt = 0; attempt < 50 && second.isEmpty(); ++attempt) {
            const QString candidate = tree.path(QStringLiteral("second-%1").arg(attempt));
            QVERIFY(QDir().mkdir(candidate));
            if (FileSystem::identity(candidate) == first)
                second = candidate;
        }
        if (second.isEmpty())
            QSKIP("This file system gives no deleted folder's inode out again.");

        const QString pattern = LeftoverJournal::filePattern(Path::fromString(second, true), stem);
        // One record for the deleted folder and one for the new one. Had the equal identity been
        // taken for the same folder, there would be a single record, with the path of the folder
        // that is gone.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("instance/") + LeftoverJournal::dirName())).size(), 2);
        const QString partial = second + QLatin1Char('/') + QString(pattern).replace(QLatin1String("{}"), QLatin1String("000001"));
        QFile file(partial);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("partial") == 7);
        file.close();

        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUp(Path::fromString(instance, true));
        // The partial file is found through the second record, and the folder that held it stays,
        // now empty.
        QCOMPARE(outcome.removed, QStringList{partial});
        QCOMPARE(TempTree::entryNames(second), QStringList());
    }

    // A replacement that did not end. Until its old item was checked, each
    // item gets its name back, the old one whole under the target's and the
    // new one under its own, and the notice says so; from then on the old
    // item goes once the new one has the target's name, from wherever it is.
    // Where a name is taken the old item is named where it is, and nothing
    // is removed. Whatever took one of the names since is the user's and
    // stays.
    void unfinishedReplacementLosesNothing_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("outcome");  // "removed aside", "removed replacing", "restored", "kept aside" or "none"

        // Nine states, each with and without the old item checked, make 18 rows, and the one after
        // the loop makes 19.
        for (bool checked : {false, true}) {
            const char* step = checked ? "checked" : "not checked";
            // Adds one row and picks its expected outcome by the step: "aside" expects "restored"
            // when not checked and "kept aside" when checked.
            const auto row = [&](const char* state, const char* unchecked, const char* whenChecked) {
                QTest::addRow("%s, %s", state, step) << QString::fromLatin1(state) << checked
                                                     << QString::fromLatin1(checked ? whenChecked : unchecked);
            };
            row("not begun", "none", "none");
            row("aside", "restored", "kept aside");
            row("aside, the user's item", "kept aside", "kept aside");
            row("aside, a link", "kept aside", "kept aside");
            row("in place", "restored", "removed aside");
            row("swapped", "restored", "removed replacing");
            row("in place, aside taken", "none", "none");
            row("in place, mount", "none", "none");
            row("done", "none", "none");
        }
        // Only a checked old item is deleted.
        QTest::newRow("in place, partly deleted, checked") << "in place, partly deleted" << true << "removed aside";
    }

    // Three names take part: the target with the old item, .new with the new one, and .aside,
    // where the old item waits. The renames of a replacement are done by hand up to the row's
    // state, then the clean-up has to settle it.
    void unfinishedReplacementLosesNothing()
    {
        QFETCH(QString, state);
        QFETCH(bool, checked);
        QFETCH(QString, outcome);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance")));
        const QString instance = tree.path(QStringLiteral("instance"));
        LeftoverJournal::setDirProvider([instance] { return Path::fromString(instance, true); });
        QVERIFY(tree.makeFile(QStringLiteral("t/report/a.txt"), "old a"));
        QVERIFY(tree.makeFile(QStringLiteral("t/report/2026/ch1.txt"), "old chapter"));
        QVERIFY(tree.makeFile(QStringLiteral("t/.new/a.txt"), "new a"));
        QVERIFY(tree.makeFile(QStringLiteral("other/kept"), "another folder"));
        const QString target = tree.path(QStringLiteral("t/report"));
        const QString replacing = tree.path(QStringLiteral("t/.new"));
        const QString aside = tree.path(QStringLiteral("t/.aside"));
        // Both hashes are taken while each item is under its own name, so they identify the old
        // and the new item wherever they end up.
        const QByteArray oldTree = TempTree::treeHash(target);
        const QByteArray newTree = TempTree::treeHash(replacing);
        LeftoverJournal::Entry entry = LeftoverJournal::recordReplacement(Path::fromString(target, true),
                                                                          Path::fromString(replacing, true),
                                                                          Path::fromString(aside, true));
        QVERIFY(entry.isRecorded());
        // Marked before any rename, so the same steps below build the state for both kinds of row
        // and the mark is the one difference between them.
        if (checked)
            QVERIFY(entry.oldItemChecked());

        std::unique_ptr<BindMount> mount;
        // The prefixes cover three "aside" states and four "in place" ones: in all of them, and in
        // "done", the old item has left the target's name.
        if (state.startsWith(QLatin1String("aside")) || state.startsWith(QLatin1String("in place")) || state == QLatin1String("done"))
            QVERIFY(renameItem(target, aside));
        if (state == QLatin1String("aside, the user's item")) {
            QVERIFY(tree.makeFile(QStringLiteral("t/report/mine"), "the user's own"));
        } else if (state == QLatin1String("aside, a link")) {
            // The new item moves to .new2 and the target's name becomes a link to it. Followed,
            // the path would show the new item, yet what has the name is a link, so the old item
            // must be kept.
            QVERIFY(renameItem(replacing, tree.path(QStringLiteral("t/.new2"))));
            QVERIFY(tree.makeSymlink(QStringLiteral("t/report"), QStringLiteral(".new2")));
        } else if (state.startsWith(QLatin1String("in place")) || state == QLatin1String("done")) {
            QVERIFY(renameItem(replacing, target));
        } else if (state == QLatin1String("swapped")) {
            // Three renames through a spare name end as an exchange would: the new item at the
            // target and the old one under .new.
            QVERIFY(renameItem(target, tree.path(QStringLiteral("t/.swap"))));
            QVERIFY(renameItem(replacing, target));
            QVERIFY(renameItem(tree.path(QStringLiteral("t/.swap")), replacing));
        }
        if (state == QLatin1String("in place, partly deleted"))
            QVERIFY(QDir(aside + QStringLiteral("/2026")).removeRecursively());
        if (state == QLatin1String("in place, aside taken")) {
            // The old item is now at t/old, a name the record doesn't hold, and a folder of the
            // user's has the aside name. Neither may be touched.
            QVERIFY(renameItem(aside, tree.path(QStringLiteral("t/old"))));
            QVERIFY(tree.makeFile(QStringLiteral("t/.aside/mine"), "the user's own"));
        }
        if (state == QLatin1String("in place, mount")) {
            // The mount hides the old item: what the aside path shows is the other folder, which
            // must not be emptied in its place.
            mount = std::make_unique<BindMount>(tree.path(QStringLiteral("other")), aside);
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
        }
        if (state == QLatin1String("done"))
            QVERIFY(QDir(aside).removeRecursively());
        const QByteArray otherBefore = TempTree::treeHash(tree.path(QStringLiteral("other")));
        // The names and hashes of the built state, taken last before the clean-up, are what the
        // rows without a restoration are compared with.
        QStringList before = TempTree::entryNames(tree.path(QStringLiteral("t")));
        const QByteArray inTheWay = state == QLatin1String("in place, aside taken") ? TempTree::treeHash(aside) : QByteArray();
        const QByteArray atTarget = TempTree::treeHash(target);

        const LeftoverJournal::Outcome settled = LeftoverJournal::cleanUp(Path::fromString(instance, true));
        // Once the mount is let go, the aside path shows the old item again, which the check of
        // its hash below relies on.
        mount.reset();

        // The old item is deleted from where it was: .aside after two renames, .new after an
        // exchange.
        const QString gone = outcome == QLatin1String("removed aside") ? aside
            : outcome == QLatin1String("removed replacing")            ? replacing
                                                                       : QString();
        QCOMPARE(settled.removed, gone.isEmpty() ? QStringList() : QStringList{gone});
        QCOMPARE(settled.left, QStringList());
        QCOMPARE(settled.restored, outcome == QLatin1String("restored") ? QStringList{target} : QStringList());
        QCOMPARE(settled.keptAside, outcome == QLatin1String("kept aside") ? QStringList{aside} : QStringList());
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("other"))), otherBefore);
        // For "in place, not checked" this means two renames back: the new item from report to
        // .new, then the old one from .aside to report. The names then differ from the list taken
        // before, so these rows are checked here and return.
        if (outcome == QLatin1String("restored") || state == QLatin1String("not begun")) {
            // Each item whole under its own name.
            QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), (QStringList{".new", "report"}));
            QCOMPARE(TempTree::treeHash(target), oldTree);
            QCOMPARE(TempTree::treeHash(replacing), newTree);
            return;
        }
        // Takes the last part of the path, such as .aside, because the list holds bare names. One
        // name may be missing afterwards and no other.
        if (!gone.isEmpty())
            before.removeAll(gone.section(QLatin1Char('/'), -1));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), before);
        QCOMPARE(TempTree::treeHash(target), atTarget);
        // The old item whole wherever it is kept; the new one whole at the name.
        if (outcome == QLatin1String("kept aside") || state == QLatin1String("in place, mount"))
            QCOMPARE(TempTree::treeHash(aside), oldTree);
        if (state.startsWith(QLatin1String("in place")) || state == QLatin1String("swapped"))
            QCOMPARE(TempTree::treeHash(target), newTree);
        if (state == QLatin1String("in place, aside taken")) {
            QCOMPARE(TempTree::treeHash(aside), inTheWay);
            QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("t/old"))), oldTree);
        }
    }

    // At a start the journals of ended runs are settled and their folders
    // go; a run that still holds its lock, and a folder being made, stay.
    void onlyEndedRunsAreSettled()
    {
        // Builds three run folders with one recorded item each: one ended, one whose lock this
        // case holds until it returns, and one whose name starts with a dot.
        TempTree tree;
        const QString runs = tree.path(QStringLiteral("runs"));
        QVERIFY(tree.makeDir(QStringLiteral("runs/ended")));
        QVERIFY(tree.makeDir(QStringLiteral("runs/alive")));
        QVERIFY(tree.makeDir(QStringLiteral("runs/.being-made")));
        DirLock alive(Path::fromString(tree.path(QStringLiteral("runs/alive")), true));
        QVERIFY(alive.tryLock());
        QStringList items;
        for (const QString& run : {QStringLiteral("ended"), QStringLiteral("alive"), QStringLiteral(".being-made")}) {
            const QString folder = runs + QLatin1Char('/') + run;
            LeftoverJournal::setDirProvider([folder] { return Path::fromString(folder, true); });
            const QString item = tree.path(QStringLiteral("user/.part-") + run);
            QVERIFY(tree.makeFile(QStringLiteral("user/.part-") + run, "partial"));
            LeftoverJournal::Entry entry = LeftoverJournal::record(item);
            QVERIFY(entry.made());
            // The entry ends with each turn of the loop, which would drop its record. Keeping it
            // leaves the record behind, as a run that died would.
            entry.keep();
            items << item;
        }
        LeftoverJournal::setDirProvider(nullptr);

        // Given the folder that holds the runs, not a single instance. The item of the ended run
        // goes together with its run folder, while .being-made stays although nothing here locks
        // it.
        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUpEndedRuns(Path::fromString(runs, true));
        QCOMPARE(outcome.removed, QStringList{items.at(0)});
        QCOMPARE(outcome.left, QStringList());
        QCOMPARE(TempTree::entryNames(runs), (QStringList{QStringLiteral(".being-made"), QStringLiteral("alive")}));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("user"))),
                 (QStringList{QStringLiteral(".part-.being-made"), QStringLiteral(".part-alive")}));
    }

    // No provider is set in this case, so there is nowhere to write a record. Recording fails
    // quietly and the entry refuses to be marked as made, but the caller can go on.
    void withoutAFolderNothingIsRecorded()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("item"), "x"));
        LeftoverJournal::Entry entry = LeftoverJournal::record(tree.path(QStringLiteral("item")));
        QVERIFY(!entry.isRecorded());
        QVERIFY(!entry.made());
        const Path folder = Path::fromString(tree.root(), true);
        // The pattern is still usable, the stem with {} right after it, but it has no mark of the
        // run in it.
        QCOMPARE(LeftoverJournal::filePattern(folder, QStringLiteral(".ombrix-copy-")), QStringLiteral(".ombrix-copy-{}"));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so moc's output for
// it has to be included here, after the class.
OB_TEST_MAIN(TestLeftoverJournal)
#include "tst_leftoverjournal.moc"
