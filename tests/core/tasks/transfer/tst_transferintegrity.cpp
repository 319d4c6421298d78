/*
 * Runs whole transfer and delete tasks against real temporary trees, archives and mounts, and
 * checks that no entry, file or folder is lost on the way. The archive and disk cases are data: a
 * Case builds its world in a Fixture, makes the task, scripts the answers to its questions and
 * says what must hold afterwards. One test slot drives them, taking digests after the build and
 * before the task, and comparing them once the task has ended. Two further slots build their own
 * trees, one for folders with a volume mounted on or in them, one for links that meet what they
 * lead to.
 */
#include "core/paths/filesystem.h"
#include "core/paths/passwordmasking.h"
#include "core/paths/texts.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/deleteitemstask.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "archivertesthelpers.h"
#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "transfertesting.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <unistd.h>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Type = TransferItemsTask::Type;

using OB::Test::dirPath;

namespace {

// What one case works on. Every tree named here is compared before and after.
struct Fixture
{
    // Declared first and so destroyed last: the mounts below are gone before the tree is removed.
    TempTree tree;
    QString source;   // local folder the items come from
    // A build may point this at a mounted volume instead of the tree's own "dst"; the digest taken
    // later follows it.
    QString target;   // local folder they go to
    QString archive;  // archive compared by its entries and their data
    // Stays empty in cases without a second archive. Its digest is then empty both before and
    // after, so comparing it is harmless.
    QString other;    // a second archive, compared the same way
    std::unique_ptr<SmallVolume> volume;
    std::unique_ptr<BindMount> bind;
    // Set by the build step when a mount is refused; the test slot looks at it right after the
    // build and skips the row.
    QString skip;     // why the case cannot run here
    // The test slot picks the path before the build, the stopping script creates the file, and the
    // wait loop polls for it.
    QString marker;   // made by the archiver when it stops to be aborted
    int passwordQuestions = 0;
};

// One whole task: what it starts from, how its questions are answered, what
// happens while it runs, and what must hold afterwards.
struct Case
{
    // Runs once "src" and "dst" exist and the default paths are set, but before the digests, so it
    // may still redirect target, archive and other.
    std::function<void(Fixture&)> build;
    // Called after the digests are taken, so it has to leave the trees alone and just make the
    // task.
    std::function<AbstractTask*(Fixture&)> task;
    // Optional. What it scripts with expect() has to be used up by the end, while answerAlways()
    // may go unasked.
    std::function<void(Fixture&, IssueAnswerer&)> answer;
    // The archiver stops at this rename run until the task is aborted (0: never).
    int abortAtRename = 0;
    // The keep flags ask for equal digests before and after. They stay false where the task is
    // meant to change that place, or where the case itself removes a source midway.
    bool keepSource = false;
    bool keepTarget = false;
    bool keepArchive = false;
    bool keepOther = false;
    // False for a task that is refused or aborted: its last status must then be something other
    // than Finished.
    bool finishes = true;
    // An exact count, save that a negative value asks for at least one failure. That suits cases
    // where the number depends on how the work is split up.
    qint64 failed = 0;   // -1: some
    // Compared exactly in each case, so an item that should count as failed can't pass as skipped.
    qint64 skipped = 0;
    // Optional, and run after the digests are compared but before the status and the counts are.
    std::function<void(Fixture&)> check;
};

const QByteArray zipPassword = "s3cret";

// The seed is fixed and the data is written as 32-bit words: 3 MiB, the size that must not fit, is
// 786432 of them.
QByteArray seededBytes(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(11);
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    return data;
}

Path archiveRoot(const QString& archive)
{
    return Path::archiveRoot(Path(archive));
}

// Items inside an archive as a listing gives them.
PathInfos archivedItems(const QString& archive, const QStringList& relatives)
{
    // Builds the items without reading the archive, so a case can name entries exactly as they are
    // stored, odd spaces and quotes included.
    PathInfos items;
    for (const QString& relative : relatives) {
        const Path path = archiveRoot(archive).child(RelativePath(relative));
        // Size and time are the same for each item; the mode tells a folder (040755) from a
        // regular file (0100644) by its type bits.
        items.append(PathInfo(path, 1, 1700000000, path.isDir() ? 040755 : 0100644));
    }
    return items;
}

// Files with their own names as content, below `dir` of the tree.
void makeFiles(const TempTree& tree, const QString& dir, const QStringList& names)
{
    // A file that holds its own name shows where it came from after a move, and a mix-up with a
    // look-alike shows up in its data.
    for (const QString& name : names)
        tree.makeFile(dir + QLatin1Char('/') + name, name.toUtf8());
}

// An archive of files that hold `content`, made with the real archiver.
bool makeArchiveOf(const TempTree& tree, const QString& archive, const QStringList& names, const QByteArray& content,
                   const QStringList& switches = {})
{
    // Named after the archive, so that two archives made in one tree don't share a folder: "a.7z"
    // is packed from "scratch-a.7z".
    const QString scratch = QStringLiteral("scratch-") + QFileInfo(archive).fileName();
    for (const QString& name : names) {
        // A null content means that each file holds its own name; an empty but non-null one would
        // make empty files.
        if (!tree.makeFile(scratch + QLatin1Char('/') + name, content.isNull() ? name.toUtf8() : content))
            return false;
    }
    // Run from the scratch folder, so that "docs/old" is stored under just that path. The -spd
    // switch turns off wildcard matching and has the names taken literally.
    const bool made = runArchiver(QStringList{QStringLiteral("a"), QStringLiteral("-spd")} + switches
                                      + QStringList{archive} + names,
                                  tree.path(scratch))
        == 0;
    // The removal stands first in the condition, so the scratch folder goes even when the archiver
    // failed.
    return FileSystem::forceDeleteDir(tree.path(scratch)) && made;
}

// The records of an archive that matter for its content, in order, names
// exactly as stored.
QByteArray archiveDigest(const QString& archive)
{
    QByteArray output;
    // A listing that fails gives a fixed text that no real listing gives, so an archive that was
    // readable before and is broken afterwards differs.
    if (runArchiver({QStringLiteral("l"), QStringLiteral("-slt"), archive}, QString(), &output) != 0)
        return "<listing failed>";
    QByteArrayList kept;
    // The part before the dashed line describes the archive itself, with a "Path = " of its own;
    // cutting it off leaves the records of the entries.
    for (const QByteArray& line : output.mid(output.indexOf("\n----------\n")).split('\n')) {
        // Times and packed sizes are left out on purpose of the comparison: an archive may be
        // rewritten as long as names, sizes, checksums and encryption stay the same.
        if (line.startsWith("Path = ") || line.startsWith("Size = ") || line.startsWith("CRC = ")
            || line.startsWith("Encrypted = "))
            kept.append(line);
    }
    return kept.join('\n');
}

// Sorted, because the order of entries in an archive depends on how it was updated. Expected lists
// in the cases have to be written in the same order.
QStringList storedPaths(const QString& archive)
{
    QByteArray output;
    runArchiver({QStringLiteral("l"), QStringLiteral("-slt"), archive}, QString(), &output);
    QStringList paths;
    for (const QByteArray& line : output.mid(output.indexOf("\n----------\n")).split('\n')) {
        // Cuts exactly the seven characters of "Path = " and trims nothing: the line for " x" has
        // two spaces after the equals sign, and one of them belongs to the name.
        if (line.startsWith("Path = "))
            paths.append(QString::fromUtf8(line.mid(7)));
    }
    paths.sort();
    return paths;
}

// Extracts one entry to the standard output and returns what came. The exit code isn't looked at:
// a failed run shows as data that differs from what the case expects.
QByteArray storedData(const QString& archive, const QString& name, const QByteArray& password = QByteArray())
{
    QByteArray output;
    // A password is passed even when the caller gives none, because 7-Zip would otherwise stop and
    // ask for one on meeting an encrypted entry.
    runArchiver({QStringLiteral("e"), QStringLiteral("-so"), QStringLiteral("-spd"),
                 QStringLiteral("-p") + QString::fromUtf8(password.isEmpty() ? "-" : password), archive, name},
                QString(), &output);
    return output;
}

// Reads the flag from the entry's own record in the listing; a name that isn't there gives false.
bool storedEncrypted(const QString& archive, const QString& name)
{
    QByteArray output;
    runArchiver({QStringLiteral("l"), QStringLiteral("-slt"), archive}, QString(), &output);
    // The line breaks on both sides make the whole line match, so "x" finds neither " x" nor
    // "x.txt".
    const qsizetype at = output.indexOf("\nPath = " + name.toUtf8() + '\n');
    const qsizetype field = at < 0 ? -1 : output.indexOf("\nEncrypted = ", at);
    // Both searches start at the entry, so they meet at the same place only if its own flag is
    // "+". With "-" at 100 and the next entry's "+" at 200, the results are 100 and 200, which
    // gives false.
    return field >= 0 && output.indexOf("\nEncrypted = +\n", at) == field;
}

// One digest for both kinds of place: a folder is hashed as a tree, anything else is listed as an
// archive. A case without an archive still gets a digest, the text for a failed listing, which is
// compared only under keepArchive.
QByteArray digestOf(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QFileInfo(path).isDir() ? TempTree::treeHash(path) : archiveDigest(path);
}

// --- Cases ---

// Names that 7-Zip's list file would trim or unquote, beside the names that
// trimming and unquoting would give.
const QStringList awkward{QStringLiteral(" x"), QStringLiteral("\"q\""), QStringLiteral("y "),
                          QStringLiteral("'s'")};
// What is left of " x", "\"q\"" and "y " after trimming or unquoting. "'s'" has no partner here,
// so "s" in a listing would be an error by itself.
const QStringList lookAlikes{QStringLiteral("x"), QStringLiteral("q"), QStringLiteral("y")};

// Moves the awkward files in beside the look-alikes. A name mangled on the way would either
// overwrite a look-alike or leave its source behind, and the check looks for both.
Case awkwardNamesIntoArchive()
{
    Case c;
    c.build = [](Fixture& f) {
        makeFiles(f.tree, QStringLiteral("src"), awkward);
        // The shared content differs from all the file names, so an overwritten look-alike is seen
        // in its data even if the list of paths is right.
        makeArchiveOf(f.tree, f.archive, lookAlikes, "look-alike");
    };
    c.task = [](Fixture& f) {
        QStringList paths;
        for (const QString& name : awkward)
            paths.append(f.source + QLatin1Char('/') + name);
        return new TransferItemsTask(Type::Move, Path(), selection(paths), QString(), archiveRoot(f.archive), false);
    };
    c.check = [](Fixture& f) {
        // Four awkward names and three look-alikes: seven entries, with none merged into another.
        // Sorted here because storedPaths() sorts too.
        QStringList expected = awkward + lookAlikes;
        expected.sort();
        QCOMPARE(storedPaths(f.archive), expected);
        for (const QString& name : awkward)
            QCOMPARE(storedData(f.archive, name), name.toUtf8());
        for (const QString& name : lookAlikes)
            QCOMPARE(storedData(f.archive, name), QByteArray("look-alike"));
        // A move has to take the sources away as well, and an empty folder shows that each file
        // was found under its exact name.
        QCOMPARE(TempTree::entryNames(f.source), QStringList());
    };
    return c;
}

// An archive holding the awkward names and their look-alikes.
void buildAwkwardArchive(Fixture& f)
{
    // Made in two runs because the contents differ: the look-alikes share one text, while the
    // awkward entries hold their own names. The second run adds to the archive the first one made.
    makeArchiveOf(f.tree, f.archive, lookAlikes, "look-alike");
    QStringList names = awkward;
    // Leaves three awkward names, the ones with a look-alike, so the finished archive holds six
    // entries.
    names.removeOne(QStringLiteral("'s'"));
    for (const QString& name : names)
        f.tree.makeFile(QStringLiteral("scratch/") + name, name.toUtf8());
    runArchiver(QStringList{QStringLiteral("a"), QStringLiteral("-spd"), f.archive} + names, f.tree.path("scratch"));
    FileSystem::forceDeleteDir(f.tree.path("scratch"));
}

// Deletes " x" and "\"q\"" out of the six entries. Were the names trimmed or unquoted, "x" and "q"
// would go in their place.
Case awkwardEntriesDeleted()
{
    Case c;
    c.build = buildAwkwardArchive;
    c.task = [](Fixture& f) {
        return new DeleteItemsTask({archiveRoot(f.archive).childFile(QStringLiteral(" x")),
                                    archiveRoot(f.archive).childFile(QStringLiteral("\"q\""))},
                                   false);
    };
    c.check = [](Fixture& f) {
        // Four of six are left. "y " was not selected and stays beside "y".
        QCOMPARE(storedPaths(f.archive), (QStringList{"q", "x", "y", "y "}));
        QCOMPARE(storedData(f.archive, QStringLiteral("x")), QByteArray("look-alike"));
    };
    return c;
}

// Moves two entries into a folder of the same archive, which happens by renaming entries rather
// than by extracting: the number of entries stays at six.
Case awkwardEntriesMovedInArchive()
{
    Case c;
    c.build = buildAwkwardArchive;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Move, Path(), archivedItems(f.archive, {" x", "\"q\""}), QString(),
                                     archiveRoot(f.archive).childDir(QStringLiteral("sub")), false);
    };
    c.check = [](Fixture& f) {
        // In sorted order a space and a quote come before letters, hence "sub/ x" ahead of
        // "sub/\"q\"".
        QCOMPARE(storedPaths(f.archive), (QStringList{"q", "sub/ x", "sub/\"q\"", "x", "y", "y "}));
        QCOMPARE(storedData(f.archive, QStringLiteral("sub/ x")), QByteArray(" x"));
        QCOMPARE(storedData(f.archive, QStringLiteral("q")), QByteArray("look-alike"));
    };
    return c;
}

// Takes out just the awkward entries. A look-alike among the extracted files would mean that a
// name was matched loosely.
Case awkwardEntriesExtracted()
{
    Case c;
    c.build = buildAwkwardArchive;
    c.keepArchive = true;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Copy, Path(), archivedItems(f.archive, {" x", "\"q\"", "y "}), QString(),
                                     dirPath(f.target), false);
    };
    c.check = [](Fixture& f) {
        QCOMPARE(TempTree::entryNames(f.target), (QStringList{" x", "\"q\"", "y "}));
        QCOMPARE(f.tree.read(QStringLiteral("dst/ x")), QByteArray(" x"));
        QCOMPARE(f.tree.read(QStringLiteral("dst/\"q\"")), QByteArray("\"q\""));
    };
    return c;
}

// Copies between archives, where the names pass through an extraction and a compression, and
// either step could mangle them.
Case awkwardEntriesToOtherArchive()
{
    Case c;
    c.build = [](Fixture& f) {
        buildAwkwardArchive(f);
        f.other = f.tree.path("other.7z");
        // The text differs from that of the first archive's look-alikes, so the check can tell an
        // untouched "q" from one that was copied over it.
        makeArchiveOf(f.tree, f.other, lookAlikes, "other look-alike");
    };
    c.keepArchive = true;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Copy, Path(), archivedItems(f.archive, {" x", "\"q\""}), QString(),
                                     archiveRoot(f.other), false);
    };
    c.check = [](Fixture& f) {
        QCOMPARE(storedPaths(f.other), (QStringList{" x", "\"q\"", "q", "x", "y"}));
        QCOMPARE(storedData(f.other, QStringLiteral("\"q\"")), QByteArray("\"q\""));
        QCOMPARE(storedData(f.other, QStringLiteral("q")), QByteArray("other look-alike"));
    };
    return c;
}

// A source vanishes after planning; the compression fails and is undone, and
// a merged folder that the archive already held keeps its content.
Case rollbackKeepsMergedFolder()
{
    Case c;
    c.build = [](Fixture& f) {
        f.tree.makeFile(QStringLiteral("pack/docs/sub/keep"), "keep");
        // Packs the folder itself rather than a list of files, so the folders "docs" and
        // "docs/sub" get entries of their own.
        runArchiver({QStringLiteral("a"), f.archive, QStringLiteral("docs")}, f.tree.path("pack"));
        FileSystem::forceDeleteDir(f.tree.path("pack"));
        f.tree.makeFile(QStringLiteral("src/docs/a"), "a");
        // An empty folder that meets the archived "docs/sub". Undoing the compression by deleting
        // what it brought would take "docs/sub/keep" along, and the archive's digest would show
        // it.
        f.tree.makeDir(QStringLiteral("src/docs/sub"));
    };
    c.keepArchive = true;
    c.finishes = true;
    c.failed = -1;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Compress, Path(), selection({f.source + QStringLiteral("/docs")}),
                                     QString(), archiveRoot(f.archive), false);
    };
    c.answer = [](Fixture& f, IssueAnswerer& answerer) {
        answerer.expect(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Merge));
        // The question whether to run now or to queue comes between planning and work, which makes
        // it the moment to take a planned source away.
        answerer.expect(AbstractIssue::RunOrEnqueue, [&f](AbstractIssue*) {
            // The case itself changes the source folder here, which is why keepSource stays unset.
            QFile::remove(f.source + QStringLiteral("/docs/a"));
            return Reply::Answered;
        });
        answerer.answerAlways(AbstractIssue::TaskFailed, Answers::goOn());
    };
    return c;
}

// "Replace" of a folder inside an archive, then a source vanishes: the old
// folder is back in its place.
Case replaceArchivedFolderThenVanishedSource()
{
    Case c;
    c.build = [](Fixture& f) {
        // The null content makes each entry hold its own path, so the digest sees whether
        // "docs/old" came back with its own data.
        makeArchiveOf(f.tree, f.archive, {QStringLiteral("docs/old"), QStringLiteral("keep")}, QByteArray());
        f.tree.makeFile(QStringLiteral("src/docs/a"), "a");
        f.tree.makeFile(QStringLiteral("src/docs/b"), "b");
    };
    c.keepArchive = true;
    c.failed = -1;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Copy, Path(), selection({f.source + QStringLiteral("/docs")}), QString(),
                                     archiveRoot(f.archive), false);
    };
    c.answer = [](Fixture& f, IssueAnswerer& answerer) {
        answerer.expect(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Replace));
        answerer.expect(AbstractIssue::RunOrEnqueue, [&f](AbstractIssue*) {
            // Only one of the two new files vanishes. The other can still be packed, so there is
            // both a replaced folder to restore and a new entry to undo.
            QFile::remove(f.source + QStringLiteral("/docs/b"));
            return Reply::Answered;
        });
        answerer.answerAlways(AbstractIssue::TaskFailed, Answers::goOn());
    };
    return c;
}

// New entries first stand under the full paths of their sources; an entry of
// the archive that already stands there is kept.
Case entryAtStagingPathKept()
{
    Case c;
    c.build = [](Fixture& f) {
        f.tree.makeFile(QStringLiteral("src/f"), "mine");
        // With -spf2 the entry is stored under the file's full path without the root, which is
        // what RelativePath makes of the same path in the check.
        runArchiver({QStringLiteral("a"), QStringLiteral("-spf2"), f.archive, f.source + QStringLiteral("/f")},
                    QString());
        // Written again after packing, so the old entry holds "mine" and the one to be added holds
        // "new": the two can't be confused later.
        f.tree.makeFile(QStringLiteral("src/f"), "new");
    };
    c.keepSource = true;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Copy, Path(), selection({f.source + QStringLiteral("/f")}), QString(),
                                     archiveRoot(f.archive).childDir(QStringLiteral("dir")), false);
    };
    c.check = [](Fixture& f) {
        // Two things are checked: the new entry has left the staging path for "dir/f", and the old
        // entry stands at that path with its old data.
        const QString staged = RelativePath(f.source + QStringLiteral("/f")).toString();
        QCOMPARE(storedPaths(f.archive), (QStringList{"dir/f", staged}));
        QCOMPARE(storedData(f.archive, staged), QByteArray("mine"));
        QCOMPARE(storedData(f.archive, QStringLiteral("dir/f")), QByteArray("new"));
    };
    return c;
}

// "Replace" on a folder conflict to another drive. When the new folder does
// not fit, the old folder stays and a move keeps its sources.
Case replaceFolder(Type type, bool fits)
{
    Case c;
    c.build = [fits](Fixture& f) {
        // A volume of 1 MiB, a third of the 3 MiB file used when the new folder must not fit.
        f.volume = std::make_unique<SmallVolume>(1024 * 1024);
        // Without the right to mount, the build ends here with the reason and the test slot skips
        // the row.
        if (!f.volume->isMounted()) {
            f.skip = f.volume->reason();
            return;
        }
        // Points the target at the volume. The digest is taken after the build, so it covers the
        // old folder created just below.
        f.target = f.volume->root();
        QDir().mkpath(f.volume->path(QStringLiteral("d")));
        QFile old(f.volume->path(QStringLiteral("d/old")));
        if (old.open(QIODevice::WriteOnly))
            old.write("old");
        f.tree.makeFile(QStringLiteral("src/d/a"), "a");
        f.tree.makeFile(QStringLiteral("src/d/sub/b"), "b");
        f.tree.makeFile(QStringLiteral("src/d/z"), seededBytes(fits ? 10 : 3 * 1024 * 1024));
    };
    // The sources go in just one combination, a move that fits; a copy keeps them in any case, and
    // so does a move that ran out of space.
    c.keepSource = !fits || type == Type::Copy;
    c.keepTarget = !fits;
    c.failed = fits ? 0 : -1;
    // The detailed check is for success only. When the folder doesn't fit, equal digests of source
    // and target already say everything.
    if (fits) {
        c.check = [type](Fixture& f) {
            QCOMPARE(TempTree::entryNames(f.target), QStringList{"d"});
            // "old" is missing from the list: the folder was replaced, not merged.
            QCOMPARE(TempTree::entryNames(f.target + QStringLiteral("/d")), (QStringList{"a", "sub", "z"}));
            QCOMPARE(TempTree::entryNames(f.target + QStringLiteral("/d/sub")), QStringList{"b"});
            QCOMPARE(TempTree::entryNames(f.source), type == Type::Move ? QStringList() : QStringList{"d"});
        };
    }
    c.task = [type](Fixture& f) {
        return new TransferItemsTask(type, Path(), selection({f.source + QStringLiteral("/d")}), QString(),
                                     dirPath(f.target), false);
    };
    c.answer = [](Fixture&, IssueAnswerer& answerer) {
        answerer.expect(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Replace));
        answerer.answerAlways(AbstractIssue::YesNoQuestion, Answers::yes());
        // The copy that runs out of space is answered with Skip, yet the case expects failures and
        // no skipped items: giving up on an error counts as failed.
        answerer.answerAlways(AbstractIssue::Job, Answers::job(JobIssue::Skip));
    };
    return c;
}

// An archive whose data is encrypted and whose names are not.
void buildEncryptedZip(Fixture& f)
{
    // Replaces the default "a.7z". This has to happen in the build, since the digest and the task
    // read the path afterwards.
    f.archive = f.tree.path("enc.zip");
    makeArchiveOf(f.tree, f.archive, {QStringLiteral("old.txt")}, "old",
                  {QStringLiteral("-p") + QString::fromUtf8(zipPassword)});
    f.tree.makeFile(QStringLiteral("src/new.txt"), "new");
}

// Counts the questions, so that a case can tell the password was asked once.
void answerPassword(Fixture& f, IssueAnswerer& answerer, const QByteArray& password)
{
    // An empty password is handed on as an empty answer, which the declining case uses to turn the
    // question down.
    const IssueAnswerer::Answer give =
        Answers::maskedPassword(password.isEmpty() ? QByteArray() : PasswordMasking::obfuscatePassword(password));
    // The wrapper holds the fixture by reference, which works because the test slot declares the
    // fixture before the runner. The inner answer is copied, as this function has long returned
    // when the question comes.
    answerer.answerAlways(AbstractIssue::PasswordNeeded, [&f, give](AbstractIssue* issue) {
        ++f.passwordQuestions;
        return give(issue);
    });
}

// The new entry must be encrypted with the same password as the old one, or the archive would end
// up half open. Both are read back with it, and the password may be asked for once.
Case intoEncryptedZip(Type type)
{
    Case c;
    c.build = buildEncryptedZip;
    c.keepSource = type == Type::Copy;
    c.task = [type](Fixture& f) {
        return new TransferItemsTask(type, Path(), selection({f.source + QStringLiteral("/new.txt")}), QString(),
                                     archiveRoot(f.archive), false);
    };
    c.answer = [](Fixture& f, IssueAnswerer& answerer) { answerPassword(f, answerer, zipPassword); };
    c.check = [type](Fixture& f) {
        QCOMPARE(f.passwordQuestions, 1);
        QCOMPARE(storedPaths(f.archive), (QStringList{"new.txt", "old.txt"}));
        QVERIFY(storedEncrypted(f.archive, QStringLiteral("new.txt")));
        QCOMPARE(storedData(f.archive, QStringLiteral("new.txt"), zipPassword), QByteArray("new"));
        QCOMPARE(storedData(f.archive, QStringLiteral("old.txt"), zipPassword), QByteArray("old"));
        if (type == Type::Move)
            QVERIFY(!f.tree.exists(QStringLiteral("src/new.txt")));
    };
    return c;
}

// The data comes from a second, plain archive, so it has to be extracted first and packed with the
// password after that. The plain archive must stay as it was.
Case fromArchiveIntoEncryptedZip()
{
    Case c;
    c.build = [](Fixture& f) {
        buildEncryptedZip(f);
        f.other = f.tree.path("plain.7z");
        makeArchiveOf(f.tree, f.other, {QStringLiteral("new.txt")}, "new");
    };
    c.keepOther = true;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Copy, Path(), archivedItems(f.other, {"new.txt"}), QString(),
                                     archiveRoot(f.archive), false);
    };
    c.answer = [](Fixture& f, IssueAnswerer& answerer) { answerPassword(f, answerer, zipPassword); };
    c.check = [](Fixture& f) {
        QCOMPARE(f.passwordQuestions, 1);
        QVERIFY(storedEncrypted(f.archive, QStringLiteral("new.txt")));
        QCOMPARE(storedData(f.archive, QStringLiteral("new.txt"), zipPassword), QByteArray("new"));
    };
    return c;
}

// Declining the password gives up the item, not the task: it counts as one skipped, nothing
// failed, the status is Finished, and even a move leaves its source in place.
Case encryptedZipPasswordDeclined()
{
    Case c;
    c.build = buildEncryptedZip;
    c.keepSource = true;
    c.keepArchive = true;
    c.skipped = 1;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Move, Path(), selection({f.source + QStringLiteral("/new.txt")}), QString(),
                                     archiveRoot(f.archive), false);
    };
    c.answer = [](Fixture& f, IssueAnswerer& answerer) { answerPassword(f, answerer, QByteArray()); };
    c.check = [](Fixture& f) { QCOMPARE(f.passwordQuestions, 1); };
    return c;
}

// The target is the source itself under another path: refused like a move
// onto itself, and nothing changes.
Case ontoSameFile(Type type, bool throughMount)
{
    Case c;
    c.build = [throughMount](Fixture& f) {
        f.tree.makeFile(QStringLiteral("src/f"), "only copy");
        // Two ways to reach one file under two paths. The bind mount shows "src" at another place,
        // while the hard link gives the file a second name in "dst"; comparing path texts would
        // notice neither.
        if (throughMount) {
            f.bind = std::make_unique<BindMount>(f.source);
            if (!f.bind->isMounted())
                f.skip = f.bind->reason();
            f.target = f.bind->root();
        } else {
            f.tree.makeDir(QStringLiteral("dst"));
            ::link(QFile::encodeName(f.source + QStringLiteral("/f")).constData(),
                   QFile::encodeName(f.target + QStringLiteral("/f")).constData());
        }
    };
    c.keepSource = true;
    c.keepTarget = true;
    // Refused as a whole: the task doesn't finish, but no item counts as failed or skipped either.
    c.finishes = false;
    c.task = [type](Fixture& f) {
        return new TransferItemsTask(type, Path(), selection({f.source + QStringLiteral("/f")}), QString(),
                                     dirPath(f.target), false);
    };
    c.answer = [](Fixture&, IssueAnswerer& answerer) {
        // Scripted with expect(), so the case fails if the refusal isn't shown at all.
        answerer.expect(AbstractIssue::TaskFailed, Answers::goOn());
    };
    return c;
}

// A rename onto another name of the item (a hard link beside it) is refused
// like one onto itself: neither name goes.
Case renameOntoSameFile()
{
    // On POSIX systems, rename() between two hard links to one file reports success and does
    // nothing, so its result alone can't tell the caller that the two names are the same file.
    Case c;
    c.build = [](Fixture& f) {
        f.tree.makeFile(QStringLiteral("src/f"), "only copy");
        ::link(QFile::encodeName(f.source + QStringLiteral("/f")).constData(),
               QFile::encodeName(f.source + QStringLiteral("/g")).constData());
    };
    c.keepSource = true;
    c.finishes = false;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Rename, Path(), selection({f.source + QStringLiteral("/f")}),
                                     QStringLiteral("g"), Path(), false);
    };
    c.answer = [](Fixture&, IssueAnswerer& answerer) {
        answerer.expect(AbstractIssue::TaskFailed, Answers::goOn());
    };
    return c;
}

// The archiver is stopped while it renames; whatever run that was, the
// archive keeps all it held.
Case abortWhileRenaming(const QString& job, int renameRun)
{
    // The job is "compress", "archivetransfer" or, for any other text, a move inside the archive.
    // The runs are counted from 1, and the rows choose which one is stopped.
    Case c;
    c.abortAtRename = renameRun;
    c.keepSource = true;
    c.keepArchive = true;
    c.keepOther = true;
    // An abort leaves the task unfinished, but it isn't a failure: both counts stay at 0.
    c.finishes = false;
    c.failed = 0;
    c.build = [job](Fixture& f) {
        // Every entry holds its own name.
        makeArchiveOf(f.tree, f.archive, {QStringLiteral("dir/f"), QStringLiteral("keep"), QStringLiteral("src/f")},
                      QByteArray());
        f.tree.makeFile(QStringLiteral("src/f"), "new");
        // The other jobs leave the second archive's path empty, so its digests match trivially
        // under keepOther.
        if (job == QLatin1String("archivetransfer")) {
            f.other = f.tree.path("from.7z");
            makeArchiveOf(f.tree, f.other, {QStringLiteral("f")}, "new");
        }
    };
    c.task = [job](Fixture& f) -> AbstractTask* {
        // The archive already holds "dir/f", so an item named "f" going there meets a conflict in
        // all three jobs. That gives the task an old entry to replace, which the abort must not
        // lose.
        const Path dir = archiveRoot(f.archive).childDir(QStringLiteral("dir"));
        if (job == QLatin1String("compress"))
            return new TransferItemsTask(Type::Copy, Path(), selection({f.source + QStringLiteral("/f")}), QString(),
                                         dir, false);
        if (job == QLatin1String("archivetransfer"))
            return new TransferItemsTask(Type::Copy, Path(), archivedItems(f.other, {"f"}), QString(), dir, false);
        // The entry "src/f" of the archive is moved here, not the local file of the same path.
        return new TransferItemsTask(Type::Move, Path(), archivedItems(f.archive, {"src/f"}), QString(), dir, false);
    };
    c.answer = [](Fixture&, IssueAnswerer& answerer) {
        answerer.expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Overwrite));
    };
    return c;
}

// A tar whose link leads out of the target, with an entry below the link.
// The link's target is absolute, which the archiver would only write as a
// path below the folder it extracts into: the link is left out.
Case craftedLinkTar()
{
    Case c;
    c.build = [](Fixture& f) {
        f.tree.makeDir(QStringLiteral("outside"));
        f.archive = f.tree.path("links.tar");
        // An entry is given as name, data and link target. Followed naively, the second one would
        // write "escaped" through the link into "outside", a folder beside the target.
        writeTar(f.archive, {{"link", {}, f.tree.path("outside").toUtf8()},
                             {"link/file", "escaped", {}},
                             {"plain.txt", "plain", {}}});
    };
    c.keepArchive = true;
    // The refused link, and the entry below it that the listing left out.
    c.skipped = 2;
    c.task = [](Fixture& f) {
        // An empty selection with the archive's root as the source: everything in it is to be
        // extracted.
        return new TransferItemsTask(Type::Extract, archiveRoot(f.archive), PathInfos(), QString(),
                                     dirPath(f.target), false);
    };
    c.answer = [](Fixture&, IssueAnswerer& answerer) {
        answerer.answerAlways(AbstractIssue::TaskFailed, Answers::goOn());
    };
    c.check = [](Fixture& f) {
        // The folder the link leads to has to stay empty, and of the three entries just the plain
        // file arrives.
        QCOMPARE(TempTree::entryNames(f.tree.path("outside")), QStringList());
        QCOMPARE(TempTree::entryNames(f.target), QStringList{"plain.txt"});
        QCOMPARE(f.tree.read(QStringLiteral("dst/plain.txt")), QByteArray("plain"));
    };
    return c;
}

// A conflict answered "Skip" is counted; the task still finished cleanly.
Case skippedConflictCounted()
{
    // Old and new file differ in content, so the digests would show an overwrite. A skipped item
    // doesn't spoil finishedCleanly(), which the test slot expects to be true here.
    Case c;
    c.build = [](Fixture& f) {
        f.tree.makeFile(QStringLiteral("src/a"), "new");
        f.tree.makeFile(QStringLiteral("dst/a"), "old");
    };
    c.keepSource = true;
    c.keepTarget = true;
    c.skipped = 1;
    c.task = [](Fixture& f) {
        return new TransferItemsTask(Type::Copy, Path(), selection({f.source + QStringLiteral("/a")}), QString(),
                                     dirPath(f.target), false);
    };
    c.answer = [](Fixture&, IssueAnswerer& answerer) {
        answerer.expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Skip));
    };
    return c;
}

// Stops the archiver at the n-th rename run until it is killed; every other
// run goes to the real archiver.
QString writeStoppingArchiver(const Fixture& f, int renameRun)
{
    // Kept in a file because each run of the archiver is a new process. It lies beside "src" and
    // "dst", not in them, and so leaves their digests alone.
    const QByteArray counter = f.tree.path("rename-runs").toUtf8();
    // With a rename run of 2, the first "rn" writes 1 and goes on to the real archiver; the second
    // writes 2, creates the marker and sleeps. Both ways out use exec, so the process the task
    // kills is the sleep or the archiver itself and no child outlives it. "$@" in quotes passes
    // names with spaces unchanged.
    return writeScript(f.tree.path("stopping7z"),
                       "if [ \"$1\" = rn ]; then\n"
                       "  n=$(( $(cat '" + counter + "' 2>/dev/null || echo 0) + 1 ))\n"
                       "  echo $n > '" + counter + "'\n"
                       "  if [ $n = " + QByteArray::number(renameRun) + " ]; then : > '" + f.marker.toUtf8()
                           + "'; exec sleep 600; fi\n"
                             "fi\n"
                             "exec '" + archiverProgram().toUtf8() + "' \"$@\"\n");
}

}

// Needed to use Case as a column of test data. The macro has to stand outside any namespace, hence
// after the end of the unnamed one.
Q_DECLARE_METATYPE(Case)

class TestTransferIntegrity : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreObjects> m_core;

private slots:
    void initTestCase() { m_core = std::make_unique<CoreObjects>(nullptr); }
    // Released here rather than with the test object, so that it is gone before the test run ends.
    void cleanupTestCase() { m_core.reset(); }

    // Whole tasks in the cases where an entry, a folder or a file used to be
    // lost, with the trees and archives they touch compared before and after.
    void nothingLost_data()
    {
        QTest::addColumn<Case>("c");
        QTest::newRow("archive: move awkward names in beside their look-alikes") << awkwardNamesIntoArchive();
        QTest::newRow("archive: delete awkward entries") << awkwardEntriesDeleted();
        QTest::newRow("archive: move awkward entries into a folder") << awkwardEntriesMovedInArchive();
        QTest::newRow("archive: extract awkward entries") << awkwardEntriesExtracted();
        QTest::newRow("archive: copy awkward entries to another archive") << awkwardEntriesToOtherArchive();
        QTest::newRow("compress: a vanished source, a merged folder kept") << rollbackKeepsMergedFolder();
        QTest::newRow("compress: an entry where new ones are staged") << entryAtStagingPathKept();
        QTest::newRow("compress: replace a folder, then a vanished source")
            << replaceArchivedFolderThenVanishedSource();
        QTest::newRow("copy: replace a folder, then disk full") << replaceFolder(Type::Copy, false);
        QTest::newRow("move: replace a folder, then disk full") << replaceFolder(Type::Move, false);
        QTest::newRow("move: replace a folder") << replaceFolder(Type::Move, true);
        QTest::newRow("copy into an encrypted zip") << intoEncryptedZip(Type::Copy);
        QTest::newRow("move into an encrypted zip") << intoEncryptedZip(Type::Move);
        QTest::newRow("copy from an archive into an encrypted zip") << fromArchiveIntoEncryptedZip();
        QTest::newRow("encrypted zip: password declined") << encryptedZipPasswordDeclined();
        QTest::newRow("move onto the same file by hard link") << ontoSameFile(Type::Move, false);
        QTest::newRow("move onto the same file by bind mount") << ontoSameFile(Type::Move, true);
        QTest::newRow("copy onto the same file by bind mount") << ontoSameFile(Type::Copy, true);
        QTest::newRow("rename onto the same file by hard link") << renameOntoSameFile();
        // The number is the rename run to stop at. It depends on how many renames the job makes
        // and in which order, so a change there needs new numbers here; a run that is never
        // reached fails the row.
        QTest::newRow("abort: compress, setting replaced entries aside") << abortWhileRenaming("compress", 1);
        QTest::newRow("abort: compress, putting new entries in place") << abortWhileRenaming("compress", 2);
        QTest::newRow("abort: archive to archive, putting new entries in place")
            << abortWhileRenaming("archivetransfer", 2);
        QTest::newRow("abort: move inside an archive") << abortWhileRenaming("moveinarchive", 1);
        QTest::newRow("extract a tar with an entry below its link") << craftedLinkTar();
        QTest::newRow("a skipped conflict is counted") << skippedConflictCounted();
    }

    // Builds, digests, runs, then compares, and this order matters: the build may redirect the
    // paths, and the digests must be taken before the task exists.
    void nothingLost()
    {
        QFETCH(Case, c);
        Fixture f;
        f.source = f.tree.path("src");
        f.target = f.tree.path("dst");
        f.archive = f.tree.path("a.7z");
        f.marker = f.tree.path("archiver-stopped");
        f.tree.makeDir(QStringLiteral("src"));
        f.tree.makeDir(QStringLiteral("dst"));
        c.build(f);
        if (!f.skip.isEmpty())
            OB_SKIP_WITHOUT_MOUNT(f.skip);

        // All four are taken in any case, whatever the keep flags say; the flags decide later
        // which of them are compared.
        const QByteArray source = digestOf(f.source);
        const QByteArray target = digestOf(f.target);
        const QByteArray archive = digestOf(f.archive);
        const QByteArray other = digestOf(f.other);

        // A guard object, because the QVERIFY and QCOMPARE macros return from the function on
        // failure: the program setting is put back on each way out and can't leak into the next
        // row.
        struct ProgramOverride
        {
            ~ProgramOverride() { SevenZipArchiver::setDefaultProgram(QString()); }
        } programOverride;
        // Set before the task is made, so that its archiver runs go to the stopping script.
        if (c.abortAtRename > 0)
            SevenZipArchiver::setDefaultProgram(writeStoppingArchiver(f, c.abortAtRename));

        TaskRunner runner(c.task(f));
        // The default for cases that don't care about this question; those that remove a source at
        // that moment script their own answer afterwards.
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        if (c.answer)
            c.answer(f, runner.answerer());
        runner.start();
        bool stopped = false;
        // The loop ends at the deadline even if the task hangs, and the check below it then
        // reports that.
        const QDeadlineTimer deadline(OB::Test::waitTimeoutMs);
        while (!runner.isFinished() && !deadline.hasExpired()) {
            // The marker proves that the archiver is in the middle of the chosen rename. The flag
            // keeps the abort to a single call, as the marker stays there.
            if (c.abortAtRename > 0 && !stopped && QFile::exists(f.marker)) {
                runner.abort();
                stopped = true;
            }
            // Waits with the event loop running, which the task's questions and signals need to
            // get through.
            QTest::qWait(5);
        }
        QVERIFY(runner.waitForFinished());
        QVERIFY2(runner.answerer().failures().isEmpty(), qPrintable(runner.answerer().failures().join("; ")));
        // A scripted answer left over means that a question the case relies on was never asked.
        QCOMPARE(runner.answerer().pendingScript(), 0);
        // Without this, an abort case would pass although nothing had been aborted.
        if (c.abortAtRename > 0)
            QVERIFY2(stopped, "the archiver never ran that rename");

        if (c.keepSource)
            QCOMPARE(digestOf(f.source), source);
        if (c.keepTarget)
            QCOMPARE(digestOf(f.target), target);
        if (c.keepArchive)
            QCOMPARE(digestOf(f.archive), archive);
        if (c.keepOther)
            QCOMPARE(digestOf(f.other), other);
        if (c.check) {
            // A failed QCOMPARE inside the check returns from that lambda alone, so the failure
            // has to be asked for here to stop the slot.
            c.check(f);
            if (QTest::currentTestFailed())
                return;
        }

        // What the task monitor will tell the user.
        const TaskInfo info = runner.lastInfo();
        // Compared as a truth value: any status other than Finished fits a case that isn't meant
        // to finish.
        QCOMPARE(info.status == TaskStatus::Finished, c.finishes);
        if (c.failed < 0)
            QVERIFY2(info.failedCount > 0, "failures not counted");
        else
            QCOMPARE(info.failedCount, c.failed);
        QCOMPARE(info.skippedCount, c.skipped);
        // Clean means finished without failures; skipped items don't count against it.
        QCOMPARE(info.finishedCleanly(), c.finishes && info.failedCount == 0);
    }

    // Another volume mounted on a folder, or inside one, is never emptied by
    // a trash, a delete or a move: each is refused with the reason, and
    // nothing on either volume changes but what the user could mean.
    void mountPointsStayWhole_data()
    {
        QTest::addColumn<bool>("tmpfs");         // else a bind mount of a folder of the tree
        // "trash", "delete", "move", "rename", or "replace": copy "x/w" here and
        // replace the folder "w" with it.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("selected");   // "w/m" is the mount point
        QTest::addColumn<bool>("otherDrive");    // a move goes to another volume, else to "out"
        QTest::addColumn<QString>("refusal");    // "%1": the mount point
        QTest::addColumn<QStringList>("after");  // the listing of "w" (not below the mount); empty: unchanged

        const QString trash = QStringLiteral("Item cannot be moved to the Trash.\n");
        const QString onIt = QStringLiteral("Another volume is mounted on it.");
        // Rows with this text get the path filled in by the test slot, since it is known only once
        // the tree exists.
        const QString inside = QStringLiteral("Another volume is mounted inside it, on \"%1\".");
        const QString deleteIt = QStringLiteral("Folder cannot be deleted. ");
        const QString moveIt = QStringLiteral("Operation failed. Item cannot be moved. ");
        QTest::newRow("trash a bind mount point") << false << "trash" << "w/m" << false << trash + onIt << QStringList();
        QTest::newRow("trash a tmpfs mount point") << true << "trash" << "w/m" << false << trash + onIt << QStringList();
        QTest::newRow("trash a folder holding a mount point")
            << false << "trash" << "w" << false << trash + inside << QStringList();
        QTest::newRow("delete a bind mount point")
            << false << "delete" << "w/m" << false << deleteIt + onIt << QStringList();
        QTest::newRow("delete a tmpfs mount point")
            << true << "delete" << "w/m" << false << deleteIt + onIt << QStringList();
        // The one row that changes something. Deletion works its way down, so "w/keep" goes and
        // the refusal comes at the mount point itself, hence "on it" and not "inside it". The
        // mount point and the folder around it remain.
        QTest::newRow("delete a folder holding a mount point")
            << true << "delete" << "w" << false << deleteIt + onIt << QStringList{"w/", "w/m/"};
        QTest::newRow("move a bind mount point to another folder")
            << false << "move" << "w/m" << false << moveIt + onIt << QStringList();
        QTest::newRow("move a tmpfs mount point to another folder")
            << true << "move" << "w/m" << false << moveIt + onIt << QStringList();
        // A rename can't cross volumes, so this move would have to copy and then delete, and the
        // deletion would reach into the mounted volume.
        QTest::newRow("move a folder holding a mount point to another drive")
            << false << "move" << "w" << true << moveIt + inside << QStringList();
        // Copying "x/w" into the root meets the folder "w". Replacing it would clear away "w/m"
        // and what is mounted there.
        QTest::newRow("replace a folder holding a mount point")
            << true << "replace" << "x/w" << false
            << "Operation failed. A folder cannot be replaced. " + inside << QStringList();
        QTest::newRow("rename a mount point")
            << true << "rename" << "w/m" << false << "Operation failed. Item cannot be renamed. " + onIt << QStringList();
    }

    // Mounts a folder or a small volume on "w/m", runs one action on it or on a folder around it,
    // and expects a single message and an untouched volume.
    void mountPointsStayWhole()
    {
        QFETCH(bool, tmpfs);
        QFETCH(QString, action);
        QFETCH(QString, selected);
        QFETCH(bool, otherDrive);
        QFETCH(QString, refusal);
        QFETCH(QStringList, after);

        TempTree tree;
        QVERIFY(makeTree(tree, {"w/m/", "w/keep", "out/", "v/a", "v/sub/b", "x/w/new"}));
        std::unique_ptr<SmallVolume> volume;
        // What gets mounted on "w/m": the tree's own folder "v", or the root of a tmpfs that is
        // filled with the same names below.
        QString content = tree.path("v");
        if (tmpfs) {
            volume = std::make_unique<SmallVolume>();
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            content = volume->root();
            QVERIFY(QDir().mkpath(volume->path("sub")));
            for (const QString& name : {QStringLiteral("a"), QStringLiteral("sub/b")}) {
                QFile file(volume->path(name));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) > 0);
            }
        }
        std::unique_ptr<SmallVolume> drive;
        if (otherDrive) {
            drive = std::make_unique<SmallVolume>();
            if (!drive->isMounted())
                OB_SKIP_WITHOUT_MOUNT(drive->reason());
        }
        // Declared after the tree and the volumes, so it is unmounted before they are taken down.
        BindMount mount(content, tree.path("w/m"));
        if (!mount.isMounted())
            OB_SKIP_WITHOUT_MOUNT(mount.reason());

        // Both hashes are taken with the mount in place, so that before and after show the same
        // view of the tree.
        const QByteArray volumeBefore = TempTree::treeHash(content);
        const QByteArray treeBefore = TempTree::treeHash(tree.root());
        const QStringList listed = treeListing(tree.path("w"));

        const Path item = Path::fromString(tree.path(selected), true);
        AbstractTask* task = nullptr;
        if (action == QLatin1String("trash") || action == QLatin1String("delete"))
            task = new DeleteItemsTask({item}, action == QLatin1String("trash"));
        else if (action == QLatin1String("replace"))
            task = new TransferItemsTask(Type::Copy, Path(), selection({item.toString()}), QString(),
                                         dirPath(tree.root()), false);
        else if (action == QLatin1String("move"))
            task = new TransferItemsTask(Type::Move, Path(), selection({item.toString()}), QString(),
                                         dirPath(otherDrive ? drive->root() : tree.path("out")), false);
        else
            task = new TransferItemsTask(Type::Rename, Path(), selection({item.toString()}), QStringLiteral("n"),
                                         Path(), false);
        TaskRunner runner(task);
        QStringList messages;
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Replace));
        // Both kinds of question write to one list, so the comparison at the end also proves that
        // the user is told once and not twice.
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&messages));
        runner.answerer().answerAlways(AbstractIssue::Job, recordTo(&messages));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(runner.answerer().failures().isEmpty(), qPrintable(runner.answerer().failures().join("; ")));

        QCOMPARE(TempTree::treeHash(content), volumeBefore);
        // The content could be whole and yet have been moved along with its mount, so the place is
        // checked by itself.
        QVERIFY2(FileSystem::isMountPoint(tree.path("w/m")), "the mount point moved");
        if (after.isEmpty()) {
            QCOMPARE(treeListing(tree.path("w")), listed);
            QCOMPARE(TempTree::treeHash(tree.root()), treeBefore);
        } else {
            QStringList below;
            // The length tells the mount point from what lies in it: "w/m/" has four characters
            // and is kept, while a longer line such as that of "w/m/a" is dropped.
            for (const QString& line : treeListing(tree.root())) {
                // Not what lies below the mount point: that is the volume's.
                if (line.startsWith(QLatin1String("w/")) && !(line.startsWith(QLatin1String("w/m/")) && line.size() > 4))
                    below.append(line);
            }
            QCOMPARE(below, after);
        }
        // A refused move must not leave a partial copy behind, neither on the other drive nor in
        // "out".
        if (drive)
            QCOMPARE(TempTree::entryNames(drive->root()), QStringList());
        QCOMPARE(TempTree::entryNames(tree.path("out")), QStringList());
        // The message names the resolved path, which can differ from the tree's own if the
        // temporary folder is reached through a link. The text is copied first because replace()
        // changes it in place.
        QCOMPARE(messages, QStringList{QString(refusal).replace(QLatin1String("%1"),
                                                                 QFileInfo(tree.path("w/m")).canonicalFilePath())});
        QVERIFY(!runner.lastInfo().finishedCleanly());
    }

    // A link copied or moved onto the item it leads to, at the end of its way
    // or on it, would leave that item a link to itself: it is refused like an
    // item onto itself, before the conflict question. The other way round, an
    // item onto a link that leads back to it takes the link's place.
    void linkOntoWhatItLeadsTo_data()
    {
        // Items are written like the listing: "a/f -> ../b/f" is a link and "b/f" a file that
        // holds its own path. A listed "b/f: a/f" is thus a file at "b/f" whose data came from
        // "a/f".
        QTest::addColumn<QStringList>("items");  // "@" stands for the tree's root
        QTest::addColumn<Type>("type");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("target");     // a folder of the tree; empty for a rename
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("bindTarget");    // the target folder reached through a bind mount of it
        QTest::addColumn<QStringList>("after");  // empty: refused, and nothing changed

        // A name for the empty list, so that the rows say what it means.
        const QStringList refused;
        QTest::newRow("copy a link into the folder of the file it leads to")
            << QStringList{"a/f -> ../b/f", "b/f"} << Type::Copy << "a/f" << "b" << "" << false << refused;
        QTest::newRow("move a link into the folder of the file it leads to")
            << QStringList{"a/f -> ../b/f", "b/f"} << Type::Move << "a/f" << "b" << "" << false << refused;
        QTest::newRow("copy an absolute link into the folder of its file")
            << QStringList{"a/f -> @/b/f", "b/f"} << Type::Copy << "a/f" << "b" << "" << false << refused;
        QTest::newRow("copy a link that leads there through another link")
            << QStringList{"a/f -> ../c/g", "c/g -> ../b/f", "b/f"} << Type::Copy << "a/f" << "b" << "" << false
            << refused;
        // The place taken is a link halfway: a/f leads to b/f and that to c/f. Replacing b/f would
        // make the copy "../b/f" point at itself, although the file at the end is another one.
        QTest::newRow("copy a link onto a link on its way")
            << QStringList{"a/f -> ../b/f", "b/f -> ../c/f", "c/f"} << Type::Copy << "a/f" << "b" << "" << false
            << refused;
        QTest::newRow("copy a link into a link to the folder of its file")
            << QStringList{"a/f -> ../b/f", "b/f", "lb -> b"} << Type::Copy << "a/f" << "lb" << "" << false
            << refused;
        QTest::newRow("copy a link into a bind mount of the folder of its file")
            << QStringList{"a/f -> ../b/f", "b/f"} << Type::Copy << "a/f" << "b" << "" << true << refused;
        QTest::newRow("move a link to a folder onto that folder")
            << QStringList{"a/d -> ../b/d", "b/d/x"} << Type::Move << "a/d" << "b" << "" << false << refused;
        QTest::newRow("copy a link to a folder onto that folder")
            << QStringList{"a/d -> ../b/d", "b/d/x"} << Type::Copy << "a/d" << "b" << "" << false << refused;
        // The folders "a/d" and "b/d" differ and may be merged; the clash is one level down,
        // between the link "f" and the file it leads to.
        QTest::newRow("copy a folder merged with one that holds what its link leads to")
            << QStringList{"a/d/f -> ../../b/d/f", "b/d/f"} << Type::Copy << "a/d" << "b" << "" << false << refused;
        // A folder in the link's place that holds what it leads to would go
        // with all it holds, and the copy would lead to nothing.
        QTest::newRow("copy a link onto the folder that holds its file")
            << QStringList{"a/dl -> ../b/dl/real", "b/dl/real"} << Type::Copy << "a/dl" << "b" << "" << false
            << refused;
        QTest::newRow("move a link onto the folder that holds its file")
            << QStringList{"a/dl -> ../b/dl/real", "b/dl/real"} << Type::Move << "a/dl" << "b" << "" << false
            << refused;
        QTest::newRow("copy a link onto the folder that holds its file deeper down")
            << QStringList{"a/dl -> @/b/dl/sub/real", "b/dl/sub/real"} << Type::Copy << "a/dl" << "b" << "" << false
            << refused;
        // The link's text doesn't mention "b/dl" at all: "../c/real" gets there because "c" is a
        // link to that folder. The links on the way have to be resolved to see it.
        QTest::newRow("copy a link onto the folder that holds its file, reached through a link to the folder")
            << QStringList{"a/dl -> ../c/real", "c -> b/dl", "b/dl/real"} << Type::Copy << "a/dl" << "b" << ""
            << false << refused;
        // The file at the end lies outside, in "c", but the link "l" on the way to it lies in
        // "b/dl" and would go with the folder.
        QTest::newRow("copy a link onto the folder that holds a link on its way")
            << QStringList{"a/dl -> ../b/dl/l", "b/dl/l -> ../../c/real", "c/real"} << Type::Copy << "a/dl" << "b"
            << "" << false << refused;
        QTest::newRow("copy a link into a bind mount, onto the folder that holds its file")
            << QStringList{"a/dl -> ../b/dl/real", "b/dl/real"} << Type::Copy << "a/dl" << "b" << "" << true
            << refused;
        // A link in the place, passed on the way: the copy would lead to itself.
        QTest::newRow("copy a link onto a link to a folder on its way")
            << QStringList{"a/dl -> ../b/dl/real", "b/dl -> ../c", "c/real"} << Type::Copy << "a/dl" << "b" << ""
            << false << refused;
        QTest::newRow("rename a link to the name of the folder that holds its file")
            << QStringList{"a/l -> d/real", "a/d/real"} << Type::Rename << "a/l" << "" << "d" << false << refused;
        // The two names differ at first; the pattern "f" gives the copy the name of the very file
        // it leads to.
        QTest::newRow("copy a link under the name of its file")
            << QStringList{"a/l -> ../b/f", "b/f"} << Type::Copy << "a/l" << "b" << "f" << false << refused;
        QTest::newRow("rename a link to the name of its file")
            << QStringList{"a/l -> f", "a/f"} << Type::Rename << "a/l" << "" << "f" << false << refused;

        // From here on the replacement is allowed. The way to "c/real" doesn't touch "b/dl", so
        // the link takes the folder's place and still leads to its file.
        QTest::newRow("copy a link onto a folder that holds nothing on its way")
            << QStringList{"a/dl -> ../c/real", "b/dl/x", "c/real"} << Type::Copy << "a/dl" << "b" << "" << false
            << QStringList{"a/", "a/dl -> ../c/real", "b/", "b/dl -> ../c/real", "c/", "c/real: c/real"};
        // Both links lead into "c", but the copied one gets there without passing through "b/dl",
        // so replacing that link breaks nothing.
        QTest::newRow("copy a link onto a link to the folder of its file, off its way")
            << QStringList{"a/dl -> ../c/real", "b/dl -> ../c", "c/real"} << Type::Copy << "a/dl" << "b" << ""
            << false << QStringList{"a/", "a/dl -> ../c/real", "b/", "b/dl -> ../c/real", "c/", "c/real: c/real"};
        // The link at "b/f" becomes a real file with the data of "a/f". Writing through the link
        // instead would hit the source itself.
        QTest::newRow("copy a file onto a link that leads to it")
            << QStringList{"a/f", "b/f -> ../a/f"} << Type::Copy << "a/f" << "b" << "" << false
            << QStringList{"a/", "a/f: a/f", "b/", "b/f: a/f"};
        QTest::newRow("move a file onto a link that leads to it")
            << QStringList{"a/f", "b/f -> ../a/f"} << Type::Move << "a/f" << "b" << "" << false
            << QStringList{"a/", "b/", "b/f: a/f"};
        QTest::newRow("copy a folder onto a link that leads to it")
            << QStringList{"a/d/x", "b/d -> ../a/d"} << Type::Copy << "a/d" << "b" << "" << false
            << QStringList{"a/", "a/d/", "a/d/x: a/d/x", "b/", "b/d/", "b/d/x: a/d/x"};
        QTest::newRow("move a folder onto a link that leads to it")
            << QStringList{"a/d/x", "b/d -> ../a/d"} << Type::Move << "a/d" << "b" << "" << false
            << QStringList{"a/", "b/", "b/d/", "b/d/x: a/d/x"};
    }

    // Agrees to each replacement that is offered, so a row that leaves the tree unchanged was
    // refused by the task and not by an answer.
    void linkOntoWhatItLeadsTo()
    {
        QFETCH(QStringList, items);
        QFETCH(Type, type);
        QFETCH(QString, selected);
        QFETCH(QString, target);
        QFETCH(QString, pattern);
        QFETCH(bool, bindTarget);
        QFETCH(QStringList, after);

        TempTree tree;
        // Absolute link targets can't be written in the rows, as the tree's root is different in
        // each run.
        for (QString& item : items)
            item.replace(QLatin1Char('@'), tree.root());
        QVERIFY(makeTree(tree, items));
        std::unique_ptr<BindMount> bind;
        QString targetDir = target.isEmpty() ? QString() : tree.path(target);
        // The same folder under a second path, so that comparing paths as text can't reveal that
        // the target holds the link's file.
        if (bindTarget) {
            bind = std::make_unique<BindMount>(targetDir);
            if (!bind->isMounted())
                OB_SKIP_WITHOUT_MOUNT(bind->reason());
            targetDir = bind->root();
        }
        // Taken after the bind mount is up and before the task is made, as the state a refusal has
        // to preserve.
        const QByteArray before = TempTree::treeHash(tree.root());
        const QStringList listed = treeListing(tree.root());

        TaskRunner runner(new TransferItemsTask(type, Path(), selection({tree.path(selected)}), pattern,
                                                targetDir.isEmpty() ? Path() : dirPath(targetDir), false));
        QStringList failures;
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        // The user agrees to every replacement.
        runner.answerer().answerAlways(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Overwrite));
        runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Merge));
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&failures));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(runner.answerer().failures().isEmpty(), qPrintable(runner.answerer().failures().join("; ")));

        if (after.isEmpty()) {
            // A rename is reported with the wording for a move; only a copy has its own.
            const QString reason = type == Type::Copy ? QStringLiteral("Item cannot be copied onto itself.")
                                                      : QStringLiteral("Item cannot be moved onto itself.");
            QCOMPARE(treeListing(tree.root()), listed);
            QCOMPARE(TempTree::treeHash(tree.root()), before);
            QCOMPARE(failures, QStringList{Texts::get(Texts::Id::OperationFailed) + ' ' + reason});
            // A refusal leaves the task unfinished, unlike a skipped item, after which it still
            // finishes.
            QVERIFY(runner.lastInfo().status != TaskStatus::Finished);
        } else {
            QCOMPARE(failures, QStringList());
            QCOMPARE(treeListing(tree.root()), after);
            QVERIFY(runner.lastInfo().finishedCleanly());
        }
    }
};

// The moc include after it is needed because the class with Q_OBJECT is defined in a source file
// and not in a header.
OB_TEST_MAIN(TestTransferIntegrity)
#include "tst_transferintegrity.moc"
