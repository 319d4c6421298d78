#pragma once

#include "core/paths/pathinfo.h"
#include "core/tasks/abstracttask.h"

#include <QList>
#include <QString>

#include <memory>

namespace OB {

// Replaces a text by another in a list of files on the task's thread, one
// job per file: literally and case-sensitively, keeping each file's
// encoding and byte-order mark, and writing it so that it is at every
// moment the old file or the new one, whole, with its owner, mode and links
// kept. A file that cannot be changed, or that another program changed
// between its read and its write, keeps its content and is noted with the
// reason; the task goes on with the next one.
class ReplaceTextTask : public AbstractTask
{
    Q_OBJECT

public:
    struct Failure
    {
        Path file;
        QString reason;
    };
    using Failures = QList<Failure>;

    ReplaceTextTask(const PathInfos& files, const QString& before, const QString& after);

    bool prepare() override;
    bool isQueueable() const override { return false; }
    bool isTrivial() const override { return false; }
    QString title() const override;

    // The files that kept their old content, filled on the task's thread and
    // complete once the task has finished (also after an abort, with what
    // was tried by then). Shared, so that it outlives the task.
    std::shared_ptr<const Failures> failures() const { return m_failures; }
    // For the jobs.
    void addFailure(const Path& file, const QString& reason);
    const QString& before() const { return m_before; }
    const QString& after() const { return m_after; }

private:
    PathInfos m_files;
    QString m_before;
    QString m_after;
    std::shared_ptr<Failures> m_failures;
};

}
