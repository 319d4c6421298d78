/*
 * Exercises deletes, renames and additions in zip and 7z archives through SevenZipArchiver, and
 * checks what stays on disk afterwards. A typical test packs a small archive in a temporary tree,
 * runs one change on it, and compares the stored names, checksums and folder contents with what
 * should be there. Several tests put a shell script in the archiver's place, which stops at a
 * chosen step or alters the archive in the middle of the run. The tests of waiting run changes on
 * threads and follow them through marker files, semaphores and the wait hook of ArchiveChange.
 * That hook is set for the whole program, so each test that sets it clears it again when it
 * returns.
 */
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/passwordmasking.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"

#include "archivertesthelpers.h"
#include "lockholder.h"
#include "smallvolume.h"
#include "temptree.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace OB;
using namespace OB::Test;

namespace {

// Shared by the switches that encrypt an archive, the listing that reads it back and the callback
// that answers for it. The three must agree, or the encrypted formats can be neither changed nor
// listed.
const QByteArray changePassword = "Pw-93";

// Answers the archiver's questions with what a test has set beforehand. Left as made, it aborts
// nothing and refuses to leave other names behind, so a test sets just the answer it is about.
class ChangeCallback : public ArchiverCallback
{
public:
    // An empty std::function throws when called, so the test for one comes first; a callback
    // without abortWhen thus reports no abort.
    bool isAborted() const override { return abortWhen && abortWhen(); }
    QByteArray getPassword(const Path&) override { return PasswordMasking::obfuscatePassword(changePassword); }
    bool allowLeavingOtherNames(const Path&, qint64 otherNames) override
    {
        // Kept before answering, so that a test can see the question was put even when the answer
        // is a refusal.
        askedOtherNames = otherNames;
        return allowOtherNames;
    }

    std::function<bool()> abortWhen;
    bool allowOtherNames = false;
    // Stays 0 when the question is not put. An archive with one further hard link makes it 1.
    qint64 askedOtherNames = 0;
};

// The stored names, read with the password when the archive needs one.
QStringList storedEntries(const QString& archive)
{
    // Lists with the real archiver program instead of the code under test, so that a mistake in
    // the latter cannot hide itself. The result is sorted and can be compared with a literal list
    // in alphabetical order.
    QByteArray output;
    // Given for every archive, encrypted or not, because the program would otherwise stop to ask
    // for a password when the names are encrypted.
    const QString password = QStringLiteral("-p") + QString::fromUtf8(changePassword);
    // A failed listing becomes a name that no expected list holds. An empty list would look like
    // an archive without entries.
    if (runArchiver({QStringLiteral("l"), QStringLiteral("-slt"), password, archive}, QString(), &output) != 0)
        return {QStringLiteral("<listing failed>")};
    QStringList names;
    // The listing first describes the archive itself, with a "Path = " line of its own, and the
    // row of dashes ends that part. Starting from the dashes keeps the archive's own name out of
    // the result.
    for (const QByteArray& line : output.mid(output.indexOf("\n----------\n")).split('\n')) {
        // The prefix is 7 characters long, so "Path = a.txt" gives "a.txt".
        if (line.startsWith("Path = "))
            names << QString::fromUtf8(line.mid(7));
    }
    names.sort();
    return names;
}

// The switches that make an archive of each kind the tests use.
QStringList formatSwitches(const QString& format)
{
    // The strings compared here are the ones that the data rows use as format names, so a format
    // renamed in a row has to be renamed here too, or it silently becomes a plain archive.
    const QString password = QStringLiteral("-p") + QString::fromUtf8(changePassword);
    if (format == u"aes zip")
        return {QStringLiteral("-tzip"), password, QStringLiteral("-mem=AES256")};
    if (format == u"7z, names encrypted")
        return {QStringLiteral("-t7z"), password, QStringLiteral("-mhe=on")};
    // Plain zip and 7z need no switch: the extension that archiveNameOf gives is what tells them
    // apart.
    return {};
}

// "zip" and "aes zip" contain "zip" and give x.zip; "7z" and "7z, names encrypted" do not and give
// x.7z. A new format name has to keep to this pattern.
QString archiveNameOf(const QString& format)
{
    return format.contains(QLatin1String("zip")) ? QStringLiteral("x.zip") : QStringLiteral("x.7z");
}

// The archive's path is taken as given, without resolving links, so a member of an archive reached
// through a link is addressed through that link as well.
Path memberOf(const QString& archive, const char* name)
{
    return Path::archiveRoot(Path::fromString(archive, false)).childFile(QString::fromUtf8(name));
}

// One change through the driver: "delete" a.txt, "rename" a.txt to c.txt, or
// "add" (also "new", into an archive that does not exist yet) src/n.txt.
bool changeOnce(SevenZipArchiver& archiver, const TempTree& tree, const QString& archive, const QString& operation)
{
    const Path file = Path::fromString(archive, false);
    if (operation == u"delete")
        return archiver.deleteItems(file, {memberOf(archive, "a.txt")});
    if (operation == u"rename")
        return archiver.moveItems(file, {memberOf(archive, "a.txt")}, {memberOf(archive, "c.txt")});
    // Both "add" and "new" end here, as would any other word. The source folder is passed as the
    // base of the item, so the entry is stored as n.txt and not as src/n.txt.
    tree.makeFile(QStringLiteral("src/n.txt"), "n.txt");
    const Path source = Path::fromString(tree.path(QStringLiteral("src")), true);
    return archiver.compressItems(file, {source.childFile(QStringLiteral("n.txt"))}, source, CompressOptions());
}

// What storedEntries should return after changeOnce, starting from an archive of a.txt and b.txt,
// or from none for "new". The lists are in sorted order because storedEntries sorts: after the
// rename, b.txt comes before c.txt.
QStringList changedEntries(const QString& operation)
{
    if (operation == u"delete")
        return {QStringLiteral("b.txt")};
    if (operation == u"rename")
        return {QStringLiteral("b.txt"), QStringLiteral("c.txt")};
    if (operation == u"new")
        return {QStringLiteral("n.txt")};
    return {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("n.txt")};
}

// What the items of a folder are called, without the test's own.
QStringList leftIn(const QString& dir)
{
    // The names are removed whether they are present or not, so one filter serves all the tests. A
    // test that puts another helper file into a folder it checks has to add the name here, or the
    // helper counts as something left behind.
    QStringList names = TempTree::entryNames(dir);
    names.removeAll(QStringLiteral("pack"));
    names.removeAll(QStringLiteral("pack2"));
    names.removeAll(QStringLiteral("src"));
    names.removeAll(QStringLiteral("stand-in"));
    names.removeAll(QStringLiteral("stopped"));
    return names;
}

// The records of the instance's leftover journal: none once every change has ended.
QStringList journalRecords()
{
    // The folder belongs to the running instance and not to a test's tree, so a record that an
    // earlier change left would show up here as well.
    return TempTree::entryNames(CorePreferences::runDir().childDir(LeftoverJournal::dirName()).toString());
}

// Compared as a whole, so that a change which keeps the mode but loses the owner or the group
// still fails.
struct FileState
{
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const QString& path)
{
    // stat follows symbolic links, so the state is that of the archive and not of a link to it.
    // When stat fails the state is all zeros.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The mask drops the bits for the file type and keeps the permissions with the set-id and
    // sticky bits: 0100640 becomes 0640.
    return {st.st_mode & 07777, st.st_uid, st.st_gid};
}

}

// Deletes the member args[1] of the archive args[0] as an ordinary user; 0 when that succeeded.
OB_UNPRIVILEGED_PIECE(changeSomeoneElsesArchive, args)
{
    // Makes core objects of its own before the archiver, as initTestCase does for the test slots.
    // The arguments arrive as texts, so the paths are built again here, and without a callback
    // there is nobody to ask during the change.
    CoreObjects core(nullptr);
    SevenZipArchiver archiver(nullptr);
    const Path archive = Path::fromString(args.at(0), false);
    return archiver.deleteItems(archive, {Path::archiveRoot(archive).childFile(args.at(1))}) ? 0 : 1;
}

// The data slots name their rows by short words that the test slots compare literally; a word
// changed in one has to be changed in the other.
class TestArchiveChange : public QObject
{
    Q_OBJECT

private:
    CoreObjects* m_core = nullptr;

private slots:
    // Qt Test calls this before the first test and cleanupTestCase after the last, so the tests
    // share one set of core objects, with one archive manager and what it remembers.
    void initTestCase() { m_core = new CoreObjects(nullptr); }
    void cleanupTestCase() { delete m_core; }

    // The archiver stopped at each step of its replacing of the archive, and
    // the run aborted there, leaves exactly the old archive; a run that ends
    // leaves exactly the new one. Nothing else is left beside it.
    void abortAtEachStep_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("stopAt");
        const QStringList formats{QStringLiteral("zip"), QStringLiteral("7z"), QStringLiteral("aes zip"),
                                  QStringLiteral("7z, names encrypted")};
        // The index is the stopAt of a row and is handed unchanged to writeSteppingArchiver. 0
        // stands for a run that is not stopped, and 1 to 5 follow the order in which the archive
        // is replaced.
        const char* const steps[] = {"ends", "half the temporary file", "all the temporary file",
                                     "archive deleted", "temporary file renamed", "work done"};
        for (const QString& format : formats) {
            for (int stop = 0; stop <= 5; ++stop)
                QTest::addRow("%s, delete: %s", qPrintable(format), steps[stop]) << format << "delete" << stop;
        }
        for (const QString& operation : {QStringLiteral("rename"), QStringLiteral("add")}) {
            for (int stop = 0; stop <= 5; ++stop)
                QTest::addRow("zip, %s: %s", qPrintable(operation), steps[stop]) << "zip" << operation << stop;
        }
        // Steps 3 and 4 are about replacing an old archive, which a new one does not have, so
        // these rows leave them out.
        for (const int stop : {0, 1, 2, 5})
            QTest::addRow("new zip: %s", steps[stop]) << "zip" << "new" << stop;
    }

    void abortAtEachStep()
    {
        QFETCH(QString, format);
        QFETCH(QString, operation);
        QFETCH(int, stopAt);
        TempTree tree;
        const QString archive = tree.path(archiveNameOf(format));
        // For "new" the archive must not exist yet. The listing taken below then fails, and this
        // is why it is not compared later on.
        if (operation != u"new")
            QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive, formatSwitches(format)));
        const QByteArray before = sha256OfFile(archive);
        const QStringList entriesBefore = storedEntries(archive);
        const QString marker = tree.path(QStringLiteral("stopped"));

        ChangeCallback callback;
        callback.abortWhen = [&marker] { return QFile::exists(marker); };
        SevenZipArchiver archiver(&callback);
        archiver.setExecutable(writeSteppingArchiver(tree.path(QStringLiteral("stand-in")), stopAt, marker));
        const bool done = changeOnce(archiver, tree, archive, operation);

        // An abort has to be reported as canceled by the user and not as a failure of the
        // archiver. The checksum shows that the old archive is the same to the byte, and the
        // listing that it can still be read.
        if (stopAt == 0) {
            QVERIFY2(done, qPrintable(archiver.status().errorMessage()));
            QCOMPARE(storedEntries(archive), changedEntries(operation));
        } else {
            QVERIFY(!done);
            QCOMPARE(archiver.status(), Result(Result::CanceledByUser));
            QCOMPARE(sha256OfFile(archive), before);
            if (operation != u"new")
                QCOMPARE(storedEntries(archive), entriesBefore);
        }
        // A new archive stopped at step 2 leaves an empty folder, while a delete stopped at step 2
        // leaves x.zip alone. A temporary file that stayed behind would show as an extra name.
        const bool noArchive = operation == u"new" && stopAt != 0;
        QCOMPARE(leftIn(tree.root()), noArchive ? QStringList() : QStringList{archiveNameOf(format)});
        QCOMPARE(journalRecords(), QStringList());
    }

    // A change gives the new file what the old one had, and changes the file
    // that a link leads to, which stays a link.
    void changeKeepsWhatTheArchiveWas_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::newRow("mode 0600") << "0600";
        QTest::newRow("mode 0640") << "0640";
        QTest::newRow("another owner and group") << "nobody";
        QTest::newRow("an extended attribute") << "xattr";
        QTest::newRow("through a link to the archive") << "link";
        QTest::newRow("through a link to its folder") << "folder link";
    }

    void changeKeepsWhatTheArchiveWas()
    {
        QFETCH(QString, setUp);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("real")));
        const QString real = tree.path(QStringLiteral("real/x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), real));
        QString addressed = real;
        // The row's text is read as octal, so "0640" becomes the mode 0640, which is 416 in
        // decimal.
        if (setUp == u"0600" || setUp == u"0640")
            QVERIFY(tree.setMode(QStringLiteral("real/x.zip"), setUp.toInt(nullptr, 8)));
        if (setUp == u"nobody") {
            if (::geteuid() != 0)
                QSKIP("only root gives a file to another user");
            QCOMPARE(::chown(QFile::encodeName(real).constData(), 65534, 65534), 0);
            QVERIFY(tree.setMode(QStringLiteral("real/x.zip"), 0640));
        }
        // Four bytes are stored, without a terminating zero. Not every file system takes
        // attributes of users, and there the row has nothing to check.
        if (setUp == u"xattr"
            && ::setxattr(QFile::encodeName(real).constData(), "user.origin", "kept", 4, 0) != 0)
            QSKIP("the temporary folder's file system keeps no extended attributes");
        if (setUp == u"link") {
            QVERIFY(tree.makeSymlink(QStringLiteral("x.zip"), QStringLiteral("real/x.zip")));
            addressed = tree.path(QStringLiteral("x.zip"));
        }
        if (setUp == u"folder link") {
            QVERIFY(tree.makeSymlink(QStringLiteral("linked"), QStringLiteral("real")));
            addressed = tree.path(QStringLiteral("linked/x.zip"));
        }
        // Read once the setup is complete and from the real file, so that the mode and the owner
        // given above are what the new file is measured against.
        const FileState before = stateOf(real);
        const quint64 inodeBefore = FileSystem::identity(real).inode;

        ChangeCallback callback;
        SevenZipArchiver archiver(&callback);
        QVERIFY2(changeOnce(archiver, tree, addressed, QStringLiteral("delete")),
                 qPrintable(archiver.status().errorMessage()));

        QCOMPARE(storedEntries(real), QStringList{"b.txt"});
        // A new inode shows that another file was put in place. Had the old one been written over,
        // its mode, owner and attributes would have stayed by themselves and the checks below
        // would show nothing.
        QVERIFY(FileSystem::identity(real).inode != inodeBefore);
        const FileState after = stateOf(real);
        QVERIFY2(after == before, qPrintable(QStringLiteral("%1 %2:%3, was %4 %5:%6")
                                                 .arg(after.mode, 0, 8).arg(after.owner).arg(after.group)
                                                 .arg(before.mode, 0, 8).arg(before.owner).arg(before.group)));
        if (setUp == u"xattr") {
            // Zeroed and longer than the value: getxattr adds no terminating zero, and the zeros
            // after the four bytes are what ends the string made from it.
            char value[16] = {};
            QCOMPARE(::getxattr(QFile::encodeName(real).constData(), "user.origin", value, sizeof value), 4);
            QCOMPARE(QByteArray(value), QByteArray("kept"));
        }
        // symLinkTarget is empty for a name that is not a link, so this fails if the change had
        // put the new archive in the link's place.
        if (setUp == u"link")
            QCOMPARE(QFileInfo(addressed).symLinkTarget(), real);
        QCOMPARE(leftIn(tree.path(QStringLiteral("real"))), QStringList{"x.zip"});
    }

    // A user who may replace another user's archive (in a folder of theirs)
    // but not give a file to another user or group gets the changed archive,
    // never more open than it was.
    void someoneElsesArchive()
    {
        if (!isRoot())
            QSKIP("only root gives a file to another user");
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("theirs")));
        const QString archive = tree.path(QStringLiteral("theirs/x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        QVERIFY(tree.setMode(QStringLiteral("theirs/x.zip"), 0664));
        // Just the folder is given away and the archive stays root's. Writing to the folder is
        // what lets the user put a new file under the name, and the last digit of 0664 lets them
        // read the old one.
        QCOMPARE(::chown(QFile::encodeName(tree.path(QStringLiteral("theirs"))).constData(), unprivilegedUid,
                         unprivilegedGid),
                 0);
        QCOMPARE(runUnprivileged("changeSomeoneElsesArchive", {archive, QStringLiteral("b.txt")}), 0);
        QCOMPARE(storedEntries(archive), QStringList{"a.txt"});
        const FileState after = stateOf(archive);
        QCOMPARE(after.owner, uid_t(unprivilegedUid));
        QCOMPARE(after.group, gid_t(unprivilegedGid));
        // 0664 becomes 0604. The new file has another group than the old one, and the old group's
        // read and write bits would let in users who had no such right before. The bits of the
        // owner and of everybody else stay as they were.
        QCOMPARE(after.mode, mode_t(0604));
        QCOMPARE(leftIn(tree.path(QStringLiteral("theirs"))), QStringList{"x.zip"});
    }

    // A file of several names becomes one new file under one of them: refused
    // unless the caller lets the other names keep the old content.
    void otherNamesOfTheArchive_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("refused") << false;
        QTest::newRow("allowed") << true;
    }

    void otherNamesOfTheArchive()
    {
        QFETCH(bool, allowed);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        const QString other = tree.path(QStringLiteral("other name.zip"));
        // The file now has two names, so the change should ask about 1 other name.
        QCOMPARE(::link(QFile::encodeName(archive).constData(), QFile::encodeName(other).constData()), 0);
        const QByteArray before = sha256OfFile(archive);

        ChangeCallback callback;
        callback.allowOtherNames = allowed;
        SevenZipArchiver archiver(&callback);
        const bool done = changeOnce(archiver, tree, archive, QStringLiteral("delete"));
        QCOMPARE(callback.askedOtherNames, 1);
        QCOMPARE(done, allowed);
        // Holds in both rows: the other name still leads to the old file, whether the change was
        // refused or put a new file under x.zip.
        QCOMPARE(sha256OfFile(other), before);
        if (allowed) {
            QCOMPARE(storedEntries(archive), QStringList{"b.txt"});
        } else {
            QCOMPARE(sha256OfFile(archive), before);
            QVERIFY(archiver.status().errorMessage().contains(QStringLiteral("hard links")));
        }
        QCOMPARE(leftIn(tree.root()), (QStringList{"other name.zip", "x.zip"}));
    }

    // Another program changes the archive while the archiver works on it: its
    // change stays, and this one says it was not saved.
    void anotherProgramsChangeStays_data()
    {
        QTest::addColumn<QByteArray>("meanwhile");
        // The words in these scripts also choose the expected result at the end of the test, which
        // looks for "touch" at the start and for "copy" and "same" anywhere. Rewording a script
        // can change what is checked.
        QTest::newRow("replaced by another file")
            << QByteArray("cp \"$other\" \"$real.new\" && mv \"$real.new\" \"$real\"");
        // The redirection keeps the inode, so the file's identity alone does not show this change.
        QTest::newRow("written over in place") << QByteArray("cat \"$other\" > \"$real\"");
        // The bytes, the size and the inode stay the same here; the modification time is what
        // gives the change away.
        QTest::newRow("only its time moved") << QByteArray("touch -d '2001-02-03 04:05:06' \"$real\"");
        QTest::newRow("the same bytes written again")
            << QByteArray("cat \"$real\" > \"$real.copy\" && cat \"$real.copy\" > \"$real\" && rm \"$real.copy\"");
        // Only the change time tells: the size and the time to the nanosecond stay.
        QTest::newRow("written over in place by another of its size, its time kept")
            << QByteArray("touch -r \"$real\" \"$same\" && cp --preserve=timestamps \"$same\" \"$real\"");
    }

    void anotherProgramsChangeStays()
    {
        QFETCH(QByteArray, meanwhile);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        // Put inside pack, which leftIn leaves out, so that the check for leftovers does not count
        // it. It holds b.txt alone.
        const QString other = tree.path(QStringLiteral("pack/other.zip"));
        QCOMPARE(runArchiver({QStringLiteral("a"), other, QStringLiteral("b.txt")}, tree.path(QStringLiteral("pack"))),
                 0);
        // Other entries of the same names and sizes.
        const QString same = tree.path(QStringLiteral("pack/same.zip"));
        QVERIFY(tree.makeFile(QStringLiteral("pack2/a.txt"), "A.TXT"));
        QVERIFY(tree.makeFile(QStringLiteral("pack2/b.txt"), "B.TXT"));
        QCOMPARE(runArchiver({QStringLiteral("a"), same, QStringLiteral("a.txt"), QStringLiteral("b.txt")},
                             tree.path(QStringLiteral("pack2"))),
                 0);
        // The row that keeps the size and the time depends on this. With different sizes it would
        // pass without the change time ever mattering.
        QCOMPARE(FileSystem::fileSize(same), FileSystem::fileSize(archive));
        // The other program's change runs when the first argument is d, the archiver's command to
        // delete, and before the archiver itself starts. If it fails the script ends with 9 and
        // the archiver is not run. exec then passes the arguments and the exit code through
        // unchanged. The paths stand in single quotes, so they must not contain one.
        const QString program = writeScript(
            tree.path(QStringLiteral("stand-in")),
            "real='" + archive.toUtf8() + "'; other='" + other.toUtf8() + "'; same='" + same.toUtf8() + "'\n"
            "if [ \"$1\" = d ]; then " + meanwhile + " || exit 9; fi\n"
            "exec '" + archiverProgram().toUtf8() + "' \"$@\"\n");
        ChangeCallback callback;
        SevenZipArchiver archiver(&callback);
        archiver.setExecutable(program);
        const QByteArray before = sha256OfFile(archive);
        QVERIFY(!changeOnce(archiver, tree, archive, QStringLiteral("delete")));
        QVERIFY2(archiver.status().errorMessage().contains(QStringLiteral("changed by another program")),
                 qPrintable(archiver.status().errorMessage()));
        // As the other program left it: its entries, never this change's.
        QCOMPARE(storedEntries(archive), meanwhile.startsWith("touch") || meanwhile.contains("copy")
                                       ? QStringList({"a.txt", "b.txt"})
                                       : QStringList{"b.txt"});
        // The bytes were written back as they were, so the file equals the old one although its
        // times differ.
        if (meanwhile.contains("copy"))
            QCOMPARE(sha256OfFile(archive), before);
        if (meanwhile.contains("same"))
            QCOMPARE(sha256OfFile(archive), sha256OfFile(same));
        QCOMPARE(leftIn(tree.root()), QStringList{"x.zip"});
    }

    // Changes of one archive in the program take turns: the second waits
    // until the first has put its archive in place, and starts from it. The
    // archive is one however it is reached.
    void changesTakeTurns_data()
    {
        // Each row reaches the same file by another route, so taking turns by the text of the path
        // would fail in all but the first.
        QTest::addColumn<QString>("secondReaches");
        QTest::newRow("the same name") << "same";
        QTest::newRow("a link to its folder") << "folder link";
        QTest::newRow("a link to the archive") << "link";
        QTest::newRow("a bind mount of its folder") << "bind mount";
    }

    void changesTakeTurns()
    {
        QFETCH(QString, secondReaches);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("real")));
        const QString archive = tree.path(QStringLiteral("real/x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        QString reached = archive;
        if (secondReaches == u"folder link") {
            QVERIFY(tree.makeSymlink(QStringLiteral("linked"), QStringLiteral("real")));
            reached = tree.path(QStringLiteral("linked/x.zip"));
        } else if (secondReaches == u"link") {
            QVERIFY(tree.makeSymlink(QStringLiteral("y.zip"), QStringLiteral("real/x.zip")));
            reached = tree.path(QStringLiteral("y.zip"));
        }
        std::unique_ptr<BindMount> mount;
        if (secondReaches == u"bind mount") {
            // A bind mount is not a link, and resolving links still leaves two different paths to
            // the one file. Mounting needs rights that the test may not have, in which case the
            // row is skipped.
            mount = std::make_unique<BindMount>(tree.path(QStringLiteral("real")));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
            reached = mount->path(QStringLiteral("x.zip"));
        }
        const QString marker = tree.path(QStringLiteral("stopped"));
        const QString go = tree.path(QStringLiteral("go"));
        // Held in its run until the test lets it go on.
        const QString held = writeScript(tree.path(QStringLiteral("held")),
                                         "[ \"$1\" = d ] && { : > '" + marker.toUtf8() + "'; until [ -e '" + go.toUtf8()
                                             + "' ]; do sleep 0.05; done; }\n"
                                               "exec '" + archiverProgram().toUtf8() + "' \"$@\"\n");
        QSemaphore waiting;
        // Called when a change starts to wait, which turns the waiting into something the test can
        // see without guessing at a delay.
        ArchiveChange::setWaitHook([&waiting](const Path&) { waiting.release(); });
        // The hook refers to the local semaphore, so it has to go before the semaphore does, also
        // when a check fails and returns early.
        const auto unhook = qScopeGuard([] { ArchiveChange::setWaitHook({}); });

        bool firstDone = false;
        std::thread first([&] {
            SevenZipArchiver archiver(nullptr);
            archiver.setExecutable(held);
            firstDone = archiver.deleteItems(Path::fromString(archive, false), {memberOf(archive, "a.txt")});
        });
        // The second change starts after this, so it is certain which of the two comes first.
        const bool firstHeld = QTest::qWaitFor([&marker] { return QFile::exists(marker); }, waitTimeoutMs);
        bool secondDone = false;
        std::thread second([&] {
            SevenZipArchiver archiver(nullptr);
            secondDone = changeOnce(archiver, tree, reached, QStringLiteral("add"));
        });
        // firstHeld and waited are verified after both joins and not here, because a failing
        // QVERIFY returns from the test, and destroying a thread that has not been joined ends the
        // program.
        const bool waited = firstHeld && waiting.tryAcquire(1, waitTimeoutMs);
        QVERIFY(tree.makeFile(QStringLiteral("go")));
        first.join();
        second.join();
        QVERIFY2(firstHeld, "the first change never ran");
        QVERIFY2(waited, "the second change did not wait for the first");
        QVERIFY(firstDone);
        QVERIFY(secondDone);
        // Had the second change started from the archive as it was before the first, a.txt would
        // be back in the list.
        QCOMPARE(storedEntries(archive), (QStringList{"b.txt", "n.txt"}));
    }

    // Another instance's change of the archive holds a lock that every
    // instance honours, keyed by the archive's identity: a change waits for
    // it, or where it may not wait says that the archive is being changed. A
    // lock that a killed instance left holds nothing back.
    void anotherInstancesLock_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("held: the change waits") << "held";
        QTest::newRow("held: a change that may not wait") << "held, no wait";
        QTest::newRow("left by a killed instance") << "killed";
    }

    void anotherInstancesLock()
    {
        QFETCH(QString, holder);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("real")));
        const QString archive = tree.path(QStringLiteral("real/x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        const QByteArray before = sha256OfFile(archive);
        // This instance reaches it through a link to its folder.
        QVERIFY(tree.makeSymlink(QStringLiteral("linked"), QStringLiteral("real")));
        const QString reached = tree.path(QStringLiteral("linked/x.zip"));
        // Asked for by the real path, while the change below goes through the linked folder. The
        // two meet at one lock if it is keyed by the archive and not by the path.
        const QString lockFile = ArchiveChange::lockFilePath(Path::fromString(archive, false));
        QVERIFY(!lockFile.isEmpty());
        // The folder for locks may not exist yet when no change has made it.
        QVERIFY(QDir().mkpath(QFileInfo(lockFile).path()));
        auto other = std::make_unique<LockHolder>(lockFile);
        QVERIFY(other->isLocked());
        // Leaves the lock file in place with nobody holding it.
        if (holder == u"killed")
            other->kill();
        QSemaphore waiting;
        ArchiveChange::setWaitHook([&waiting](const Path&) { waiting.release(); });
        const auto unhook = qScopeGuard([] { ArchiveChange::setWaitHook({}); });

        if (holder == u"held, no wait") {
            SevenZipArchiver archiver(nullptr);
            ArchiveChange change(archiver, Path::fromString(reached, false), ArchiveChange::Kind::Update);
            // Without waiting, begin has to fail at once with ArchiveBusy. The untouched semaphore
            // shows that the change did not even start to wait.
            change.setWaits(false);
            QVERIFY(!change.begin());
            QCOMPARE(archiver.status().code, Result::ArchiveBusy);
            QCOMPARE(waiting.available(), 0);
            QCOMPARE(sha256OfFile(archive), before);
            QCOMPARE(leftIn(tree.path(QStringLiteral("real"))), QStringList{"x.zip"});
            return;
        }

        // Atomic because the loop below reads it while the thread runs. done is read after the
        // join, which is enough to see its final value.
        std::atomic<bool> ended = false;
        bool done = false;
        std::thread change([&] {
            SevenZipArchiver archiver(nullptr);
            done = archiver.deleteItems(Path::fromString(reached, false), {memberOf(reached, "a.txt")});
            ended = true;
        });
        // Also stops when the change has ended, so the row with the killed holder does not sit out
        // the whole timeout. The second condition then tells which of the two happened.
        const bool waited = QTest::qWaitFor([&] { return waiting.available() > 0 || ended; }, waitTimeoutMs)
            && waiting.available() > 0;
        // Has to be read before the other lock is let go, since the waiting change may replace the
        // archive right after that. It is compared only when the change did wait.
        const QByteArray meanwhile = sha256OfFile(archive);
        // The other instance's change ends.
        other.reset();
        change.join();
        QVERIFY(done);
        QCOMPARE(waited, holder == u"held");
        if (waited)
            QCOMPARE(meanwhile, before);
        QCOMPARE(storedEntries(archive), QStringList{"b.txt"});
        QCOMPARE(leftIn(tree.path(QStringLiteral("real"))), QStringList{"x.zip"});
    }

    // What a lock's place holds when no instance holds it: an empty file (a
    // kill between its making and its first write), garbage, a dangling link
    // or a folder. None keeps a change waiting: a file is taken and goes with
    // the change, anything else refuses the change at once, saying what it
    // is, and is left as it is.
    void aBrokenLockNeverBlocks_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("an empty file") << "empty";
        QTest::newRow("a file of garbage") << "garbage";
        QTest::newRow("a dangling symbolic link") << "link";
        QTest::newRow("a folder") << "folder";
    }

    void aBrokenLockNeverBlocks()
    {
        QFETCH(QString, left);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        const QByteArray before = sha256OfFile(archive);
        const QString lockFile = ArchiveChange::lockFilePath(Path::fromString(archive, false));
        QVERIFY(!lockFile.isEmpty());
        QVERIFY(QDir().mkpath(QFileInfo(lockFile).path()));
        const QByteArray lockName = QFile::encodeName(lockFile);
        // The lock's place is outside the test's tree, which therefore does not remove it. unlink
        // takes a file or a link and rmdir a folder; the one that does not fit fails without
        // effect.
        const auto removeLeft = qScopeGuard([&] {
            ::unlink(lockName.constData());
            ::rmdir(lockName.constData());
        });
        if (left == u"empty") {
            QVERIFY(QFile(lockFile).open(QIODevice::WriteOnly));
        } else if (left == u"garbage") {
            QFile garbage(lockFile);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            QCOMPARE(garbage.write(QByteArray("\x7f\x01not a lock at all\n\n-1\n", 23)), 23);
        } else if (left == u"link") {
            // Nothing was made under the name that the link leads to, so following it finds no
            // file.
            QCOMPARE(::symlink(QFile::encodeName(tree.path(QStringLiteral("nothing"))).constData(),
                               lockName.constData()),
                     0);
        } else {
            QVERIFY(QDir().mkdir(lockFile));
        }

        QSemaphore waiting;
        ArchiveChange::setWaitHook([&waiting](const Path&) { waiting.release(); });
        const auto unhook = qScopeGuard([] { ArchiveChange::setWaitHook({}); });
        std::atomic<bool> stop = false;
        std::atomic<bool> ended = false;
        bool done = false;
        Result status;
        // Runs on a thread so that a change which waits without end can still be stopped from
        // here. The callback gives the stop flag to the archiver, and the result is copied out
        // because the archiver ends with the thread.
        std::thread change([&] {
            ChangeCallback callback;
            callback.abortWhen = [&stop] { return stop.load(); };
            SevenZipArchiver archiver(&callback);
            done = archiver.deleteItems(Path::fromString(archive, false), {memberOf(archive, "a.txt")});
            status = archiver.status();
            ended = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return ended || waiting.available() > 0; }, waitTimeoutMs));
        // Read before the change is stopped, so that it tells how the change behaved by itself.
        const bool waited = waiting.available() > 0;
        // A change that waits for nobody would wait for ever: it is stopped.
        stop = true;
        change.join();
        QVERIFY2(!waited, "the change waited for a lock that nobody holds");

        struct stat there {};
        if (left == u"empty" || left == u"garbage") {
            QVERIFY2(done, qPrintable(status.errorMessage()));
            QCOMPARE(storedEntries(archive), QStringList{"b.txt"});
            // lstat looks at the name itself. stat would follow a dangling link and report it
            // missing although it is still there.
            QVERIFY(::lstat(lockName.constData(), &there) != 0);
            return;
        }
        QVERIFY(!done);
        const QString kind = left == u"link" ? QStringLiteral("is a symbolic link, not a lock file.")
                                              : QStringLiteral("is a folder, not a lock file.");
        QVERIFY2(status.errorMessage().contains(lockFile + QLatin1Char(' ') + kind), qPrintable(status.errorMessage()));
        QCOMPARE(sha256OfFile(archive), before);
        QCOMPARE(leftIn(tree.root()), QStringList{"x.zip"});
        QCOMPARE(::lstat(lockName.constData(), &there), 0);
        // Shows that the thing itself was left alone: the link is still a link, and the folder has
        // not been replaced by one.
        QCOMPARE(left == u"link", S_ISLNK(there.st_mode));
    }

    // Work that holds the user's input never waits for a task's change: it
    // says that the archive is being changed.
    void folderMadeWhileATaskChangesTheArchive()
    {
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        QSemaphore begun;
        QSemaphore finish;
        // Stands for a task in the middle of its change: it begins, holds the archive until finish
        // is released, and commits without having run the archiver. begun is released even when
        // begin failed, so the test does not wait for nothing.
        std::thread task([&] {
            SevenZipArchiver archiver(nullptr);
            ArchiveChange change(archiver, Path::fromString(archive, false), ArchiveChange::Kind::Update);
            const bool ok = change.begin();
            begun.release();
            finish.acquire();
            if (ok)
                change.commit();
        });
        // Lets the thread go and joins it when a check below returns early; otherwise it would
        // wait for finish for ever.
        auto release = qScopeGuard([&] {
            finish.release();
            task.join();
        });
        QVERIFY(begun.tryAcquire(1, waitTimeoutMs));
        QVERIFY(tree.makeDir(QStringLiteral("staging/new")));
        const Path staging = Path::fromString(tree.path(QStringLiteral("staging")), true);
        // Called while the task still holds the archive, and finish is released after it returns.
        // If the call waited for the task, the two would wait for each other and the test would
        // hang.
        const Result result = ArchiveUtils::compressItems(
            Path::fromString(archive, false), {FileSystem::getPathInfo(staging.childDir(QStringLiteral("new")))},
            staging, nullptr);
        // Dismissed before the steps are done by hand, because joining a thread a second time
        // throws.
        release.dismiss();
        finish.release();
        task.join();
        // The archiver never ran: no word of it failing.
        QCOMPARE(result.code, Result::ArchiveBusy);
        QVERIFY2(result.errorMessage().startsWith(QStringLiteral("The archive is being changed by a task")),
                 qPrintable(result.errorMessage()));
        QCOMPARE(storedEntries(archive), (QStringList{"a.txt", "b.txt"}));
    }

    // The password of a changed archive stays remembered for the new file,
    // and the archive is listed again, also when the new file has the old
    // one's size and the second of its time.
    void listingAndPasswordFollowTheChange()
    {
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.7z"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive,
                                    formatSwitches(QStringLiteral("7z, names encrypted"))));
        // Long ago, so that the new file's time differs.
        const qint64 then = 981173106;
        QVERIFY(tree.setTime(QStringLiteral("x.7z"), then));
        const qint64 size = FileSystem::fileSize(archive);
        const Path file = Path::fromString(archive, false);
        ChangeCallback callback;
        ArchiveManager* manager = CoreObjects::archiveManager();
        // Loads the listing into the manager's cache and has the callback give the password, which
        // the manager then remembers. The rest of the test builds on both.
        QCOMPARE(manager->getOrLoadArchive(file, &callback).archiveItems().size(), 2);

        // Has no callback to ask, so the password for the encrypted names has to come from what
        // the manager remembers.
        SevenZipArchiver archiver(nullptr);
        QVERIFY(archiver.moveItems(file, {memberOf(archive, "a.txt")}, {memberOf(archive, "c.txt")}));
        QCOMPARE(PasswordMasking::deobfuscatePassword(manager->getPassword(file)), changePassword);
        // The case is about a new file that looks like the old one. With another size the listing
        // would be loaded again for that reason alone.
        if (FileSystem::fileSize(archive) != size)
            QSKIP("the renamed archive differs in size, which tells the change anyway");
        // Now the size and the second of the time are both those of the old file. A cache that
        // went by these two would return the old listing, with a.txt where c.txt should be.
        QVERIFY(tree.setTime(QStringLiteral("x.7z"), then));
        const CachedArchive listed = manager->getOrLoadArchive(file, &callback);
        QStringList names;
        for (const ArchiveItem& item : listed.archiveItems())
            names << item.path;
        names.sort();
        QCOMPARE(names, (QStringList{"b.txt", "c.txt"}));
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the output of moc
// has to be included after it, as is done below.
OB_TEST_MAIN(TestArchiveChange)
#include "tst_archivechange.moc"
