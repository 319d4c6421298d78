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
    // The chosen files of each group, and the files of the group that stay.
    QHash<int, Paths> chosenOfGroup;
    QHash<int, DeleteItemsTask::KeptCopies> keptOfGroup;
    for (int row = 0; row < m_model->itemCount(); ++row) {
        const DuplicatesItem& item = m_model->item(row);
        if (chosen.contains(item.pathInfo.path)) {
            stamps.insert(item.pathInfo.path, item.stamp);
            chosenOfGroup[item.bucketId].append(item.pathInfo.path);
        } else {
            keptOfGroup[item.bucketId].append({item.pathInfo.path, item.stamp});
        }
    }
    // A file goes for the copy that stays; a group chosen whole goes as the
    // user chose, with no copy to wait for.
    QHash<Path, DeleteItemsTask::KeptCopies> copies;
    for (auto group = chosenOfGroup.cbegin(); group != chosenOfGroup.cend(); ++group) {
        const DeleteItemsTask::KeptCopies kept = keptOfGroup.value(group.key());
        if (kept.isEmpty())
            continue;
        for (const Path& path : group.value())
            copies.insert(path, kept);
    }
    auto* task = new DeleteItemsTask(paths, toTrash);
    task->setExpectedStamps(stamps);
    task->setKeptCopies(copies);
    const auto unlist = [model = m_model](const Path& path) { model->removeItems({path}); };
    QtUt::connect(task, &DeleteItemsTask::itemKept, m_model, unlist);
    QtUt::connect(task, &DeleteItemsTask::keptCopyChanged, m_model, unlist);
    return task;
}

}
