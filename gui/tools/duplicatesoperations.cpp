#include "gui/tools/duplicatesoperations.h"

#include "core/tasks/deleteitemstask.h"
#include "cpputils/qtut.h"
#include "gui/tools/duplicatesmodel.h"

#include <QHash>
#include <QSet>

namespace OB {

DuplicatesOperations::DuplicatesOperations(BaseDirListView* view, DuplicatesModel* model)
    : BaseDirListOperations(view), m_model(model)
{
}

AbstractTask* DuplicatesOperations::makeDeleteTask(const Paths& paths, bool toTrash)
{
    const QSet<Path> chosen(paths.cbegin(), paths.cend());
    QHash<Path, FileSystem::Stamp> stamps;
    for (int row = 0; row < m_model->itemCount(); ++row) {
        const DuplicatesItem& item = m_model->item(row);
        if (chosen.contains(item.pathInfo.path))
            stamps.insert(item.pathInfo.path, item.stamp);
    }
    auto* task = new DeleteItemsTask(paths, toTrash);
    task->setExpectedStamps(stamps);
    QtUt::connect(task, &DeleteItemsTask::itemKept, m_model,
                  [model = m_model](const Path& path) { model->removeItems({path}); });
    return task;
}

}
