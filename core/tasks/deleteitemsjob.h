#pragma once

#include "core/paths/pathinfo.h"
#include "core/tasks/abstractjob.h"

namespace OB {

// Deletes local items, or moves them to the trash. The items are kept in
// pre-order: a folder to delete is followed by everything in it, listed when
// it is added; a folder moved to the trash is one item. Every deleted or
// trashed item is announced as removed; every failure is asked about.
class DeleteItemsJob : public AbstractJob
{
public:
    DeleteItemsJob(AbstractTask* task, bool moveToTrash);

    // A null info is ignored. Counts the item (and, when deleting a real
    // folder, everything listed below it) as found by the task.
    void addItem(const PathInfo& info);
    const PathInfos& items() const { return m_items; }

    void execute() override;

private:
    bool moveItemToTrash(const PathInfo& info);

    PathInfos m_items;
    bool m_moveToTrash;
};

}
