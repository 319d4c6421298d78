/*
 * Turns folder trees, archives and transfer plans into plain strings that tests compare with
 * expected lists. PlanningTask runs either the two planning passes alone or the base class's whole
 * preparation, keeps the results in its public fields and returns false from prepare() so that no
 * job starts. makeTree and makeArchive build a test's input; treeListing, archiveEntries and
 * describe read back what is there or what was planned. The two archive helpers run the default
 * archiver as a separate process and wait at most 60 seconds for it.
 */
#include "transfertesting.h"

#include "core/paths/filesystem.h"
#include "core/tasks/archivetransferjob.h"
#include "core/tasks/compressitemsjob.h"
#include "core/tasks/copyitemsjob.h"
#include "core/tasks/extractitemsjob.h"
#include "core/tasks/moveinarchivejob.h"
#include "core/tasks/moveitemsjob.h"
#include "core/tasks/archives/sevenziparchiver.h"

#include "temptree.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace OB::Test {

PlanningTask::PlanningTask(Type type, const Path& sourceDir, const PathInfos& items, const QString& renamePattern,
                           const Path& target, bool cloneIfSame, Stop stop)
    : TransferItemsTask(type, sourceDir, items, renamePattern, target, cloneIfSame)
    , m_stop(stop)
{
}

bool PlanningTask::prepare()
{
    if (m_stop == AfterPlanning) {
        // The second pass works on the result of the first, so their order is fixed. The fields
        // prepared and jobs keep their initial values on this path.
        topLevel = generateTopLevelTransferInfos();
        plan = generateLowerLevelTransferInfos(topLevel);
        return false;
    }
    prepared = TransferItemsTask::prepare();
    for (int i = 0; i < jobCount(); ++i) {
        AbstractJob* job = this->job(i);
        // The first cast that fits names the job, so a class derived from another one in this
        // chain has to be tested before its base.
        if (dynamic_cast<CopyItemsJob*>(job))
            jobs.append(QStringLiteral("copy"));
        else if (dynamic_cast<MoveItemsJob*>(job))
            jobs.append(QStringLiteral("move"));
        else if (dynamic_cast<CompressItemsJob*>(job))
            jobs.append(QStringLiteral("compress"));
        else if (dynamic_cast<ExtractItemsJob*>(job))
            jobs.append(QStringLiteral("extract"));
        else if (dynamic_cast<ArchiveTransferJob*>(job))
            jobs.append(QStringLiteral("archivetransfer"));
        else if (dynamic_cast<MoveInArchiveJob*>(job))
            jobs.append(QStringLiteral("moveinarchive"));
        else
            jobs.append(QStringLiteral("other"));
    }
    // Nothing runs: the test looks at the plan only.
    return false;
}

bool PlanningTask::prepareJobs(const TransferInfos& infos)
{
    // Noted before the base class gets to work, so plan holds the transfers even when the base
    // call returns false.
    plan = infos;
    return TransferItemsTask::prepareJobs(infos);
}

IssueAnswerer::Answer recordTo(QStringList* messages, JobIssue::Result result)
{
    // The lambda keeps the bare pointer, so the list must outlive the answerer that calls it.
    // Issues of other kinds are answered without a note.
    return [messages, result](AbstractIssue* issue) {
        if (issue->type == AbstractIssue::Job) {
            auto* job = static_cast<JobIssue*>(issue);
            messages->append(job->message);
            job->result = result;
        } else if (issue->type == AbstractIssue::TaskFailed) {
            messages->append(static_cast<TaskFailedIssue*>(issue)->message);
        }
        return IssueAnswerer::Reply::Answered;
    };
}

bool makeTree(const TempTree& tree, const QStringList& items)
{
    for (const QString& item : items) {
        bool ok = true;
        // The link form is tested first, so "a/ -> b/" makes a link and not a folder. An item with
        // neither mark becomes a file that holds its own text: "pack/a.txt" gets those ten bytes.
        if (item.contains(QLatin1String(" -> "))) {
            const QStringList parts = item.split(QStringLiteral(" -> "));
            ok = tree.makeSymlink(parts.at(0), parts.at(1));
        } else if (item.endsWith(QLatin1Char('/'))) {
            ok = tree.makeDir(item.chopped(1));
        } else {
            ok = tree.makeFile(item, item.toUtf8());
        }
        if (!ok)
            return false;
    }
    return true;
}

QStringList treeListing(const QString& root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Skips the root and the slash after it: with root "/t/dst", "/t/dst/d/a.txt" gives
        // "d/a.txt". The root must come without a trailing slash, or one character too many is
        // cut.
        const QString rel = path.mid(root.size() + 1);
        const QFileInfo info = it.fileInfo();
        // Links are tested before folders because isDir() follows a link and would list a link to
        // a folder as a folder.
        if (info.isSymLink()) {
            char text[4096];
            // readlink writes no terminating zero, so the text is cut by the returned size; a
            // failure gives -1 and an empty link text.
            const ssize_t size = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
            lines.append(rel + QLatin1String(" -> ") + QFile::decodeName(QByteArray(text, size > 0 ? int(size) : 0)));
        } else if (info.isDir()) {
            lines.append(rel + QLatin1Char('/'));
        } else {
            QFile file(path);
            lines.append(rel + QLatin1String(": ")
                         + QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>")));
        }
    }
    lines.sort();
    return lines;
}

Path localPath(const QString& text)
{
    return Path(text);
}

PathInfos selection(const QStringList& paths)
{
    PathInfos infos;
    for (const QString& text : paths)
        infos.append(FileSystem::getPathInfo(Path(text)));
    return infos;
}

QStringList describe(const TransferInfos& infos, const QString& base)
{
    const auto rel = [&base](const Path& path) {
        QString text = path.toString();
        // The slash belongs to the test: base "/t/a" shortens "/t/a/x" to "x" but leaves "/t/ab/x"
        // whole.
        if (text.startsWith(base + QLatin1Char('/')))
            text = text.mid(base.size() + 1);
        return text;
    };
    QStringList lines;
    for (const TransferInfo& info : infos) {
        QString line = rel(info.source.path) + QLatin1String(" -> ") + rel(info.target);
        if (!info.existingTarget.isNull())
            line += QLatin1String(" [E]");
        if (info.actualMove)
            line += QLatin1String(" [M]");
        if (info.skip)
            line += QLatin1String(" [S]");
        lines.append(line);
    }
    return lines;
}

bool makeArchive(const QString& archive, const QString& dir, const QStringList& names, const QStringList& switches)
{
    QProcess process;
    // The names are resolved from this folder, which keeps the stored paths relative to it. The
    // "--" below lets a name begin with a dash without being read as a switch.
    process.setWorkingDirectory(dir);
    process.start(SevenZipArchiver::defaultArchiverPath(),
                  QStringList{QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-y")} + switches
                      + QStringList{archive, QStringLiteral("--")} + names);
    if (!process.waitForFinished(60000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList archiveEntries(const QString& archive)
{
    QProcess process;
    process.start(SevenZipArchiver::defaultArchiverPath(),
                  {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), archive});
    if (!process.waitForFinished(60000))
        return {QStringLiteral("<archiver did not end>")};
    // Blocks of "Key = value" lines, one per entry; the archive's own block
    // has a "Type" line.
    QStringList entries;
    const QStringList blocks = QString::fromUtf8(process.readAllStandardOutput()).split(QStringLiteral("\n\n"));
    for (const QString& block : blocks) {
        QString path;
        bool isDir = false;
        bool isArchive = false;
        for (QString line : block.split(QLatin1Char('\n'))) {
            line = line.trimmed();
            if (line.startsWith(QLatin1String("Path = ")))
                path = line.mid(7);
            else if (line == QLatin1String("Folder = +") || line.startsWith(QLatin1String("Attributes = D")))
                isDir = true;
            else if (line.startsWith(QLatin1String("Type = ")))
                isArchive = true;
        }
        // Drops blocks without a path, such as the empty rest after the last separator, and the
        // archive's own block.
        if (!path.isEmpty() && !isArchive)
            entries.append(path + (isDir ? QStringLiteral("/") : QString()));
    }
    entries.sort();
    return entries;
}

}
