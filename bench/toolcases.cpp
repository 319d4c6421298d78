#include "toolcases.h"

#include "core/tasks/coreobjects.h"
#include "gui/app/gui.h"
#include "gui/tools/duplicatesthread.h"
#include "gui/tools/searchthread.h"

#include "worktimer.h"

#include <QEventLoop>
#include <QSet>

namespace OB::Bench {

namespace {

// Runs a tool's worker thread to its end; its reports are taken on this
// thread as the tool window takes them, the last one with the null path.
template <class Thread, class Results>
qint64 runToEnd(Thread& thread, Results& all)
{
    QEventLoop done;
    QObject::connect(&thread, &Thread::progressReported, &done, [&](const Path& path, const Results& results) {
        all += results;
        if (path.isNull())
            done.quit();
    });
    WorkTimer timer;
    thread.start();
    done.exec();
    const qint64 elapsed = timer.nsecsElapsed();
    thread.wait();
    return elapsed;
}

// Find files by name, or with "text" find text in files, over the tree of
// "dir": the answer is the number of files found.
qint64 findItems(const CaseOptions& options)
{
    const CoreObjects core(nullptr);
    SearchParams params;
    params.namePattern = options.value(QStringLiteral("name"));
    params.searchDirs = false;
    params.searchPaths = {dirPathOf(options.value(QStringLiteral("dir")))};
    params.textSearchParams.text = options.value(QStringLiteral("text"));
    SearchThread thread(params, nullptr);
    SearchResults found;
    const qint64 elapsed = runToEnd(thread, found);
    answer(QStringLiteral("%1 files").arg(found.size()));
    return elapsed;
}

// Duplicates by content over the tree of "dir": the answer is the number of
// files in groups and of groups.
qint64 findDuplicates(const CaseOptions& options)
{
    const CoreObjects core(nullptr);
    DuplicatesThread thread({dirPathOf(options.value(QStringLiteral("dir")))}, DuplicatesThread::Content, QString(), 0,
                            true, true, nullptr);
    DuplicatesResults found;
    const qint64 elapsed = runToEnd(thread, found);
    QSet<int> groups;
    for (const DuplicatesResult& result : std::as_const(found))
        groups.insert(result.bucketId);
    answer(duplicatesAnswer(found.size(), groups.size()));
    return elapsed;
}

const CaseTable& cases()
{
    static const CaseTable table{
        {QStringLiteral("findfiles"), findItems},
        {QStringLiteral("findtext"), findItems},
        {QStringLiteral("duplicates"), findDuplicates},
    };
    return table;
}

}

bool ToolCases::supports(const QString& id)
{
    return cases().contains(id);
}

qint64 ToolCases::run(const QString& id, const CaseOptions& options)
{
    Gui::registerMetaTypes();
    return runFromTable(cases(), id, options);
}

}
