// Measures the project's core against the standard tools on the same data:
// one line per case with both medians, their ratio and the peak memory.

#include "benchcase.h"
#include "benchdata.h"
#include "benchrunner.h"
#include "guirunner.h"
#include "projectcases.h"

#include <QCommandLineParser>
#include <QtPlugin>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The program's widget style, which the GUI preferences apply.
Q_IMPORT_PLUGIN(PhantomStylePlugin)

using namespace OB::Bench;

namespace {

QString grouped(qint64 n)
{
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

QString bytesText(qint64 bytes)
{
    if (bytes >= qint64(1) << 30 && bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GiB").arg(bytes >> 30);
    return QStringLiteral("%1 MiB").arg(bytes >> 20);
}

bool sameDevice(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev;
}

// The folder for the data: the system's temporary folder unless that is in
// memory, since the cases are about disks.
QString defaultDataParent()
{
    const QString temp = QDir::tempPath();
    if (QStorageInfo(temp).fileSystemType() != "tmpfs")
        return temp;
    return QStringLiteral("/var/tmp");
}

int runChild(const QCommandLineParser& parser)
{
    ProjectCases::Options options;
    for (const QString& pair : parser.values(QStringLiteral("set"))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            options.insert(pair.left(eq), pair.mid(eq + 1));
    }
    const qint64 ns = ProjectCases::run(parser.value(QStringLiteral("child")), options);
    if (ns < 0)
        return 1;
    QFile result(parser.value(QStringLiteral("result")));
    if (!result.open(QIODevice::WriteOnly))
        return 2;
    result.write(QByteArray::number(ns) + ' ' + QByteArray::number(BenchRunner::ownPeakKib()));
    return 0;
}

QStringList set(const QString& key, const QString& value)
{
    return {QStringLiteral("--set"), key + QLatin1Char('=') + value};
}

QList<BenchCase> makeCases(const QString& root, const QString& otherRoot, const BenchSizes& sizes)
{
    const QString flat = root + QStringLiteral("/flat");
    const QString names = root + QStringLiteral("/names.txt");
    const QString big = root + QStringLiteral("/big.bin");
    const QString bigCopy = root + QStringLiteral("/big-equal.bin");
    const QString target = root + QStringLiteral("/target");

    auto makeFlat = [=] {
        return QFileInfo::exists(flat) || BenchData::makeFlatFolder(flat, sizes.listFiles);
    };
    auto makeBig = [=] { return QFileInfo::exists(big) || BenchData::makeBigFile(big, sizes.bigFile, 7); };
    // Cases that write start with nothing of an earlier run still to be
    // written out, so that neither side pays for the other's writing.
    auto settled = [] {
        ::sync();
        return true;
    };
    auto freshTarget = [=] { return BenchData::removeTree(target) && QDir().mkpath(target) && settled(); };

    QList<BenchCase> cases;

    BenchCase list;
    list.id = QStringLiteral("list");
    list.title = QStringLiteral("list a folder of %1 files").arg(grouped(sizes.listFiles));
    list.tool = QStringLiteral("find");
    list.target = 1.3;
    list.projectOptions = set(QStringLiteral("dir"), flat);
    list.toolCommand = {QStringLiteral("find"), flat, QStringLiteral("-maxdepth"), QStringLiteral("1"),
                        QStringLiteral("-printf"), QStringLiteral("%s %T@ %m\\n")};
    list.prepare = makeFlat;
    list.warmUp = true;
    list.memoryMatters = true;
    cases << list;

    BenchCase sort;
    sort.id = QStringLiteral("sort");
    sort.title = QStringLiteral("sort %1 names, natural order").arg(grouped(sizes.listFiles));
    sort.tool = QStringLiteral("sort -V");
    sort.projectOptions = set(QStringLiteral("dir"), flat);
    sort.toolCommand = {QStringLiteral("sort"), QStringLiteral("-V"), names};
    sort.prepare = [=] { return makeFlat() && BenchData::writeNameList(flat, names); };
    sort.warmUp = true;
    cases << sort;

    BenchCase checksum;
    checksum.id = QStringLiteral("checksum");
    checksum.title = QStringLiteral("SHA-256 of a %1 file").arg(bytesText(sizes.bigFile));
    checksum.tool = QStringLiteral("sha256sum");
    checksum.target = 1.1;
    checksum.projectOptions = set(QStringLiteral("file"), big);
    checksum.toolCommand = {QStringLiteral("sha256sum"), big};
    checksum.prepare = makeBig;
    checksum.warmUp = true;
    cases << checksum;

    BenchCase compare;
    compare.id = QStringLiteral("compare");
    compare.title = QStringLiteral("compare two equal %1 files").arg(bytesText(sizes.bigFile));
    compare.tool = QStringLiteral("cmp");
    compare.target = 1.2;
    compare.projectOptions = set(QStringLiteral("file"), big) + set(QStringLiteral("file2"), bigCopy);
    compare.toolCommand = {QStringLiteral("cmp"), big, bigCopy};
    compare.prepare = [=] {
        return makeBig() && (QFileInfo::exists(bigCopy) || BenchData::makeBigFile(bigCopy, sizes.bigFile, 7));
    };
    compare.warmUp = true;
    cases << compare;

    const QString tree = root + QStringLiteral("/small-files");
    // Folders hold one hundred items: ask for enough items to get the files.
    const int smallTreeItems = sizes.smallFiles + sizes.smallFiles / 99 + 1;
    BenchCase copy;
    copy.id = QStringLiteral("copy");
    copy.title = QStringLiteral("copy one %1 file").arg(bytesText(sizes.bigFile));
    copy.tool = QStringLiteral("cp");
    copy.target = 1.1;
    copy.projectOptions = set(QStringLiteral("source"), big) + set(QStringLiteral("target"), target);
    copy.toolCommand = {QStringLiteral("cp"), big, target + QLatin1Char('/')};
    copy.prepare = makeBig;
    copy.beforeRun = freshTarget;
    cases << copy;

    BenchCase copyTree;
    copyTree.id = QStringLiteral("copytree");
    copyTree.title = QStringLiteral("copy a tree of %1 small files").arg(grouped(sizes.smallFiles));
    copyTree.tool = QStringLiteral("cp -r");
    copyTree.target = 1.5;
    copyTree.projectOptions = set(QStringLiteral("source"), tree) + set(QStringLiteral("target"), target);
    copyTree.toolCommand = {QStringLiteral("cp"), QStringLiteral("-r"), tree, target + QLatin1Char('/')};
    copyTree.prepare = [=] { return QFileInfo::exists(tree) || BenchData::makeTree(tree, smallTreeItems, 4096); };
    copyTree.beforeRun = freshTarget;
    cases << copyTree;

    const QString moving = root + QStringLiteral("/moving.bin");
    const QString moved = otherRoot + QStringLiteral("/moving.bin");
    BenchCase move;
    move.id = QStringLiteral("move");
    move.title = QStringLiteral("move a %1 file across file systems").arg(bytesText(sizes.bigFile));
    move.tool = QStringLiteral("mv");
    move.projectOptions = set(QStringLiteral("source"), moving) + set(QStringLiteral("target"), otherRoot);
    move.toolCommand = {QStringLiteral("mv"), moving, otherRoot + QLatin1Char('/')};
    move.prepare = [=] { return BenchData::makeBigFile(moving, sizes.bigFile, 11); };
    move.beforeRun = settled;
    // Back to where it came from, untimed.
    move.afterRun = [=] {
        return QFileInfo::exists(moving)
            || BenchRunner::runTool({QStringLiteral("mv"), moved, moving}).ok();
    };
    if (otherRoot.isEmpty())
        move.unavailable = QStringLiteral("no second file system (give one with --other-dir)");
    cases << move;

    const QString doomed = root + QStringLiteral("/doomed");
    BenchCase remove;
    remove.id = QStringLiteral("delete");
    remove.title = QStringLiteral("delete a tree of %1 items").arg(grouped(sizes.treeItems));
    remove.tool = QStringLiteral("rm -rf");
    remove.target = 1.5;
    remove.projectOptions = set(QStringLiteral("source"), doomed);
    remove.toolCommand = {QStringLiteral("rm"), QStringLiteral("-rf"), doomed};
    // Empty files: with online discard, freeing file data costs the disk
    // seconds that vary from run to run and say nothing of either side.
    remove.beforeRun = [=] {
        return BenchData::removeTree(doomed) && BenchData::makeTree(doomed, sizes.treeItems, 0) && settled();
    };
    remove.afterRun = [=] { return !QFileInfo::exists(doomed); };
    cases << remove;

    const QString archive = root + QStringLiteral("/listing.7z");
    BenchCase archiveList;
    archiveList.id = QStringLiteral("archive");
    archiveList.title = QStringLiteral("list an archive of %1 entries").arg(grouped(sizes.listFiles));
    archiveList.tool = QStringLiteral("7z l -slt");
    archiveList.target = 1.3;
    archiveList.memoryMatters = true;
    archiveList.projectOptions =
        set(QStringLiteral("file"), archive) + set(QStringLiteral("files"), QString::number(sizes.listFiles));
    archiveList.toolCommand = {QStringLiteral("7z"), QStringLiteral("l"), QStringLiteral("-slt"), archive};
    archiveList.prepare = [=] {
        return makeFlat()
            && (QFileInfo::exists(archive)
                || BenchRunner::runTool({QStringLiteral("7z"), QStringLiteral("a"), QStringLiteral("-bd"),
                                         QStringLiteral("-mx=0"), archive, flat}).ok());
    };
    archiveList.warmUp = true;
    cases << archiveList;

    BenchCase poll;
    poll.id = QStringLiteral("poll");
    poll.title = QStringLiteral("poll an unchanged folder of %1 files").arg(grouped(sizes.listFiles));
    poll.tool = QStringLiteral("listing");
    poll.target = 1.5;
    poll.projectOptions = set(QStringLiteral("dir"), flat);
    poll.referenceCase = QStringList{QStringLiteral("list")} + set(QStringLiteral("dir"), flat);
    poll.prepare = makeFlat;
    poll.warmUp = true;
    cases << poll;

    const QString counted = root + QStringLiteral("/counted");
    BenchCase content;
    content.id = QStringLiteral("content");
    content.title = QStringLiteral("content of a tree of %1 items").arg(grouped(sizes.treeItems));
    content.tool = QStringLiteral("du -s");
    content.target = 1.5;
    content.projectOptions = set(QStringLiteral("dir"), counted);
    content.toolCommand = {QStringLiteral("du"), QStringLiteral("-s"), QStringLiteral("--apparent-size"), counted};
    content.prepare = [=] { return QFileInfo::exists(counted) || BenchData::makeTree(counted, sizes.treeItems, 1024); };
    content.warmUp = true;
    cases << content;

    // System icons come from the desktop's icon theme; the cases use the
    // system's Adwaita, as a desktop without its own settings shows.
    const QString iconTheme = QStringLiteral("Adwaita");
    const bool hasIconTheme =
        !QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/Adwaita/index.theme")).isEmpty();
    const QString iconDir = root + QStringLiteral("/icons");
    constexpr int iconRows = 60;
    BenchCase icons;
    icons.id = QStringLiteral("icons");
    icons.title = QStringLiteral("first icons of %1 rows of new types").arg(iconRows);
    icons.tool = QStringLiteral("one type");
    icons.target = 5.0;
    icons.projectOptions = set(QStringLiteral("dir"), iconDir) + set(QStringLiteral("theme"), iconTheme)
        + set(QStringLiteral("rows"), QString::number(iconRows)) + set(QStringLiteral("extensions"), QStringLiteral("new"));
    icons.referenceCase = QStringList{QStringLiteral("icons")} + set(QStringLiteral("dir"), iconDir)
        + set(QStringLiteral("theme"), iconTheme) + set(QStringLiteral("rows"), QString::number(iconRows))
        + set(QStringLiteral("extensions"), QStringLiteral("one"));
    icons.prepare = [=] { return QDir().mkpath(iconDir); };
    icons.warmUp = true;
    if (!hasIconTheme)
        icons.unavailable = QStringLiteral("no Adwaita icon theme");
    cases << icons;

    const QString lockDir = root + QStringLiteral("/icon-lock");
    const QString asks = QStringLiteral("500");
    BenchCase iconLock;
    iconLock.id = QStringLiteral("iconlock");
    iconLock.title = QStringLiteral("GUI ask for an icon, 8 threads (limit 20 ms)");
    iconLock.tool = QStringLiteral("alone");
    iconLock.projectOptions = set(QStringLiteral("dir"), lockDir) + set(QStringLiteral("theme"), iconTheme)
        + set(QStringLiteral("threads"), QStringLiteral("8")) + set(QStringLiteral("asks"), asks);
    iconLock.referenceCase = QStringList{QStringLiteral("iconlock")} + set(QStringLiteral("dir"), lockDir)
        + set(QStringLiteral("theme"), iconTheme) + set(QStringLiteral("threads"), QStringLiteral("0"))
        + set(QStringLiteral("asks"), asks);
    iconLock.prepare = [=] { return QDir().mkpath(lockDir); };
    iconLock.warmUp = true;
    if (!hasIconTheme)
        iconLock.unavailable = QStringLiteral("no Adwaita icon theme");
    cases << iconLock;

    // The viewport's thumbnails asked again at each paint, against a cache
    // that holds only them.
    const QString paints = QStringLiteral("20000");
    BenchCase thumbnails;
    thumbnails.id = QStringLiteral("thumbcache");
    thumbnails.title = QStringLiteral("paint cached thumbnails, 1000 entries");
    thumbnails.tool = QStringLiteral("10 entries");
    thumbnails.target = 1.5;
    thumbnails.projectOptions = set(QStringLiteral("entries"), QStringLiteral("1000")) + set(QStringLiteral("paints"), paints);
    thumbnails.referenceCase = QStringList{QStringLiteral("thumbcache")} + set(QStringLiteral("entries"), QStringLiteral("10"))
        + set(QStringLiteral("paints"), paints);
    thumbnails.warmUp = true;
    cases << thumbnails;

    // One screen of thumbnails of photos as a camera makes them, against
    // reading the same pictures at the size one after the other.
    const QString photos = root + QStringLiteral("/photos");
    const QString photoCount = QStringLiteral("48");
    BenchCase thumbnailMemory;
    thumbnailMemory.id = QStringLiteral("thumbmemory");
    thumbnailMemory.title = QStringLiteral("thumbnails of 48 %1 MP photos")
                                .arg(qint64(sizes.photoWidth) * sizes.photoHeight / 1000000.0, 0, 'f', 1);
    thumbnailMemory.tool = QStringLiteral("bare reads");
    thumbnailMemory.memoryMatters = true;
    thumbnailMemory.projectOptions = set(QStringLiteral("dir"), photos) + set(QStringLiteral("photos"), photoCount);
    thumbnailMemory.referenceCase = QStringList{QStringLiteral("thumbmemory")} + thumbnailMemory.projectOptions
        + set(QStringLiteral("mode"), QStringLiteral("bare"));
    thumbnailMemory.prepare = [=] {
        return QFileInfo::exists(photos) || BenchData::makePhotos(photos, photoCount.toInt(), sizes.photoWidth, sizes.photoHeight);
    };
    thumbnailMemory.warmUp = true;
    cases << thumbnailMemory;

    // A keystroke in a path edit against a bare listing of the folder it lists.
    const QString entries = root + QStringLiteral("/entries");
    const QStringList bareListing = QStringList{QStringLiteral("pathkey")} + set(QStringLiteral("dir"), entries)
        + set(QStringLiteral("mode"), QStringLiteral("bare"));
    auto makeEntries = [=] { return QFileInfo::exists(entries) || BenchData::makeFlatFolder(entries, sizes.listFiles, 10); };
    auto keystroke = [=](const QString& id, const QString& title, const QString& mode, const QStringList& more) {
        BenchCase c;
        c.id = id;
        c.title = title;
        c.tool = QStringLiteral("listing");
        c.projectOptions = set(QStringLiteral("dir"), entries) + set(QStringLiteral("mode"), mode) + more;
        c.referenceCase = bareListing;
        c.prepare = makeEntries;
        c.warmUp = true;
        return c;
    };
    BenchCase pathKey = keystroke(QStringLiteral("pathkey"),
                                  QStringLiteral("path completion key, %1 entries").arg(grouped(sizes.listFiles)),
                                  QStringLiteral("path"), {});
    pathKey.target = 1.2;
    cases << pathKey;
    // The report says how often the keystroke listed the folder.
    cases << keystroke(QStringLiteral("termkey"),
                       QStringLiteral("term completion key, %1 entries").arg(grouped(sizes.listFiles)),
                       QStringLiteral("term"), {});
    BenchCase bookmarkKey = keystroke(
        QStringLiteral("bookmarkkey"), QStringLiteral("term key, %1 bookmarks and history items").arg(grouped(sizes.bookmarks)),
        QStringLiteral("term"), set(QStringLiteral("bookmarks"), QString::number(sizes.bookmarks)));
    bookmarkKey.extraMs = 20;
    cases << bookmarkKey;

    // The model of a panel showing the flat folder: the user's keystrokes,
    // selections and paints; and a folder with subfolders among its files,
    // whose sizes arrive one by one.
    BenchCase quickFilter;
    quickFilter.id = QStringLiteral("quickfilter");
    quickFilter.title = QStringLiteral("quick-filter keystroke, %1 rows (limit 100 ms)").arg(grouped(sizes.listFiles));
    quickFilter.tool = QStringLiteral("bare names");
    quickFilter.projectOptions = set(QStringLiteral("dir"), flat);
    quickFilter.referenceCase = QStringList{QStringLiteral("quickfilter")} + set(QStringLiteral("dir"), flat)
        + set(QStringLiteral("mode"), QStringLiteral("bare"));
    quickFilter.prepare = makeFlat;
    quickFilter.warmUp = true;
    cases << quickFilter;

    const QString withFolders = root + QStringLiteral("/with-folders");
    const int subfolders = std::min(2000, sizes.listFiles / 50);
    BenchCase dirSizes;
    dirSizes.id = QStringLiteral("dirsizes");
    dirSizes.title = QStringLiteral("%1 folder sizes in %2 rows (limit 10 passes)")
                         .arg(grouped(subfolders), grouped(sizes.listFiles));
    dirSizes.tool = QStringLiteral("one pass");
    dirSizes.projectOptions = set(QStringLiteral("dir"), withFolders);
    dirSizes.referenceCase = QStringList{QStringLiteral("dirsizes")} + set(QStringLiteral("dir"), withFolders)
        + set(QStringLiteral("mode"), QStringLiteral("once"));
    dirSizes.prepare = [=] {
        return QFileInfo::exists(withFolders)
            || (BenchData::makeFlatFolder(withFolders, sizes.listFiles - subfolders)
                && BenchData::makeSubfolders(withFolders, subfolders));
    };
    dirSizes.warmUp = true;
    cases << dirSizes;

    BenchCase selectAll;
    selectAll.id = QStringLiteral("selectall");
    selectAll.title = QStringLiteral("select all, invert, %1 rows (limit 20 ms)").arg(grouped(sizes.listFiles));
    selectAll.tool = QStringLiteral("bare marks");
    selectAll.projectOptions = set(QStringLiteral("dir"), flat);
    selectAll.referenceCase = QStringList{QStringLiteral("selectall")} + set(QStringLiteral("dir"), flat)
        + set(QStringLiteral("mode"), QStringLiteral("bare"));
    selectAll.prepare = makeFlat;
    selectAll.warmUp = true;
    cases << selectAll;

    const QString rowPaints = QStringLiteral("300");
    BenchCase tint;
    tint.id = QStringLiteral("tint");
    tint.title = QStringLiteral("paint 40 rows, all selected");
    tint.tool = QStringLiteral("none sel.");
    tint.target = 1.3;
    tint.projectOptions = set(QStringLiteral("dir"), flat) + set(QStringLiteral("paints"), rowPaints)
        + set(QStringLiteral("selected"), QStringLiteral("all"));
    tint.referenceCase = QStringList{QStringLiteral("tint")} + set(QStringLiteral("dir"), flat)
        + set(QStringLiteral("paints"), rowPaints) + set(QStringLiteral("selected"), QStringLiteral("none"));
    tint.prepare = makeFlat;
    tint.warmUp = true;
    cases << tint;

    return cases;
}

struct Outcome
{
    qint64 projectNs = -1;
    qint64 toolNs = -1;
    qint64 projectPeakKib = 0;
    qint64 toolPeakKib = 0;
    QString error;
};

Outcome measure(const BenchCase& c, int repeat)
{
    Outcome outcome;
    if (c.prepare && !c.prepare()) {
        outcome.error = QStringLiteral("cannot make the data");
        return outcome;
    }
    const QStringList projectArgs = QStringList{QStringLiteral("--child"), c.id} + c.projectOptions;
    const QStringList referenceArgs = QStringList{QStringLiteral("--child")} + c.referenceCase;
    auto once = [&](bool project) -> Measurement {
        if (c.beforeRun && !c.beforeRun())
            return Measurement{-1, 0, QStringLiteral("cannot prepare the run")};
        Measurement m = project                   ? BenchRunner::runProject(projectArgs)
            : c.referenceCase.isEmpty() ? BenchRunner::runTool(c.toolCommand)
                                        : BenchRunner::runProject(referenceArgs);
        if (c.afterRun && !c.afterRun() && m.ok())
            m.error = QStringLiteral("cannot clean up after the run");
        return m;
    };
    if (c.warmUp) {
        once(true);
        once(false);
    }
    QList<qint64> projectTimes, toolTimes;
    for (int i = 0; i < repeat; ++i) {
        for (bool project : {true, false}) {
            const Measurement m = once(project);
            if (!m.ok()) {
                outcome.error = (project ? QStringLiteral("ombrix: ") : c.tool + QStringLiteral(": ")) + m.error;
                return outcome;
            }
            (project ? projectTimes : toolTimes) << m.nanoseconds;
            qint64& peak = project ? outcome.projectPeakKib : outcome.toolPeakKib;
            peak = qMax(peak, m.peakKib);
        }
    }
    outcome.projectNs = BenchRunner::median(projectTimes);
    outcome.toolNs = BenchRunner::median(toolTimes);
    return outcome;
}

int runSuite(const QCommandLineParser& parser)
{
    const QString sizeName = parser.value(QStringLiteral("size"));
    if (sizeName != QLatin1String("small") && sizeName != QLatin1String("full")) {
        std::fprintf(stderr, "--size is small or full\n");
        return 2;
    }
    const BenchSizes sizes = sizeName == QLatin1String("full") ? BenchSizes::full() : BenchSizes::small();
    bool ok = false;
    const int repeat = parser.value(QStringLiteral("repeat")).toInt(&ok);
    if (!ok || repeat < 1) {
        std::fprintf(stderr, "--repeat needs a positive number\n");
        return 2;
    }

    const QString parent = parser.isSet(QStringLiteral("dir")) ? parser.value(QStringLiteral("dir")) : defaultDataParent();
    QTemporaryDir root(parent + QStringLiteral("/ombrix-bench-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot make a data folder in %s\n", qPrintable(parent));
        return 2;
    }
    root.setAutoRemove(!parser.isSet(QStringLiteral("keep")));

    // A second file system for the move across file systems.
    QString otherParent = parser.value(QStringLiteral("other-dir"));
    if (otherParent.isEmpty() && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        otherParent = QStringLiteral("/dev/shm");
    std::unique_ptr<QTemporaryDir> other;
    if (!otherParent.isEmpty() && !sameDevice(otherParent, root.path())) {
        other = std::make_unique<QTemporaryDir>(otherParent + QStringLiteral("/ombrix-bench-XXXXXX"));
        if (!other->isValid())
            other.reset();
    }

    // The project's side keeps its settings in the data folder, never the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    if (QDir().mkpath(runtime))
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    std::printf("Ombrix against the standard tools: %s size, median of %d run(s), data in %s\n",
                qPrintable(sizeName), repeat, qPrintable(root.path()));
    std::fflush(stdout);

    const QString only = parser.value(QStringLiteral("case"));
    QJsonArray results;
    int failures = 0;
    for (const BenchCase& c : makeCases(root.path(), other ? other->path() : QString(), sizes)) {
        if (!only.isEmpty() && c.id != only)
            continue;
        QJsonObject json{{QStringLiteral("id"), c.id}, {QStringLiteral("title"), c.title},
                         {QStringLiteral("tool"), c.tool}};
        if (!c.unavailable.isEmpty()) {
            std::printf("%-44s not measured: %s\n", qPrintable(c.title), qPrintable(c.unavailable));
            json.insert(QStringLiteral("error"), c.unavailable);
            results.append(json);
            continue;
        }
        if (!ProjectCases::supports(c.id)) {
            std::printf("%-44s not measured: the project's side is missing\n", qPrintable(c.title));
            json.insert(QStringLiteral("error"), QStringLiteral("not measured"));
            results.append(json);
            continue;
        }
        const Outcome o = measure(c, repeat);
        if (!o.error.isEmpty()) {
            ++failures;
            std::printf("%-44s FAILED: %s\n", qPrintable(c.title), qPrintable(o.error));
            json.insert(QStringLiteral("error"), o.error);
        } else {
            const double projectMs = o.projectNs / 1e6;
            const double toolMs = o.toolNs / 1e6;
            const double ratio = o.toolNs > 0 ? double(o.projectNs) / double(o.toolNs) : 0;
            QString line = QStringLiteral("%1 ombrix %2 ms  %3 %4 ms  ratio %5")
                               .arg(c.title, -44)
                               .arg(projectMs, 9, 'f', 1)
                               .arg(c.tool, 9)
                               .arg(toolMs, 9, 'f', 1)
                               .arg(ratio, 5, 'f', 2);
            if (c.target > 0)
                line += QStringLiteral(" (target %1%2)")
                            .arg(QChar(0x2264))
                            .arg(c.target, 0, 'f', 1) + (ratio <= c.target ? QString() : QStringLiteral(" MISSED"));
            if (c.extraMs > 0)
                line += QStringLiteral(" (limit +%1 ms)").arg(c.extraMs)
                    + (projectMs - toolMs <= c.extraMs ? QString() : QStringLiteral(" MISSED"));
            if (c.memoryMatters)
                line += QStringLiteral("  peak %1 / %2 MiB").arg(o.projectPeakKib / 1024).arg(o.toolPeakKib / 1024);
            std::printf("%s\n", qPrintable(line));
            json.insert(QStringLiteral("project_ms"), projectMs);
            json.insert(QStringLiteral("tool_ms"), toolMs);
            json.insert(QStringLiteral("ratio"), ratio);
            if (c.target > 0)
                json.insert(QStringLiteral("target"), c.target);
            if (c.extraMs > 0)
                json.insert(QStringLiteral("limit_extra_ms"), c.extraMs);
            json.insert(QStringLiteral("project_peak_kib"), o.projectPeakKib);
            json.insert(QStringLiteral("tool_peak_kib"), o.toolPeakKib);
        }
        std::fflush(stdout);
        results.append(json);
    }

    if (parser.isSet(QStringLiteral("json"))) {
        QFile file(parser.value(QStringLiteral("json")));
        const QJsonObject doc{{QStringLiteral("size"), sizeName}, {QStringLiteral("repeat"), repeat},
                              {QStringLiteral("cases"), results}};
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(doc).toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 2;
        }
    }
    return failures ? 1 : 0;
}

}

int main(int argc, char* argv[])
{
    if (argc > 4 && qstrcmp(argv[1], "--launch") == 0 && qstrcmp(argv[3], "--") == 0)
        return BenchRunner::launch(argv[2], argv + 4);

    // Only the project's side needs the GUI (offscreen widgets, and the
    // pixmaps of the core); the measuring process stays light.
    const bool child = std::any_of(argv + 1, argv + argc, [](const char* arg) {
        return qstrcmp(arg, "--child") == 0 || qstrcmp(arg, "--gui-stall-check") == 0;
    });
    std::unique_ptr<QCoreApplication> app;
    if (child) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Ombrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrix"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures Ombrix against the standard tools on the same data."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("size"), QStringLiteral("small (default) or full."), QStringLiteral("size"), QStringLiteral("small")},
        {QStringLiteral("repeat"), QStringLiteral("Runs of each side (default 3)."), QStringLiteral("n"), QStringLiteral("3")},
        {QStringLiteral("json"), QStringLiteral("Also write the figures to this file."), QStringLiteral("file")},
        {QStringLiteral("dir"), QStringLiteral("Folder for the generated data (default: the temporary folder, not in memory)."), QStringLiteral("dir")},
        {QStringLiteral("other-dir"), QStringLiteral("Folder on another file system for the move (default /dev/shm)."), QStringLiteral("dir")},
        {QStringLiteral("case"), QStringLiteral("Run only this case (list, sort, copy, copytree, move, delete, checksum, compare, archive, content, poll, icons, iconlock, thumbcache, thumbmemory, pathkey, termkey, bookmarkkey, quickfilter, dirsizes, selectall, tint)."), QStringLiteral("id")},
        {QStringLiteral("keep"), QStringLiteral("Keep the generated data.")},
        {QStringLiteral("gui-stall-check"), QStringLiteral("Block the GUI thread for ms inside the GUI runner and check that its stall probe sees it."), QStringLiteral("ms")},
        // The project's side of a case, run by the benchmark itself.
        {QStringLiteral("child"), QStringLiteral("Internal."), QStringLiteral("id")},
        {QStringLiteral("set"), QStringLiteral("Internal."), QStringLiteral("key=value")},
        {QStringLiteral("result"), QStringLiteral("Internal."), QStringLiteral("file")},
    });
    parser.process(*app);

    if (parser.isSet(QStringLiteral("child")))
        return runChild(parser);
    if (parser.isSet(QStringLiteral("gui-stall-check")))
        return GuiRunner::checkStallProbe(parser.value(QStringLiteral("gui-stall-check")).toInt());
    return runSuite(parser);
}
