#pragma once

#include "core/paths/pathinfo.h"
#include "core/tasks/abstractjob.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace OB {

class ReplaceTextTask;

// Replaces the task's text in one file; weighs the file's size.
class ReplaceTextJob : public AbstractJob
{
public:
    ReplaceTextJob(ReplaceTextTask* task, const PathInfo& file);

    void execute() override;

    // The content with every occurrence replaced, in the encoding the viewer
    // reads it in (`TextFileFormat::detect`), the mark kept. Empty with
    // `reason` set when the content is not surely text of that encoding, or
    // is 8-bit text holding NULs; `found` tells whether anything was
    // replaced.
    static QByteArray replaced(const QByteArray& content, const QString& before, const QString& after, bool& found,
                               QString& reason);

    // Called on the task's thread between the read of a file and the look at
    // whether it is still as read, before it is written; lets a test change
    // the file there. Empty by default.
    using BeforeWritingHook = std::function<void(const Path& file)>;
    static void setBeforeWritingHook(BeforeWritingHook hook);

private:
    ReplaceTextTask* m_task;
    PathInfo m_file;
};

}
