#include "corecases.h"

#include "core/paths/checksumthread.h"
#include "core/paths/filecomparer.h"
#include "core/paths/filesystem.h"
#include "core/paths/namesorting.h"
#include "core/services/coreobjects.h"
#include "core/services/dirinfocollector.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/deleteitemstask.h"
#include "core/tasks/transferitemstask.h"

#include "taskdriver.h"
#include "worktimer.h"

#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace OB::Bench {

namespace {

qint64 listFolder(const CaseOptions& options)
{
    const Path dir(options.value(QStringLiteral("dir")));
    WorkTimer timer;
    ErrorCode code = ErrorCode::Success;
    const PathInfos infos = FileSystem::getChildPathInfos(dir, &code);
    const qint64 elapsed = timer.nsecsElapsed();
    return code == ErrorCode::Success && !infos.isEmpty() ? elapsed : -1;
}

qint64 sortNames(const CaseOptions& options)
{
    PathInfos infos = FileSystem::getChildPathInfos(Path(options.value(QStringLiteral("dir"))));
    if (infos.isEmpty())
        return -1;
    WorkTimer timer;
    NameSorting::sortByName(infos, true);
    return timer.nsecsElapsed();
}

qint64 checksum(const CaseOptions& options)
{
    QString result;
    ChecksumThread thread(ChecksumThread::Sha256, Path(options.value(QStringLiteral("file"))));
    // No context object: the result is written on the worker thread, read after wait().
    QObject::connect(&thread, &ChecksumThread::calculated, [&result](int, const QString& sum) { result = sum; });
    WorkTimer timer;
    thread.start();
    thread.wait();
    const qint64 elapsed = timer.nsecsElapsed();
    return result.isEmpty() ? -1 : elapsed;
}

qint64 compareFiles(const CaseOptions& options)
{
    FileComparer comparer;
    WorkTimer timer;
    const int outcome = comparer.compareFiles(Path(options.value(QStringLiteral("file"))),
                                              Path(options.value(QStringLiteral("file2"))));
    const qint64 elapsed = timer.nsecsElapsed();
    return outcome == FileComparer::Equal ? elapsed : -1;
}

// Copies or moves one item into a folder through the transfer task.
qint64 transfer(TransferItemsTask::Type type, const QString& source, const QString& targetDir)
{
    const CoreObjects core(nullptr);
    const PathInfo item = FileSystem::getPathInfo(Path(source));
    if (item.isNull())
        return fail("no source", source);
    QString failure;
    const qint64 elapsed = TaskDriver::run(
        std::make_unique<TransferItemsTask>(type, Path(), PathInfos{item}, QString(), dirPathOf(targetDir), false),
        &failure);
    return elapsed < 0 ? fail("the task failed", failure) : elapsed;
}

// A file or a whole folder; the copy must hold what the source holds.
qint64 copyItem(const CaseOptions& options)
{
    const QString source = options.value(QStringLiteral("source"));
    const QString target = options.value(QStringLiteral("target")) + QLatin1Char('/') + QFileInfo(source).fileName();
    const qint64 elapsed = transfer(TransferItemsTask::Copy, source, options.value(QStringLiteral("target")));
    if (elapsed < 0)
        return -1;
    const bool same = QFileInfo(source).isDir()
        ? !treeShape(source).isEmpty() && treeShape(target) == treeShape(source)
        : QFileInfo(target).size() == QFileInfo(source).size() && samples(target) == samples(source);
    return same ? elapsed : fail("the copy differs from its source", target);
}

qint64 moveFile(const CaseOptions& options)
{
    const QString source = options.value(QStringLiteral("source"));
    const QString target = options.value(QStringLiteral("target")) + QLatin1Char('/') + QFileInfo(source).fileName();
    const qint64 size = QFileInfo(source).size();
    const QByteArray pieces = samples(source);
    const qint64 elapsed = transfer(TransferItemsTask::Move, source, options.value(QStringLiteral("target")));
    if (elapsed < 0)
        return -1;
    if (QFileInfo::exists(source))
        return fail("the moved file is still at its source", source);
    if (pieces.isEmpty() || QFileInfo(target).size() != size || samples(target) != pieces)
        return fail("the moved file differs from its source", target);
    return elapsed;
}

qint64 deleteTree(const CaseOptions& options)
{
    const QString source = options.value(QStringLiteral("source"));
    if (!QFileInfo(source).isDir())
        return fail("no tree to delete", source);
    const CoreObjects core(nullptr);
    QString failure;
    const qint64 elapsed =
        TaskDriver::run(std::make_unique<DeleteItemsTask>(Paths{dirPathOf(source)}, false), &failure);
    if (elapsed < 0)
        return fail("the task failed", failure);
    if (QFileInfo::exists(source))
        return fail("the tree is still there", source);
    return elapsed;
}

qint64 listArchive(const CaseOptions& options)
{
    const Path archive(options.value(QStringLiteral("file")));
    ArchiverCallback callback;
    WorkTimer timer;
    const CachedArchive listing = ArchiveUtils::loadArchive(archive, &callback);
    const qint64 elapsed = timer.nsecsElapsed();
    if (!listing.status().isOk())
        return fail("the listing failed", listing.status().errorMessage());
    const qsizetype files = std::count_if(listing.archiveItems().cbegin(), listing.archiveItems().cend(),
                                          [](const ArchiveItem& item) { return !item.path.endsWith(QLatin1Char('/')); });
    if (QString::number(files) != options.value(QStringLiteral("files")))
        return fail("the listing has the wrong number of files", QString::number(files));
    return elapsed;
}

qint64 dirContent(const CaseOptions& options)
{
    const PathInfo info = dirOption(options);
    if (info.isNull())
        return -1;
    DirContentInfo result;
    QEventLoop done;
    DirInfoCollector collector(nullptr);
    // The folder's own result comes last, after one for each subfolder.
    QObject::connect(&collector, &DirInfoCollector::collected, &done,
                     [&](const Path& path, const DirContentInfo& content) {
                         if (path == info.path) {
                             result = content;
                             done.quit();
                         }
                     });
    WorkTimer timer;
    collector.collectBaseDir(info);
    done.exec();
    const qint64 elapsed = timer.nsecsElapsed();

    const QMap<QString, qint64> shape = treeShape(options.value(QStringLiteral("dir")));
    DirContentInfo expected;
    expected.dirs = 1;  // the folder counts itself
    for (const qint64 size : shape) {
        if (size == -1)
            ++expected.dirs;
        else if (size == -2)
            ++expected.symlinks;
        else if (size >= 0) {
            ++expected.files;
            expected.totalSize += size;
        }
    }
    if (result.status != DirContentInfo::Complete || result.dirs != expected.dirs || result.files != expected.files
        || result.symlinks != expected.symlinks || result.totalSize != expected.totalSize)
        return fail("the content differs from the tree's",
                    QStringLiteral("%1 folders %2 files %3 bytes, expected %4 %5 %6")
                        .arg(result.dirs).arg(result.files).arg(result.totalSize)
                        .arg(expected.dirs).arg(expected.files).arg(expected.totalSize));
    return elapsed;
}

// The start-up every case pays before its work: the process with its
// application object, and the core objects.
qint64 startUp(const CaseOptions&)
{
    const CoreObjects core(nullptr);
    WorkTimer timer;
    return timer.nsecsElapsed();
}

const CaseTable& cases()
{
    static const CaseTable table{
        {QStringLiteral("corestartup"), startUp},
        {QStringLiteral("list"), listFolder},
        {QStringLiteral("sort"), sortNames},
        {QStringLiteral("checksum"), checksum},
        {QStringLiteral("compare"), compareFiles},
        {QStringLiteral("copy"), copyItem},
        {QStringLiteral("copytree"), copyItem},
        {QStringLiteral("move"), moveFile},
        {QStringLiteral("delete"), deleteTree},
        {QStringLiteral("archive"), listArchive},
        {QStringLiteral("content"), dirContent},
    };
    return table;
}

}

bool CoreCases::supports(const QString& id)
{
    return cases().contains(id);
}

qint64 CoreCases::run(const QString& id, const CaseOptions& options)
{
    return runFromTable(cases(), id, options);
}

}
