#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/abstractjob.h"

#include <QHash>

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
    // The same for an item that goes only while it still has `expected`;
    // else it stays and the task of DeleteItemsTask announces it as kept.
    void addItem(const PathInfo& info, const FileSystem::Stamp& expected);
    const PathInfos& items() const { return m_items; }

    void execute() override;

private:
    bool moveItemToTrash(const PathInfo& info);
    // Whether the item at `index` is still as expected (asking while it is
    // not, until it is or the user gives up); true for an item without an
    // expected stamp.
    bool isAsExpected(int index);
    // The index after the item at `index` and everything listed below it.
    int nextAfter(int index) const;

    PathInfos m_items;
    // By the index of the item in m_items.
    QHash<int, FileSystem::Stamp> m_expected;
    bool m_skipAllChanged = false;
    bool m_moveToTrash;
};

}
