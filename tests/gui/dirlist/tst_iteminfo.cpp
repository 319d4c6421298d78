/*
 * Checks the label and value rows that ItemInfo builds for files, folders, links, archive entries,
 * bookmarks and drives, as read back from its HTML. A data table pairs a kind of item with its
 * expected rows; one test function builds the item, parses toHtml() and compares labels, then
 * values. Separate tests cover cut descriptions, rotated images, markup and free space. Files live
 * in a temporary tree, while drives and bookmarks go into the shared CoreObjects and must be set
 * before the ItemInfo that looks them up is built.
 */
#include "gui/dirlist/iteminfo.h"

#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/archives/pathparser.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/imageutils.h"
#include "gui/foundation/thumbnailprovider.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "iteminfotesting.h"
#include "temptree.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>

#include <optional>

using OB::DirContentInfo;
using OB::DriveInfo;
using OB::FileSystem;
using OB::ItemInfo;
using OB::Path;
using OB::PathInfo;
using OB::Test::Rows;

using OB::Test::text;

namespace {

// Going through the path parser lets one helper serve plain paths and paths that run on into an
// archive, such as a.tar/pic.png.
PathInfo infoOf(const QString& text)
{
    return OB::PathParser::parsePath(text, nullptr).pathInfo;
}

// The file format follows from the suffix of the path, so the same helper could write other types.
// Callers must check the result, since a failed write would otherwise show up later as missing
// rows.
bool writeImage(const QString& path, const QSize& size, const QString& description)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is written.
    image.fill(Qt::red);
    QImageWriter writer(path);
    if (!description.isNull())
        writer.setText(QStringLiteral("Description"), description);
    return writer.write(image);
}

// Feeds a made-up drive list straight into the shared watcher's handler, so the drive tests don't
// depend on what is mounted on the machine.
void setDrives(const OB::DriveInfos& drives)
{
    // The watcher is switched off before the list goes in; while active it could report the
    // machine's real drives over the made-up ones.
    OB::CoreObjects::drivesWatcher()->setActive(false);
    OB::CoreObjects::drivesWatcher()->onDrivesRetrieved(drives);
}

// A free share of a quarter is built in: a total of 4096 gives 1024 bytes available, which the
// free space test expects to read as 25%. A total of 0 gives 0 available.
DriveInfo drive(const QString& root, const QString& name, bool ready, qint64 total, int type = FileSystem::HardDrive)
{
    DriveInfo info;
    info.path = Path::fromString(root, true);
    info.name = name;
    info.fileSystemType = QStringLiteral("ext4");
    info.valid = true;
    info.ready = ready;
    info.bytesTotal = total;
    info.bytesAvailable = total / 4;
    info.driveType = type;
    return info;
}

}

class TestItemInfo : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    // Qt Test pairs the two by name: rows_data() runs first, then rows() once for each row it
    // added, with the columns fetched by name.
    void rows_data();
    void rows();
    void longDescriptionIsCut();
    void imageSizeFollowsStoredRotation();
    void markupInValuesStaysText();
    void freeSpaceOfVolumeWithoutSize();
};

// The table pins which rows appear for a kind of item and in what order. A label alone checks
// presence and place; "Label=" with nothing after it also demands an empty value, so the two forms
// are not interchangeable.
void TestItemInfo::rows_data()
{
    QTest::addColumn<QString>("kind");
    // The labels in display order; "Label=value" also checks the value.
    QTest::addColumn<QStringList>("expected");

    // Labels are taken from the program's own texts where it has an Id for them, so a reworded
    // text doesn't break the table. Those without one here, such as "Accessed", are spelled out
    // and must match exactly.
    const QString name = text(OB::Texts::Id::Name);
    const QString location = text(OB::Texts::Id::Location);
    const QString type = text(OB::Texts::Id::Type);
    const QString size = text(OB::Texts::Id::Size);
    const QString modified = text(OB::Texts::Id::Modified);
    const QString owner = text(OB::Texts::Id::Owner);
    const QString group = text(OB::Texts::Id::Group);
    const QString permissions = text(OB::Texts::Id::Permissions);
    const QString linkTarget = text(OB::Texts::Id::LinkTarget);
    const QString dimensions = text(OB::Texts::Id::Dimensions);
    const QString description = text(OB::Texts::Id::Description);
    const QString content = text(OB::Texts::Id::Content);
    const QString drive = text(OB::Texts::Id::Drive);
    const QString path = text(OB::Texts::Id::Path);
    const QString status = text(OB::Texts::Id::Status);
    const QString unavailable = text(OB::Texts::Id::Unavailable);
    const QString accessed = QStringLiteral("Accessed");
    const QString mime = QStringLiteral("MIME type");
    const QString symlink = text(OB::Texts::Id::Symlink);

    QTest::newRow("regular file") << "file"
                                  << QStringList{name + "=a.txt", location, type + "=" + text(OB::Texts::Id::File),
                                                 size, modified, accessed, owner, group, permissions,
                                                 mime + "=text/plain"};
    QTest::newRow("image") << "image"
                           << QStringList{name, location, type, size, modified, accessed, owner, group, permissions,
                                          mime + "=image/png", dimensions, description + "=A red square"};
    QTest::newRow("folder with content")
        << "folder"
        << QStringList{name + "=folder", location, type + "=" + text(OB::Texts::Id::Folder), modified, accessed,
                       owner, group, permissions, content, text(OB::Texts::Id::ContentSize),
                       text(OB::Texts::Id::ContentModified)};
    // The same folder on disk as in the row above, with a content info that reports an error: one
    // Content row saying so takes the place of the three content rows.
    QTest::newRow("unreadable content") << "unreadable content"
                                        << QStringList{name, location, type, modified, accessed, owner, group,
                                                       permissions, content + "=" + text(OB::Texts::Id::NotAvailable)};
    QTest::newRow("archive file") << "archive"
                                  << QStringList{name + "=a.tar", location, type + "=" + text(OB::Texts::Id::Archive),
                                                 size, modified, accessed, owner, group, permissions,
                                                 mime + "=application/x-tar"};
    // Entries inside an archive have no Modified or Accessed row, and their owner and group rows
    // stay but are empty. The image type is still named, yet no Dimensions row follows.
    QTest::newRow("archived image")
        << "archived image"
        << QStringList{name + "=pic.png", location, type + "=Archived file", size, owner + "=", group + "=",
                       permissions, mime + "=image/png"};
    QTest::newRow("archived folder") << "archived folder"
                                     << QStringList{name + "=dir", location, type + "=Archived folder", owner + "=",
                                                    group + "=", permissions};
    // A dangling link keeps its Size row, whereas the link to a former folder below has none.
    QTest::newRow("dangling link")
        << "dangling link"
        << QStringList{name + "=dangling", location, type + "=" + symlink + " (missing target)",
                       linkTarget + "=nowhere", size, modified, accessed, owner, group, permissions};
    QTest::newRow("link to a folder that became a file")
        << "link to former folder"
        << QStringList{name + "=link", location, type + "=" + symlink + " (invalid target type)",
                       linkTarget + "=target", modified, accessed, owner, group, permissions};
    // Unlike links on disk, a link in an archive gets no row for its target.
    QTest::newRow("link inside an archive") << "archived link"
                                            << QStringList{name + "=lnk", location, type + "=" + symlink, size,
                                                           owner + "=", group + "=", permissions};
    QTest::newRow("bookmark") << "bookmark"
                              << QStringList{text(OB::Texts::Id::Bookmark) + "=Docs", path, modified, accessed,
                                             owner, group, permissions};
    QTest::newRow("bookmark gone") << "bookmark gone"
                                   << QStringList{text(OB::Texts::Id::Bookmark) + "=Docs", path,
                                                  status + "=" + unavailable};
    // The root is given as /media/stick, and the Path row is expected with a slash at the end.
    QTest::newRow("drive named") << "drive named"
                                 << QStringList{drive + "=Stick", path + "=/media/stick/", type, "Total space",
                                                "Free space", "File system=ext4"};
    // Without a name the path moves up into the Drive row, and the separate Path row goes.
    QTest::newRow("drive unnamed") << "drive unnamed"
                                   << QStringList{drive + "=/media/stick/", type, "Total space", "Free space",
                                                  "File system=ext4"};
    // A drive that isn't ready shows its status in place of the space and file system rows,
    // although the fixture fills in those numbers here too.
    QTest::newRow("drive not ready") << "drive not ready"
                                     << QStringList{drive + "=Stick", path, type, status + "=" + unavailable};
    // The fixture is ready and has a size, so it is the drive type alone that ends the list after
    // Type.
    QTest::newRow("cloud drive") << "cloud drive" << QStringList{drive + "=Stick", path, type};
    // A null info must still give these four rows, with empty values.
    QTest::newRow("null info") << "null" << QStringList{name + "=", type + "=", owner + "=", group + "="};
}

void TestItemInfo::rows()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);

    // Each data row gets a tree of its own, so a kind may change files without disturbing the
    // next.
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("a.txt"), "hello"));
    QVERIFY(tree.makeDir(QStringLiteral("folder")));
    QVERIFY(tree.makeFile(QStringLiteral("folder/inner.txt"), "inner"));
    QVERIFY(writeImage(tree.path(QStringLiteral("pic.png")), QSize(3, 2), QStringLiteral("A red square")));
    // pic.png must be on disk by now, as its bytes are read back into the archive. The folder
    // "dir" has no entry of its own and is known just from dir/inner.txt.
    QVERIFY(OB::Test::writeTar(tree.path(QStringLiteral("a.tar")),
                               {{"pic.png", OB::Test::readFile(tree.path(QStringLiteral("pic.png"))), {}},
                                {"dir/inner.txt", "inner", {}},
                                {"lnk", {}, "pic.png"}}));
    QVERIFY(tree.makeSymlink(QStringLiteral("dangling"), QStringLiteral("nowhere")));

    // The kinds use different constructors and some need set-up first, so the object is made in
    // place inside the chosen branch.
    std::optional<ItemInfo> info;
    if (kind == QLatin1String("file")) {
        info.emplace(infoOf(tree.path(QStringLiteral("a.txt"))), DirContentInfo(), false);
    } else if (kind == QLatin1String("image")) {
        info.emplace(infoOf(tree.path(QStringLiteral("pic.png"))), DirContentInfo(), false);
        QCOMPARE(info->dimensions, QSize(3, 2));
    } else if (kind == QLatin1String("folder")) {
        DirContentInfo content{DirContentInfo::Complete, 0, 1, 0, 5, 1000};
        info.emplace(infoOf(tree.path(QStringLiteral("folder"))), content, false);
    } else if (kind == QLatin1String("unreadable content")) {
        DirContentInfo content{DirContentInfo::Error, 0, 0, 0, 0, 0};
        info.emplace(infoOf(tree.path(QStringLiteral("folder"))), content, false);
    } else if (kind == QLatin1String("archive")) {
        info.emplace(infoOf(tree.path(QStringLiteral("a.tar"))), DirContentInfo(), false);
    } else if (kind == QLatin1String("archived image")) {
        // A preview is asked for with the last argument, and for an archived image none comes; its
        // size stays at the invalid QSize(-1, -1).
        info.emplace(infoOf(tree.path(QStringLiteral("a.tar/pic.png"))), DirContentInfo(), true);
        QCOMPARE(info->dimensions, QSize(-1, -1));
        QVERIFY(info->preview.isNull());
    } else if (kind == QLatin1String("archived folder")) {
        info.emplace(infoOf(tree.path(QStringLiteral("a.tar/dir/"))), DirContentInfo(), false);
    } else if (kind == QLatin1String("dangling link")) {
        info.emplace(infoOf(tree.path(QStringLiteral("dangling"))), DirContentInfo(), false);
        QCOMPARE(info->linkTargetError, QStringLiteral("(missing target)"));
    } else if (kind == QLatin1String("link to former folder")) {
        QVERIFY(tree.makeDir(QStringLiteral("target")));
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("target")));
        // The order matters: the link's info is read while its target is still a folder. Then the
        // folder is replaced by a file of the same name, and the ItemInfo built last meets a
        // target that no longer fits the info it was given.
        const PathInfo link = FileSystem::getPathInfo(Path::fromString(tree.path(QStringLiteral("link")), true));
        QVERIFY(link.isSymLink());
        QVERIFY(QDir(tree.path(QStringLiteral("target"))).removeRecursively());
        QVERIFY(tree.makeFile(QStringLiteral("target"), "now a file"));
        info.emplace(link, DirContentInfo(), false);
    } else if (kind == QLatin1String("archived link")) {
        info.emplace(infoOf(tree.path(QStringLiteral("a.tar/lnk"))), DirContentInfo(), false);
        QVERIFY(info->linkTarget.isEmpty());
    } else if (kind == QLatin1String("bookmark") || kind == QLatin1String("bookmark gone")) {
        const Path folder = Path::fromString(tree.path(QStringLiteral("folder")), true);
        OB::CoreObjects::bookmarks()->addBookmark({QStringLiteral("Docs"), folder, QKeySequence()});
        // The folder exists in both cases. The default PathInfo stands for a bookmark whose place
        // can't be read, and that alone brings the "unavailable" status.
        const PathInfo pathInfo = kind == QLatin1String("bookmark") ? FileSystem::getPathInfo(folder) : PathInfo();
        info.emplace(folder, pathInfo, DirContentInfo(), false);
    } else if (kind.startsWith(QLatin1String("drive")) || kind == QLatin1String("cloud drive")) {
        const QString root = QStringLiteral("/media/stick");
        const QString name = kind == QLatin1String("drive unnamed") ? QString() : QStringLiteral("Stick");
        // The drive has to be known to the watcher before the ItemInfo below is built from its
        // root path.
        setDrives({drive(root, name, kind != QLatin1String("drive not ready"), 4096,
                         kind == QLatin1String("cloud drive") ? FileSystem::CloudDrive : FileSystem::HardDrive)});
        const Path rootPath = Path::fromString(root, true);
        // The mode is octal: a directory with permissions 755.
        info.emplace(rootPath, PathInfo(rootPath, 0, 0, 0040755), DirContentInfo(), false);
    } else {
        // Any kind without a branch above ends here, so a misspelt one in the table fails instead
        // of being tested as a null info.
        QCOMPARE(kind, QStringLiteral("null"));
        info.emplace(PathInfo(), DirContentInfo(), false);
    }

    const Rows rows = OB::Test::htmlRows(info->toHtml());
    // The whole label list is compared first, which catches extra, absent and misplaced rows. For
    // "File system=ext4" section 0 gives "File system"; an item without '=' is its own label.
    QStringList labels;
    for (const QString& item : expected)
        labels.append(item.section(QLatin1Char('='), 0, 0));
    QCOMPARE(OB::Test::labelsOf(rows), labels);
    // The value is everything after the first '=', so "File system=ext4" checks for "ext4" and a
    // value could itself contain '='.
    for (const QString& item : expected) {
        if (item.contains(QLatin1Char('=')))
            QCOMPARE(OB::Test::valueOf(rows, item.section(QLatin1Char('='), 0, 0)), item.section(QLatin1Char('='), 1));
    }
}

// Of 300 characters the first 256 stay and three dots are added, so the result is 259 long: the
// limit doesn't include the dots.
void TestItemInfo::longDescriptionIsCut()
{
    OB::Test::TempTree tree;
    const QString description = QString(300, QLatin1Char('d'));
    QVERIFY(writeImage(tree.path(QStringLiteral("long.png")), QSize(2, 2), description));
    const ItemInfo info(infoOf(tree.path(QStringLiteral("long.png"))), DirContentInfo(), false);
    QCOMPARE(info.description, QString(256, QLatin1Char('d')) + QStringLiteral("..."));
}

void TestItemInfo::imageSizeFollowsStoredRotation()
{
    // A JPEG of 20 x 10 pixels whose orientation tag (6) turns it upright by
    // a quarter: the file holds the pixels as taken, the tag says how to show them.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "JPEG"));
    // The length is passed because the data contains zero bytes; without it the QByteArray would
    // end at the first one.
    const QByteArray exif("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    QByteArray segment("\xFF\xE1", 2);
    // A JPEG segment's length is two bytes, high byte first, and counts itself but not the marker:
    // 32 + 2 = 34, stored as 0 and 34.
    segment.append(char((exif.size() + 2) >> 8));
    segment.append(char((exif.size() + 2) & 0xFF));
    // Offset 2 lies just behind the two-byte marker that starts a JPEG, ahead of the segments the
    // encoder wrote.
    jpeg.insert(2, segment + exif);
    OB::Test::TempTree tree;
    QVERIFY(tree.makeFile(QStringLiteral("turned.jpg"), jpeg));
    const QString path = tree.path(QStringLiteral("turned.jpg"));

    QImageReader reader(path);
    // The reader reports the stored size and the rotation apart from each other; imageSize() has
    // to combine them, turning 20 x 10 into 10 x 20.
    QCOMPARE(reader.size(), QSize(20, 10));
    QVERIFY(reader.transformation().testFlag(QImageIOHandler::TransformationRotate90));
    QCOMPARE(OB::ImageUtils::imageSize(reader), QSize(10, 20));
    // A second reader really decodes and turns the picture, which confirms the size worked out
    // above without decoding.
    QImageReader upright(path);
    upright.setAutoTransform(true);
    QCOMPARE(upright.read().size(), QSize(10, 20));
    const ItemInfo info(infoOf(path), DirContentInfo(), false);
    QCOMPARE(info.dimensions, QSize(10, 20));

    // Without the tag nothing turns.
    QVERIFY(image.save(tree.path(QStringLiteral("plain.jpg"))));
    QCOMPARE(ItemInfo(infoOf(tree.path(QStringLiteral("plain.jpg"))), DirContentInfo(), false).dimensions,
             QSize(20, 10));
}

// File names, descriptions and link targets come from outside the program, so their markup must
// reach the HTML escaped. The tests look at the raw HTML for live tags, then at the parsed rows
// for the exact original text, so dropping the characters would fail as well.
void TestItemInfo::markupInValuesStaysText()
{
    OB::Test::TempTree tree;
    // A name holds no '/', so no closing tag.
    const QString name = QStringLiteral("<img src='x'> & <b>bold");
    QVERIFY(writeImage(tree.path(name + QStringLiteral(".png")), QSize(2, 2), QStringLiteral("<img src=\"/dev/zero\">")));
    // Unlike a file name, a link's target may contain '/', so here a closing tag can be tried too.
    QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("<b>target</b>")));

    const ItemInfo image(infoOf(tree.path(name + QStringLiteral(".png"))), DirContentInfo(), false);
    const QString html = image.toHtml();
    QVERIFY2(!html.contains(QStringLiteral("<img")), qPrintable(html));
    QVERIFY2(!html.contains(QStringLiteral("<b>")), qPrintable(html));
    const Rows rows = OB::Test::htmlRows(html);
    QCOMPARE(OB::Test::valueOf(rows, text(OB::Texts::Id::Name)), name + QStringLiteral(".png"));
    QCOMPARE(OB::Test::valueOf(rows, text(OB::Texts::Id::Description)), QStringLiteral("<img src=\"/dev/zero\">"));

    const ItemInfo link(infoOf(tree.path(QStringLiteral("link"))), DirContentInfo(), false);
    QVERIFY(!link.toHtml().contains(QStringLiteral("<b>")));
    QCOMPARE(OB::Test::valueOf(OB::Test::htmlRows(link.toHtml()), text(OB::Texts::Id::LinkTarget)),
             QStringLiteral("<b>target</b>"));

    // The only markup that stays is the preview the program makes itself, on
    // a thread of the thumbnail provider: a first look starts it.
    OB::ThumbnailProvider provider;
    // The spy is in place before the first look, so the signal can't be missed.
    QSignalSpy ready(&provider, &OB::ThumbnailProvider::thumbnailReady);
    const PathInfo picture = infoOf(tree.path(name + QStringLiteral(".png")));
    // The first look finds no thumbnail and merely sets its making in motion. The wait that
    // follows keeps the event loop running until the signal arrives, and a new ItemInfo then picks
    // up the finished picture.
    QVERIFY(ItemInfo(picture, DirContentInfo(), true).preview.isNull());
    QTRY_COMPARE(ready.count(), 1);
    const ItemInfo withPreview(picture, DirContentInfo(), true);
    QVERIFY(!withPreview.preview.isNull());
    // The name and description contain "<img" as well, so a count of exactly one shows that they
    // stay escaped beside the real preview.
    QCOMPARE(withPreview.toHtml().count(QStringLiteral("<img ")), 1);
    QVERIFY(withPreview.toHtml().contains(QStringLiteral("<img src='data:image/png;base64, ")));
}

// A share of free space needs a total to divide by: with a size of 0 the value must carry no
// percentage, while 1024 of 4096 bytes must end in " (25%)".
void TestItemInfo::freeSpaceOfVolumeWithoutSize()
{
    setDrives({drive(QStringLiteral("/media/empty"), QStringLiteral("Empty"), true, 0),
               drive(QStringLiteral("/media/half"), QStringLiteral("Half"), true, 4096)});
    const auto freeSpace = [](const QString& root) {
        for (const OB::ItemInfoEntry& entry : ItemInfo::getInfosForDrive(Path::fromString(root, true))) {
            if (entry.label == QLatin1String("Free space"))
                return entry.value;
        }
        return QString();
    };
    QVERIFY2(!freeSpace(QStringLiteral("/media/empty")).contains(QLatin1Char('%')),
             qPrintable(freeSpace(QStringLiteral("/media/empty"))));
    QVERIFY2(freeSpace(QStringLiteral("/media/half")).endsWith(QStringLiteral(" (25%)")),
             qPrintable(freeSpace(QStringLiteral("/media/half"))));
}

// The class is declared in this source file with Q_OBJECT, so its moc output has to be included
// after the declaration.
OB_GUI_TEST_MAIN(TestItemInfo)
#include "tst_iteminfo.moc"
