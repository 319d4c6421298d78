/*
 * Checks FileSystem against real files, links and folders in temporary trees. initTestCase()
 * builds one shared tree and lists it once; many tests then ask for the same items in another way
 * and compare the answer with that listing. The shared tree must not change afterwards, so tests
 * that need another layout build a TempTree of their own. What needs a user without access runs as
 * a named piece through runUnprivileged() and answers with a number. Expected values such as error
 * numbers, name lengths and /proc are those of Linux.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"

#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "unprivileged.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using OB::ErrorCode;
using OB::FileSystem;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::Test::TempTree;

using OB::Test::dirPath;
using OB::Test::filePath;

namespace {

// Goes through the listing in order and gives a null PathInfo when the name is not there, so a
// caller has to check isNull() or compare a field that a null info cannot match. The first hit is
// enough, as a folder holds a name once.
PathInfo findByName(const PathInfos& infos, const QString& name)
{
    for (const PathInfo& info : infos) {
        if (info.path.name() == name)
            return info;
    }
    return PathInfo();
}

// The two times differ so that following a link by mistake shows: link-to-file would then report
// the time of file.txt.
constexpr qint64 fileTime = 1600000000;
constexpr qint64 linkTime = 1500000000;

}

// Packs two error codes and three yes-or-no checks into one number: the first code times ten, plus
// the second, plus 100 if a call returned items or the folder itself could not be seen. The caller
// compares it with the sum for two Refused codes, so any other outcome changes the number.
// runUnprivileged() is given the name of the piece as a string, so both must be changed together.
OB_UNPRIVILEGED_PIECE(readUnreadableFolder, args)
{
    const Path dir = dirPath(args.at(0));
    ErrorCode loadCode = ErrorCode::Success;
    const bool loadedNothing = FileSystem::loadUnsortedDirContents(dir, loadCode).isEmpty();
    ErrorCode listCode = ErrorCode::Success;
    const bool listedNothing = FileSystem::getChildPathInfos(dir, &listCode).isEmpty();
    // Looking at a folder needs access to its parent, not permission to read the folder, so its
    // own info must still come although the contents are refused.
    const bool stillSeen = !FileSystem::getPathInfo(dir).isNull();
    return int(loadCode) * 10 + int(listCode) + (loadedNothing && listedNothing && stillSeen ? 0 : 100);
}

// Gives 1 for "empty". emptyFolders() uses it on a locked folder that does hold a file.
OB_UNPRIVILEGED_PIECE(folderIsEmpty, args)
{
    return FileSystem::isDirEmpty(args.at(0)) ? 1 : 0;
}

class TestFileSystem : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and filled in initTestCase(); it has to be complete before m_listing is
    // taken.
    TempTree m_tree;
    // The names expected in the root of the tree, without the one that is not UTF-8;
    // listingHoldsEveryEntryOnce() looks for that one separately.
    QStringList m_names;
    // The listing of the root, taken once. Later tests use it as the reference and do not change
    // it.
    PathInfos m_listing;

private slots:
    // Qt Test calls this slot before all the others and skips them if it fails, so they can rely
    // on the tree and the listing.
    void initTestCase()
    {
        QVERIFY(m_tree.isValid());
        m_names = m_tree.makeMixedTree();
        QVERIFY(m_tree.setMode(QStringLiteral("file.txt"), 0640));
        QVERIFY(m_tree.setTime(QStringLiteral("file.txt"), fileTime));
        // Sets the time of the link itself. Were the link followed, file.txt would lose the time
        // set in the line before, and listedModesAndTimesAreTheItemsOwn() would fail.
        QVERIFY(m_tree.setTime(QStringLiteral("link-to-file"), linkTime));
        // The size, 5 * 2^30 = 5,368,709,120 bytes, does not fit in 32 bits, so a size cut short
        // on its way would be noticed. The LL keeps the shift itself from overflowing an int.
        // Being sparse, the file needs hardly any room on the disk.
        QVERIFY(m_tree.makeSparseFile(QStringLiteral("sparse-5g"), 5LL << 30));
        m_names.append(QStringLiteral("sparse-5g"));
        // Starts as the opposite of what is expected, so that Success proves the call has written
        // it. The other tests set their codes in the same way.
        ErrorCode code = ErrorCode::Failed;
        m_listing = FileSystem::getChildPathInfos(dirPath(m_tree.root()), &code, 100);
        QCOMPARE(code, ErrorCode::Success);
    }

    void listingHoldsEveryEntryOnce()
    {
        QStringList listed;
        for (const PathInfo& info : std::as_const(m_listing)) {
            // A path is made of the folder and the name read from it, so its parent has to be the
            // folder that was asked for.
            QCOMPARE(info.path.parent(), dirPath(m_tree.root()));
            listed.append(info.path.name());
        }
        QVERIFY(!listed.contains(QStringLiteral(".")));
        QVERIFY(!listed.contains(QStringLiteral("..")));
        // The name that is not UTF-8 arrives as its own name, without
        // replacement characters, and gives its bytes back.
        QString invalid;
        for (const QString& name : std::as_const(listed)) {
            // Compares bytes, as the decoded text of such a name is the codec's own affair. If no
            // entry matches, "invalid" stays null and the check after the loop fails.
            if (OB::FileNameCodec::encode(name) == TempTree::invalidUtf8Name())
                invalid = name;
        }
        QVERIFY(!invalid.isNull());
        QVERIFY(!invalid.contains(QChar::ReplacementCharacter));
        // The listed text has to lead back to the file: exists() must hand the original bytes to
        // the system.
        QVERIFY(FileSystem::exists(m_tree.path(invalid)));
        // Takes out one occurrence. A name listed twice would leave a second one behind and fail
        // the comparison with the expected names.
        listed.removeOne(invalid);
        // The system returns entries in no fixed order, so both lists are sorted before they are
        // compared.
        listed.sort();
        QStringList expected = m_names;
        expected.sort();
        QCOMPARE(listed, expected);
    }

    void listedKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dirPath");
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("size");

        QTest::newRow("file") << "file.txt" << false << int(S_IFREG) << qint64(6);
        QTest::newRow("folder") << "folder" << true << int(S_IFDIR) << qint64(0);
        // A link's size is the length of the text it holds: "file.txt" has 8 characters, while the
        // file itself has 6 bytes.
        QTest::newRow("link to file: size of its text") << "link-to-file" << false << int(S_IFLNK) << qint64(8);
        // The path counts as a folder because the target is one, but the mode still says link. The
        // size is 0 as for a folder, not the length of the link's text.
        QTest::newRow("link to folder: a folder path") << "link-to-folder" << true << int(S_IFLNK) << qint64(0);
        QTest::newRow("dangling link") << "dangling" << false << int(S_IFLNK) << qint64(14);
        // A link that leads in a circle has no target to look at, so it must come out as a link
        // that is not a folder, instead of failing the listing.
        QTest::newRow("looping link") << "loop" << false << int(S_IFLNK) << qint64(4);
        QTest::newRow("hidden file") << ".hidden" << false << int(S_IFREG) << qint64(1);
        QTest::newRow("name with a line feed") << "new\nline.txt" << false << int(S_IFREG) << qint64(12);
        QTest::newRow("5 GiB sparse file") << "sparse-5g" << false << int(S_IFREG) << (qint64(5) << 30);
    }

    void listedKinds()
    {
        QFETCH(QString, name);
        const PathInfo info = findByName(m_listing, name);
        QVERIFY(!info.isNull());
        QTEST(info.path.isDir(), "dirPath");
        // S_IFMT cuts off the permission bits, which the table does not give, and leaves the type.
        QTEST(int(info.mode & S_IFMT), "type");
        QTEST(info.size, "size");
        QCOMPARE(info.isSymLink(), (info.mode & S_IFMT) == S_IFLNK);
        QCOMPARE(info.isHidden(), name.startsWith(QLatin1Char('.')));
        // The listing agrees with the single-item query.
        QCOMPARE(FileSystem::getPathInfo(info.path), info);
    }

    void listedModesAndTimesAreTheItemsOwn()
    {
        const PathInfo file = findByName(m_listing, QStringLiteral("file.txt"));
        // The mode holds type and permissions together: 0100000 for a regular file and 0640 as set
        // in initTestCase().
        QCOMPARE(file.mode, quint16(S_IFREG | 0640));
        QCOMPARE(file.timestamp, fileTime);
        const PathInfo link = findByName(m_listing, QStringLiteral("link-to-file"));
        QCOMPARE(link.timestamp, linkTime);
        // Linux gives links the permissions 0777. The target has 0640, so this value shows that
        // the link itself was looked at.
        QCOMPARE(link.mode & 0777, 0777);
    }

    void kindListingHasTheSamePathsAndKinds()
    {
        ErrorCode code = ErrorCode::Failed;
        // The quick listing gives path and type alone; size and time stay 0 and the mode has no
        // permission bits. Code that takes such an info must not read those zeros as facts about
        // the file.
        const PathInfos kinds = FileSystem::getChildPathKinds(dirPath(m_tree.root()), &code, 100);
        QCOMPARE(code, ErrorCode::Success);
        QCOMPARE(kinds.size(), m_listing.size());
        // Compares the two listings by index. This works because the folder has not changed in
        // between and both keep the order in which it is read.
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const PathInfo& full = m_listing.at(i);
            const PathInfo& kind = kinds.at(i);
            // Paths compare equal whatever their kind: links to folders must stay folder paths.
            QCOMPARE(kind.path, full.path);
            QCOMPARE(kind.path.isDir(), full.path.isDir());
            QCOMPARE(int(kind.mode), int(full.mode & S_IFMT));
            QCOMPARE(kind.isSymLink(), full.isSymLink());
            QCOMPARE(kind.isRealDir(), full.isRealDir());
            QCOMPARE(kind.size, 0);
            QCOMPARE(kind.timestamp, 0);
        }

        const Path missing = dirPath(m_tree.path(QStringLiteral("no-such-folder")));
        // Has to be set before the call that warns. It is also a check, as Qt Test fails the test
        // if the message does not come. Error 2 is ENOENT, no such file or folder.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("content reading error: 2$")));
        code = ErrorCode::Success;
        QVERIFY(FileSystem::getChildPathKinds(missing, &code).isEmpty());
        QCOMPARE(code, ErrorCode::Failed);
    }

    // The stamps that come with a listing are those of the items, one by
    // one, links not followed; a failed listing gives none.
    void listingWithStampsGivesEachItemsStamp()
    {
        ErrorCode code = ErrorCode::Failed;
        // Starts with one entry on purpose. The list has to be replaced, not added to, or its size
        // would be one more than that of the listing.
        QList<FileSystem::Stamp> stamps{FileSystem::Stamp()};
        const PathInfos listed = FileSystem::getChildPathInfos(dirPath(m_tree.root()), stamps, &code);
        QCOMPARE(code, ErrorCode::Success);
        QCOMPARE(listed, m_listing);
        QCOMPARE(stamps.size(), listed.size());
        for (qsizetype i = 0; i < listed.size(); ++i) {
            QVERIFY(!stamps.at(i).isNull());
            // Entry i of one list belongs to entry i of the other. The stamp is compared with one
            // taken separately for the same path, so a shift between the lists would show.
            QVERIFY(stamps.at(i) == FileSystem::stamp(listed.at(i).path));
            // For a link the type is S_IFLNK, which shows that the stamp is that of the link and
            // not of its target.
            QCOMPARE(stamps.at(i).type, quint32(listed.at(i).mode & S_IFMT));
        }

        const Path missing = dirPath(m_tree.path(QStringLiteral("no-such-folder")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("content reading error: 2$")));
        // Passes the list still filled from the listing above. A failed call has to empty it, or
        // the old stamps would be taken for those of this folder.
        QVERIFY(FileSystem::getChildPathInfos(missing, stamps, &code).isEmpty());
        QCOMPARE(code, ErrorCode::Failed);
        QVERIFY(stamps.isEmpty());
    }

    // The same for one item looked at with its stamp; nothing there gives a
    // null stamp, whatever the stamp held before.
    void infoWithStampGivesTheItemsStamp()
    {
        // One stamp is used for all items, so each call must overwrite what the item before left.
        // After the loop it holds a real stamp, which the missing item then has to reset.
        FileSystem::Stamp stamp;
        for (const PathInfo& item : std::as_const(m_listing)) {
            QCOMPARE(FileSystem::getPathInfo(item.path, stamp), FileSystem::getPathInfo(item.path));
            QVERIFY(!stamp.isNull());
            QVERIFY(stamp == FileSystem::stamp(item.path));
        }
        QVERIFY(FileSystem::getPathInfo(filePath(m_tree.path(QStringLiteral("no-such-item"))), stamp).isNull());
        QVERIFY(stamp.isNull());
    }

    // loadUnsortedDirContents() gives the folder itself first and its children after it, which
    // makes one entry more than getChildPathInfos(). Code that wants the children has to skip the
    // first one.
    void loadedFolderComesFirst()
    {
        ErrorCode code = ErrorCode::Failed;
        const PathInfos loaded = FileSystem::loadUnsortedDirContents(dirPath(m_tree.root()), code, 100);
        QCOMPARE(code, ErrorCode::Success);
        QCOMPARE(loaded.size(), m_listing.size() + 1);
        // Safe to take, as the size check above leaves the function if the list is empty.
        const PathInfo self = loaded.first();
        QCOMPARE(self.path, dirPath(m_tree.root()));
        QCOMPARE(self.size, 0);
        QVERIFY(self.isRealDir());
        QCOMPARE(PathInfos(loaded.mid(1)), m_listing);
    }

    void emptyFolderListsNothing()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("empty")));
        ErrorCode code = ErrorCode::Failed;
        QVERIFY(FileSystem::getChildPathInfos(dirPath(tree.path(QStringLiteral("empty"))), &code).isEmpty());
        QCOMPARE(code, ErrorCode::Success);
        // An empty folder still gives one entry, itself. A failed load gives none, so the two can
        // be told apart even without the code.
        QCOMPARE(FileSystem::loadUnsortedDirContents(dirPath(tree.path(QStringLiteral("empty"))), code).size(), 1);
        QCOMPARE(code, ErrorCode::Success);
    }

    void missingFolderIsNotAccessDenied()
    {
        const Path missing = dirPath(m_tree.path(QStringLiteral("no-such-folder")));
        ErrorCode code = ErrorCode::Success;
        QVERIFY(FileSystem::loadUnsortedDirContents(missing, code).isEmpty());
        QCOMPARE(code, ErrorCode::Failed);

        // Built from the path to check the full text of the warning, which must name the folder.
        // Each ignoreMessage() covers one message, so it is set again for the second call.
        const QByteArray expected = "folder " + missing.asString().toUtf8() + " content reading error: 2";
        QTest::ignoreMessage(QtWarningMsg, expected.constData());
        code = ErrorCode::Success;
        QVERIFY(FileSystem::getChildPathInfos(missing, &code).isEmpty());
        QCOMPARE(code, ErrorCode::Failed);
        QTest::ignoreMessage(QtWarningMsg, expected.constData());
        QVERIFY(FileSystem::getChildPathInfos(missing).isEmpty());   // the code pointer may be null
    }

    void fileIsNoFolder()
    {
        // Error 20 is ENOTDIR: the item is there but cannot be opened as a folder. The code is
        // Failed; Refused is kept for missing permission.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("content reading error: 20$")));
        ErrorCode code = ErrorCode::Success;
        QVERIFY(FileSystem::getChildPathInfos(dirPath(m_tree.path(QStringLiteral("file.txt"))), &code).isEmpty());
        QCOMPARE(code, ErrorCode::Failed);
    }

    void unreadableFolderIsAccessDenied()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("private/secret"), "s"));
        // Mode 0700 shuts out everyone but the owner. The user who made the folder could still
        // read it, so the question has to be put by another one.
        QVERIFY(tree.setMode(QStringLiteral("private"), 0700));
        const Path dir = dirPath(tree.path(QStringLiteral("private")));
        const int result = OB::Test::runUnprivileged("readUnreadableFolder", {dir.toString()});
        // Two Refused codes and no 100 added: both calls refused, nothing listed, and the folder
        // itself still visible.
        QCOMPARE(result, int(ErrorCode::Refused) * 10 + int(ErrorCode::Refused));
    }

    void pathInfoOfSingleItems_data()
    {
        QTest::addColumn<QString>("rel");
        // "askAsDir" is the kind the caller claims, "isDir" the one found on the disk. In two rows
        // they contradict each other, and the disk has to win.
        QTest::addColumn<bool>("askAsDir");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<bool>("isLink");

        QTest::newRow("file") << "file.txt" << false << false << false;
        QTest::newRow("file asked as folder") << "file.txt" << true << false << false;
        QTest::newRow("folder asked as file") << "folder" << false << true << false;
        QTest::newRow("link to folder") << "link-to-folder" << false << true << true;
        QTest::newRow("dangling link") << "dangling" << false << false << true;
        QTest::newRow("file inside") << "folder/inner.txt" << false << false << false;
    }

    void pathInfoOfSingleItems()
    {
        QFETCH(QString, rel);
        QFETCH(bool, askAsDir);
        const QString text = m_tree.path(rel);
        ErrorCode code = ErrorCode::Failed;
        // The path may go in with the wrong kind. The info returns a path of the right kind but
        // with the same text, so callers should go on with info.path and not with the path they
        // asked for.
        const PathInfo info = FileSystem::getPathInfo(Path::fromString(text, askAsDir), code);
        QCOMPARE(code, ErrorCode::Success);
        QTEST(info.path.isDir(), "isDir");
        QTEST(info.isSymLink(), "isLink");
        QCOMPARE(info.path.toString(), text);
        QCOMPARE(info.timestamp, FileSystem::timestamp(text));
        // Both forms of text reading agree with it.
        QCOMPARE(FileSystem::getPathInfoFromStr(text), info);
        // Splits the text at the last slash, so for "folder/inner.txt" the parent is the folder
        // inside the tree, not its root.
        const QString parent = text.left(text.lastIndexOf(QLatin1Char('/')));
        QCOMPARE(FileSystem::getCaseCorrectPathInfo(dirPath(parent), info.path.name()), info);
    }

    void pathInfoFailures()
    {
        ErrorCode code = ErrorCode::Success;
        // A null path has to give Failed like any other item that cannot be found, without the
        // caller checking it first.
        QVERIFY(FileSystem::getPathInfo(Path(), code).isNull());
        QCOMPARE(code, ErrorCode::Failed);
        code = ErrorCode::Success;
        QVERIFY(FileSystem::getPathInfo(filePath(m_tree.path(QStringLiteral("missing"))), code).isNull());
        QCOMPARE(code, ErrorCode::Failed);
        // Below a file nothing exists; this is a failure, not "access denied".
        code = ErrorCode::Success;
        QVERIFY(FileSystem::getPathInfo(filePath(m_tree.path(QStringLiteral("file.txt/x"))), code).isNull());
        QCOMPARE(code, ErrorCode::Failed);
    }

    void rootInfo()
    {
        const PathInfo root = FileSystem::getPathInfo(Path::root());
        QCOMPARE(root.path, Path::root());
        QVERIFY(root.isRealDir());
        QVERIFY(root.timestamp > 0);
        // The two ways to ask about the root differ: getPathInfo() reads its time from the disk,
        // while the text "/" gives an info with size, time and mode all 0.
        QCOMPARE(FileSystem::getPathInfoFromStr(QStringLiteral("/")), PathInfo(Path::root(), 0, 0, 0));
    }

    void pathInfoFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");   // a path text, or empty for a null info

        QTest::newRow("empty") << "" << "";
        QTest::newRow("relative") << "usr/lib" << "";
        QTest::newRow("tilde form") << "~/x" << "";
        // "%1" stands for the root of the tree, known only at run time. The test fills it in
        // without its leading slash, so the rows can write the slashes themselves, also doubled
        // ones.
        QTest::newRow("missing") << "/%1/missing" << "";
        QTest::newRow("doubled and trailing slashes") << "/%1//folder/" << "/%1/folder/";
        // The last part is a dot, which names the folder it stands in, so the result is the path
        // of the folder without the dot.
        QTest::newRow("dot names the folder") << "/%1/folder/." << "/%1/folder/";
        QTest::newRow("file") << "/%1/folder//inner.txt" << "/%1/folder/inner.txt";
    }

    void pathInfoFromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Drops the leading slash: "/%1//folder/" with "tmp/t" becomes "/tmp/t//folder/".
        const QString root = m_tree.root().mid(1);
        const PathInfo info = FileSystem::getPathInfoFromStr(text.arg(root));
        if (expected.isEmpty()) {
            QVERIFY(info.isNull());
            return;
        }
        QCOMPARE(info.path, Path(expected.arg(root)));
        // A time above 0 shows that the info was read from the disk and not just made from the
        // text.
        QVERIFY(info.timestamp > 0);
    }

    void uncTextWithoutShare()
    {
        QVERIFY(FileSystem::getPathInfoFromStr(QStringLiteral("//")).isNull());
        // The text alone makes this info: the host name is turned to capitals and the mode stays
        // 0, as there is no item on the disk to read it from. Two slashes without a name give
        // nothing.
        const PathInfo host = FileSystem::getPathInfoFromStr(QStringLiteral("//server"));
        QCOMPARE(host.path.toString(), QStringLiteral("//SERVER"));
        QVERIFY(host.path.isUncHost());
        QCOMPARE(host.mode, quint16(0));
    }

    void brokenLinkExistsButIsNeitherKind()
    {
        const QString dangling = m_tree.path(QStringLiteral("dangling"));
        // exists() asks about the link itself, while isFile() and isDir() ask about what it leads
        // to. A dangling link therefore exists but is neither, and code must not conclude from two
        // false answers that the name is free.
        QVERIFY(FileSystem::exists(dangling));
        QVERIFY(!FileSystem::isFile(dangling));
        QVERIFY(!FileSystem::isDir(dangling));
        QVERIFY(FileSystem::isDir(m_tree.path(QStringLiteral("link-to-folder"))));
        QVERIFY(FileSystem::isFile(m_tree.path(QStringLiteral("link-to-file"))));
        QVERIFY(!FileSystem::exists(m_tree.path(QStringLiteral("missing"))));
    }

    // A name or path too long for the system names no item: it does not
    // exist, so a search for a free name goes on past it; its presence
    // stays unknown, with the system's reason, for whoever must not take it
    // for gone.
    void tooLongIsNoItem_data()
    {
        QTest::addColumn<QString>("rel");
        // One byte more than the 255 that nameMax() reports below.
        QTest::newRow("a name of 256 bytes") << QString(256, QLatin1Char('n'));
        // Each part has 200 characters and is short enough for a name; 21 * 201 + 1 = 4,222
        // characters are too many for a path. So this row meets the limit for paths alone.
        QTest::newRow("a path past 4,096 bytes") << (QString(200, QLatin1Char('p')) + QLatin1Char('/')).repeated(21)
                + QStringLiteral("x");
    }

    void tooLongIsNoItem()
    {
        QFETCH(QString, rel);
        const QString path = m_tree.path(rel);
        QVERIFY(!FileSystem::exists(path));
        int error = 0;
        QCOMPARE(FileSystem::presence(path, &error), FileSystem::Presence::Unknown);
        QCOMPARE(error, ENAMETOOLONG);
        // Set to a value the call would not give, so that 0 shows it was written. Absent comes
        // with no error; Unknown comes with the reason.
        error = -1;
        QCOMPARE(FileSystem::presence(m_tree.path(QStringLiteral("missing")), &error), FileSystem::Presence::Absent);
        QCOMPARE(error, 0);
        QCOMPARE(FileSystem::nameMax(m_tree.root()), qsizetype(255));
        // The path itself cannot be looked up, and still the limit has to come back, so that a
        // name can be shortened to fit.
        QCOMPARE(FileSystem::nameMax(path), qsizetype(255));
    }

    void statsOfMissingAndLinks()
    {
        const QString missing = m_tree.path(QStringLiteral("missing"));
        // A missing item gives zeros and no error. As an empty file also has size 0, these
        // functions cannot answer whether something exists; presence() and exists() do.
        QCOMPARE(FileSystem::pathStats(missing), (QPair<qint64, qint64>(0, 0)));
        QCOMPARE(FileSystem::fileSize(missing), 0);
        QCOMPARE(FileSystem::timestamp(missing), 0);
        const QString link = m_tree.path(QStringLiteral("link-to-file"));
        // The pair is size and time, both of the link: 8 for the text "file.txt", and the time set
        // for the link.
        QCOMPARE(FileSystem::pathStats(link), (QPair<qint64, qint64>(8, linkTime)));
        QCOMPARE(FileSystem::fileSize(m_tree.path(QStringLiteral("sparse-5g"))), qint64(5) << 30);
        QCOMPARE(FileSystem::timestamp(m_tree.path(QStringLiteral("file.txt"))), fileTime);
    }

    void linkTargets()
    {
        TempTree tree;
        // Long enough that a small fixed buffer would cut it off; the whole text has to come back.
        const QString longTarget = QString(3000, QLatin1Char('x'));
        QVERIFY(tree.makeSymlink(QStringLiteral("long"), longTarget));
        QVERIFY(tree.makeSymlink(QStringLiteral("sub/relative"), QStringLiteral("../file")));
        QVERIFY(tree.makeSymlink(QStringLiteral("absolute"), QStringLiteral("/usr/bin")));
        QVERIFY(tree.makeFile(QStringLiteral("file")));

        auto info = [&tree](const QString& rel) { return FileSystem::getPathInfo(filePath(tree.path(rel))); };
        QCOMPARE(FileSystem::linkTarget(info(QStringLiteral("long"))), longTarget);
        // linkTarget() gives the text as it stands in the link, relative parts included.
        QCOMPARE(FileSystem::linkTarget(info(QStringLiteral("sub/relative"))), QStringLiteral("../file"));
        QCOMPARE(FileSystem::linkTarget(info(QStringLiteral("absolute"))), QStringLiteral("/usr/bin"));
        QVERIFY(FileSystem::linkTarget(info(QStringLiteral("file"))).isNull());
        // An info made by hand for a path where nothing is. The answer is a null string, as for an
        // item that is no link.
        QVERIFY(FileSystem::linkTarget(PathInfo(filePath(tree.path(QStringLiteral("gone"))), 0, 0, 0)).isNull());

        // A relative target counts from the folder of the link: "sub" with "../file" leads to
        // "file" in the root of the tree.
        QCOMPARE(FileSystem::absoluteLinkTarget(info(QStringLiteral("sub/relative"))), tree.path(QStringLiteral("file")));
        QVERIFY(FileSystem::absoluteLinkTarget(info(QStringLiteral("file"))).isEmpty());
    }

    // Which items the way from an item through its links passes; the item at
    // the other end is looked at itself, never followed. A folder also counts
    // when it holds an item on the way. "way:" rows ask wayMeets() of the
    // path itself, its folders being on the way.
    void leadsTo_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("leads");

        QTest::newRow("an item to itself") << "b/f" << "b/f" << true;
        // Two names of one file have no link between them and different paths, so items must be
        // compared by what they are on the disk, not by text.
        QTest::newRow("a hard link to its other name") << "b/hard" << "b/f" << true;
        QTest::newRow("a link to what it leads to") << "a/rel" << "b/f" << true;
        QTest::newRow("an absolute link to what it leads to") << "a/abs" << "b/f" << true;
        QTest::newRow("a chain to its end") << "a/chain" << "b/f" << true;
        QTest::newRow("a chain to a link on its way") << "a/chain" << "c/hop" << true;
        QTest::newRow("through a link to the folder") << "a/viaFolder" << "b/f" << true;
        // The folders of the item's path are followed, here "lb" to "b"; only its last part is
        // taken as it is.
        QTest::newRow("to the file through a link to its folder") << "a/rel" << "lb/f" << true;
        QTest::newRow("a link to another file") << "a/other" << "b/f" << false;
        // "a/abs" is looked at as the link it is. It shares its end with "a/rel", but the way from
        // "a/rel" does not pass it.
        QTest::newRow("another link to the same file is not on the way") << "a/rel" << "a/abs" << false;
        QTest::newRow("a file to a link that leads to it") << "b/f" << "a/rel" << false;
        QTest::newRow("a dangling link") << "a/dangling" << "b/f" << false;
        QTest::newRow("nothing at the other end") << "a/rel" << "b/none" << false;
        // The two links point at each other, so following them needs a limit or a memory of what
        // was seen; otherwise this call would not return.
        QTest::newRow("a loop ends") << "a/loop1" << "b/f" << false;
        QTest::newRow("a loop passes its own links") << "a/loop1" << "a/loop2" << true;
        QTest::newRow("a link to the folder that holds its end") << "a/rel" << "b" << true;
        QTest::newRow("a link to the folder that holds a link on its way") << "a/chain" << "c" << true;
        QTest::newRow("through a link to the folder, to that link") << "a/viaFolder" << "lb" << true;
        QTest::newRow("through a link to the folder, to the folder") << "a/viaFolder" << "b" << true;
        // The way is a/intoAlias, c/viaAlias, alias/f, and "alias" leads through "lb" to "b". The
        // folder is found although no link on the way names it directly.
        QTest::newRow("into a folder by another name, to the folder") << "a/intoAlias" << "b" << true;
        QTest::newRow("a link off the way to the same folder") << "a/rel" << "lb" << false;
        QTest::newRow("a folder that holds nothing on the way") << "a/rel" << "c" << false;
        // leadsTo() does not count the folder that the starting item lies in. wayMeets() does, as
        // the first "way:" row shows with the same two paths.
        QTest::newRow("a file to the folder that holds it") << "b/f" << "b" << false;
        QTest::newRow("way: a path to its folder") << "way:b/f" << "b" << true;
        QTest::newRow("way: a path to a link to its folder") << "way:lb/f" << "lb" << true;
        QTest::newRow("way: a path to a link off it") << "way:b/f" << "lb" << false;
        QTest::newRow("way: a path to another folder") << "way:b/f" << "c" << false;
    }

    void leadsTo()
    {
        QFETCH(QString, from);
        QFETCH(QString, item);
        QFETCH(bool, leads);

        // Qt Test calls the slot once for each row, so each starts with a fresh tree.
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("b/f"), "f"));
        QVERIFY(tree.makeFile(QStringLiteral("b/g"), "g"));
        // A second name for the same file, made with the system call. encodeName() turns the paths
        // into the bytes that the call takes.
        QCOMPARE(::link(QFile::encodeName(tree.path(QStringLiteral("b/f"))).constData(),
                        QFile::encodeName(tree.path(QStringLiteral("b/hard"))).constData()),
                 0);
        QVERIFY(tree.makeSymlink(QStringLiteral("a/rel"), QStringLiteral("../b/f")));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/abs"), tree.path(QStringLiteral("b/f"))));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/chain"), QStringLiteral("../c/hop")));
        QVERIFY(tree.makeSymlink(QStringLiteral("c/hop"), QStringLiteral("../b/f")));
        QVERIFY(tree.makeSymlink(QStringLiteral("lb"), QStringLiteral("b")));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/viaFolder"), QStringLiteral("../lb/f")));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/other"), QStringLiteral("../b/g")));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/dangling"), QStringLiteral("../b/none")));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/loop1"), QStringLiteral("loop2")));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/loop2"), QStringLiteral("loop1")));
        QVERIFY(tree.makeSymlink(QStringLiteral("alias"), QStringLiteral("lb")));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/intoAlias"), QStringLiteral("../c/viaAlias")));
        QVERIFY(tree.makeSymlink(QStringLiteral("c/viaAlias"), tree.path(QStringLiteral("alias/f"))));

        // The prefix chooses the function to ask; mid(4) cuts off its four characters before the
        // path is used.
        if (from.startsWith(QLatin1String("way:")))
            QCOMPARE(FileSystem::wayMeets(tree.path(from.mid(4)), tree.path(item)), leads);
        else
            QCOMPARE(FileSystem::leadsTo(tree.path(from), tree.path(item)), leads);
    }

    // Every link on the way followed as far as the path exists; the rest
    // stays as it stands.
    void resolvedPathSoFar_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved"); // below the tree's real root
        QTest::newRow("a folder") << "b" << "b";
        QTest::newRow("through a link to a folder") << "lb/f" << "b/f";
        // "lb" exists and is replaced by "b". Nothing is there from "new" on, so the rest is added
        // unchanged.
        QTest::newRow("a missing end") << "lb/new/deeper" << "b/new/deeper";
        // "lb" leads to "b", and one step up from there is the root of the tree, so "new" ends up
        // directly below it.
        QTest::newRow("a missing end after a dot dot") << "lb/../new" << "new";
        // The target "none" does not exist, so the link is not replaced and keeps its own name in
        // the result.
        QTest::newRow("a dangling link") << "dangling/x" << "dangling/x";
    }

    void resolvedPathSoFar()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("b/f"), "f"));
        QVERIFY(tree.makeSymlink(QStringLiteral("lb"), QStringLiteral("b")));
        QVERIFY(tree.makeSymlink(QStringLiteral("dangling"), QStringLiteral("none")));
        // The temporary folder may itself lie behind a link. The result has all links resolved, so
        // it must be compared with the real path of the root.
        const QString root = QFileInfo(tree.root()).canonicalFilePath();
        QCOMPARE(FileSystem::resolvedPathSoFar(tree.path(path)), root + '/' + resolved);
    }

    void linkWithoutSizeIsReadWhole()
    {
        // Links of procfs report size 0 although they have a text.
        const PathInfo exe = FileSystem::getPathInfo(filePath(QStringLiteral("/proc/self/exe")));
        QVERIFY(exe.isSymLink());
        // Makes sure of the case at hand before the text is read: with size 0 the room for the
        // text cannot be taken from the info.
        QCOMPARE(exe.size, 0);
        QCOMPARE(FileSystem::linkTarget(exe), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    }

    void emptyFolders()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("empty")));
        QVERIFY(tree.makeFile(QStringLiteral("hidden-only/.h")));
        QVERIFY(tree.makeSymlink(QStringLiteral("dangling-only/l"), QStringLiteral("nowhere")));
        QVERIFY(tree.makeFile(QStringLiteral("locked/x")));
        QVERIFY(tree.setMode(QStringLiteral("locked"), 0700));
        QVERIFY(FileSystem::isDirEmpty(tree.path(QStringLiteral("empty"))));
        // Hidden files count as contents, and so does a dangling link in the next check, although
        // it leads to nothing.
        QVERIFY(!FileSystem::isDirEmpty(tree.path(QStringLiteral("hidden-only"))));
        QVERIFY(!FileSystem::isDirEmpty(tree.path(QStringLiteral("dangling-only"))));
        // True also for a folder that is not there, so "empty" does not prove that the folder
        // exists.
        QVERIFY(FileSystem::isDirEmpty(tree.path(QStringLiteral("missing"))));
        const QString locked = tree.path(QStringLiteral("locked"));
        // The folder holds "x", but this user may not read it and gets "empty". Before anything is
        // removed on the strength of isDirEmpty(), keep in mind that an unreadable folder gives
        // the same answer.
        QCOMPARE(OB::Test::runUnprivileged("folderIsEmpty", {locked}), 1);
    }

    void driveTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");

        QTest::newRow("unknown") << 0 << "Drive";
        QTest::newRow("root") << 1 << "Root";
        QTest::newRow("removable") << 2 << "Removable drive";
        QTest::newRow("hard") << 3 << "Hard drive";
        QTest::newRow("read-only") << 4 << "Read-only drive";
        QTest::newRow("network") << 5 << "Network drive";
        QTest::newRow("ram") << 6 << "RAM drive";
        QTest::newRow("cloud") << 7 << "Cloud storage";
        // The numbers 0 to 7 have names of their own; one past them or below 0 has to fall back to
        // the name for an unknown drive.
        QTest::newRow("past the end") << 8 << "Drive";
        QTest::newRow("negative") << -1 << "Drive";
    }

    void driveTypes()
    {
        QFETCH(int, type);
        QTEST(FileSystem::getDriveTypeName(FileSystem::DriveType(type)), "name");
    }

    void driveTypeOfPaths()
    {
        QCOMPARE(FileSystem::getDriveType(QStringLiteral("/")), FileSystem::RootDrive);
        // Only "/" gets a type of its own here. A path below /media is not taken for a removable
        // drive because of its place.
        QCOMPARE(FileSystem::getDriveType(QStringLiteral("/media/usb")), FileSystem::UnknownDrive);
        QCOMPARE(FileSystem::getDriveType(QString()), FileSystem::UnknownDrive);
    }

    void volumeQueries()
    {
        QVERIFY(FileSystem::bytesAvailable(dirPath(m_tree.root())) > 0);
        // A volume that cannot be asked gives -1, which stays distinct from 0, a full one.
        QCOMPARE(FileSystem::bytesAvailable(dirPath(QStringLiteral("/no/such/volume/here"))), -1);
        QVERIFY(FileSystem::isExecutable(dirPath(m_tree.path(QStringLiteral("folder")))));
        // file.txt has mode 0640, without any permission to execute. The folder in the check
        // before has that permission, where it means that it may be entered.
        QVERIFY(!FileSystem::isExecutable(filePath(m_tree.path(QStringLiteral("file.txt")))));
        QVERIFY(!FileSystem::isAppBundle(dirPath(m_tree.path(QStringLiteral("folder")))));
        // Colon and question mark are ordinary characters in a Linux file name.
        QVERIFY(FileSystem::isValidName(QStringLiteral("any:name?")));
        QVERIFY(FileSystem::isReadable(m_tree.path(QStringLiteral("file.txt"))));
        QVERIFY(FileSystem::isWritable(m_tree.path(QStringLiteral("file.txt"))));
    }
};

OB_TEST_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
