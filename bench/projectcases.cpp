#include "projectcases.h"

#include "core/paths/checksumthread.h"
#include "core/paths/coreutils.h"
#include "core/paths/filecomparer.h"
#include "core/paths/filesystem.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace OB::Bench {

namespace {

using CaseFunction = std::function<qint64(const ProjectCases::Options&)>;

qint64 listFolder(const ProjectCases::Options& options)
{
    const Path dir(options.value(QStringLiteral("dir")));
    QElapsedTimer timer;
    timer.start();
    ErrorCode code = ErrorCode::Success;
    const PathInfos infos = FileSystem::getChildPathInfos(dir, &code);
    const qint64 elapsed = timer.nsecsElapsed();
    return code == ErrorCode::Success && !infos.isEmpty() ? elapsed : -1;
}

qint64 sortNames(const ProjectCases::Options& options)
{
    PathInfos infos = FileSystem::getChildPathInfos(Path(options.value(QStringLiteral("dir"))));
    if (infos.isEmpty())
        return -1;
    QElapsedTimer timer;
    timer.start();
    CoreUtils::sortByName(infos, true);
    return timer.nsecsElapsed();
}

qint64 checksum(const ProjectCases::Options& options)
{
    QString result;
    ChecksumThread thread(ChecksumThread::Sha256, Path(options.value(QStringLiteral("file"))));
    // No context object: the result is written on the worker thread, read after wait().
    QObject::connect(&thread, &ChecksumThread::calculated, [&result](int, const QString& sum) { result = sum; });
    QElapsedTimer timer;
    timer.start();
    thread.start();
    thread.wait();
    const qint64 elapsed = timer.nsecsElapsed();
    return result.isEmpty() ? -1 : elapsed;
}

qint64 compareFiles(const ProjectCases::Options& options)
{
    FileComparer comparer;
    QElapsedTimer timer;
    timer.start();
    const int outcome = comparer.compareFiles(Path(options.value(QStringLiteral("file"))),
                                              Path(options.value(QStringLiteral("file2"))));
    const qint64 elapsed = timer.nsecsElapsed();
    return outcome == FileComparer::Equal ? elapsed : -1;
}

const QHash<QString, CaseFunction>& cases()
{
    static const QHash<QString, CaseFunction> table{
        {QStringLiteral("list"), listFolder},
        {QStringLiteral("sort"), sortNames},
        {QStringLiteral("checksum"), checksum},
        {QStringLiteral("compare"), compareFiles},
    };
    return table;
}

}

bool ProjectCases::supports(const QString& id)
{
    return cases().contains(id);
}

qint64 ProjectCases::run(const QString& id, const Options& options)
{
    const auto it = cases().constFind(id);
    if (it == cases().constEnd()) {
        std::fprintf(stderr, "unknown case %s\n", qPrintable(id));
        return -1;
    }
    return (*it)(options);
}

}
